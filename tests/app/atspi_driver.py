"""Reads and drives the program's window the way a screen reader does: over
AT-SPI, whatever the display (X11 or Wayland).

Connects to the accessibility bus of the current D-Bus session and finds the
application named NAME. Objects are addressed by their role and name, the
first in the tree's order.

Usage:
  atspi_driver.py NAME                      print every object of the tree as
                                            "role<TAB>name<TAB>text", text
                                            being what its Text interface holds
  atspi_driver.py NAME set-text ROLE LABEL TEXT
                                            replace an editable text
  atspi_driver.py NAME press ROLE LABEL     run the object's "Press" action
  atspi_driver.py NAME focused ROLE LABEL   succeed iff the object has the
                                            keyboard focus
  atspi_driver.py NAME press-in-menu LABEL COMMAND...
                                            run COMMAND (which opens a pop-up
                                            menu), print the items of the menu
                                            that comes up as "role<TAB>name",
                                            and press the item named LABEL
  atspi_driver.py NAME select-row ROW       select row ROW (0-based) of the
                                            first table
Exits with 1 when no such application or object is there, or the object
refused.
"""

import subprocess
import sys
import time

from gi.repository import Gio, GLib

TIMEOUT_MS = 5000
STATE_FOCUSED = 12  # bit of AT-SPI's state set


def call(bus, dest, path, interface, method, args=None):
    return bus.call_sync(dest, path, interface, method, args, None,
                         Gio.DBusCallFlags.NONE, TIMEOUT_MS, None).unpack()


class Tree:
    def __init__(self):
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                       "GetAddress")[0]
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

    def call(self, node, interface, method, args=None):
        return call(self.bus, node[0], node[1], interface, method, args)

    def children(self, node):
        return self.call(node, "org.a11y.atspi.Accessible", "GetChildren")[0]

    def name(self, node):
        return self.call(node, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")))[0]

    def role(self, node):
        return self.call(node, "org.a11y.atspi.Accessible", "GetRoleName")[0]

    def text(self, node):
        try:
            return self.call(node, "org.a11y.atspi.Text", "GetText",
                             GLib.Variant("(ii)", (0, -1)))[0]
        except GLib.Error:
            return ""

    def application(self, name):
        root = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        for node in self.children(root):
            if self.name(node) == name:
                return node
        return None

    def walk(self, node):
        yield node
        for child in self.children(node):
            yield from self.walk(child)

    def popup_after(self, command):
        """Runs `command` and returns the pop-up menu that it brings up.

        Pop-up menus are no children of the application in the tree; a
        screen reader learns of them through the events they send, so this
        listens for those."""
        registry = ("org.a11y.atspi.Registry", "/org/a11y/atspi/registry")
        for kind in ("window:", "object:"):
            self.call(registry, "org.a11y.atspi.Registry", "RegisterEvent",
                      GLib.Variant("(s)", (kind,)))
        sources = []
        ids = [self.bus.signal_subscribe(None, interface, None, None, None,
                                         Gio.DBusSignalFlags.NONE,
                                         lambda _c, sender, path, *_: sources.append((sender, path)))
               for interface in ("org.a11y.atspi.Event.Window", "org.a11y.atspi.Event.Object")]
        subprocess.run(command, check=True)
        context = GLib.MainContext.default()
        deadline = time.monotonic() + TIMEOUT_MS / 1000
        menu = None
        while menu is None and time.monotonic() < deadline:
            context.iteration(False)
            while sources and menu is None:
                node = sources.pop(0)
                try:
                    if self.role(node) in ("popup menu", "menu") and self.children(node):
                        menu = node
                except GLib.Error:
                    pass
            time.sleep(0.01)
        for subscription in ids:
            self.bus.signal_unsubscribe(subscription)
        return menu

    def find(self, top, role, label):
        for node in self.walk(top):
            if self.role(node) == role and self.name(node) == label:
                return node
        return None


def press(tree, node):
    actions = [a[0] for a in tree.call(node, "org.a11y.atspi.Action", "GetActions")[0]]
    if "Press" not in actions:
        return False
    return tree.call(node, "org.a11y.atspi.Action", "DoAction",
                     GLib.Variant("(i)", (actions.index("Press"),)))[0]


def main(argv):
    tree = Tree()
    app = tree.application(argv[1])
    if app is None:
        return 1
    command = argv[2] if len(argv) > 2 else "print"
    if command == "print":
        for node in tree.walk(app):
            print(f"{tree.role(node)}\t{tree.name(node)}\t{tree.text(node)}")
        return 0
    if command == "select-row":
        table = next((n for n in tree.walk(app) if tree.role(n) == "table"), None)
        if table is None:
            return 1
        ok = tree.call(table, "org.a11y.atspi.Table", "AddRowSelection",
                       GLib.Variant("(i)", (int(argv[3]),)))[0]
        return 0 if ok else 1
    if command == "press-in-menu":
        menu = tree.popup_after(argv[4:])
        if menu is None:
            return 1
        for item in tree.children(menu):
            print(f"{tree.role(item)}\t{tree.name(item)}")
        item = tree.find(menu, "menu item", argv[3])
        return 0 if item is not None and press(tree, item) else 1
    node = tree.find(app, argv[3], argv[4])
    if node is None:
        return 1
    if command == "set-text":
        ok = tree.call(node, "org.a11y.atspi.EditableText", "SetTextContents",
                       GLib.Variant("(s)", (argv[5],)))[0]
    elif command == "press":
        ok = press(tree, node)
    elif command == "focused":
        states = tree.call(node, "org.a11y.atspi.Accessible", "GetState")[0]
        ok = bool(states[STATE_FOCUSED // 32] & (1 << (STATE_FOCUSED % 32)))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
