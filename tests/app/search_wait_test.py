"""While a search waits on an index server that accepts the connection and
never answers, the window stays alive, and closing it ends the program:

  - a screen reader's read of the status panel answers within 1 s and says
    "状态:搜索中";
  - the progress bar's value rises (the timer goes on ticking);
  - the window manager's ping (_NET_WM_PING) is answered within 1 s;
  - a screen reader's press of "搜索" is answered and starts no second
    search while the first one waits;
  - uncovered, the window repaints (measured, not asserted);
  - asked to close by the window manager (as by its close button), the
    program is gone within 1 s with exit status 0 and says nothing.

Runs the program (PROBE: the program with the index host as its argument)
on the current X display, inside a D-Bus session whose accessibility bus is
on (scripts/with-atspi).

Usage: search_wait_test.py PROBE [--measure SECONDS]
  --measure keeps the search waiting for SECONDS (default 3) and prints the
  latencies seen: the ping, the screen reader's read and the repaint.
"""

import argparse
import os
import select
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_driver  # noqa: E402
from gi.repository import GLib  # noqa: E402
from Xlib import X, display, protocol  # noqa: E402
from Xlib.ext import damage  # noqa: E402

START_TIMEOUT_S = 30
ANSWER_LIMIT_S = 1.0  # what the window must answer within while it waits
CLOSE_LIMIT_S = 1.0   # from the close request to the process's end
SEARCH_BUTTON = (248 + 44, 8 + 12)  # the middle of "搜索" in the client area
LIST_POINT = (100, 200)             # a point of the result list in the client area


def wait_for(condition, timeout=START_TIMEOUT_S):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return None


def covers(area, point):
    return area.x <= point[0] < area.x + area.width and area.y <= point[1] < area.y + area.height


class SilentServer:
    """Accepts every connection on 127.0.0.1, reads what comes, never answers."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen()
        self.requests = []
        self.connections = []
        threading.Thread(target=self.serve, daemon=True).start()

    def address(self):
        return "127.0.0.1:%d" % self.listener.getsockname()[1]

    def serve(self):
        while True:
            connection, _ = self.listener.accept()
            self.connections.append(connection)
            threading.Thread(target=self.read, args=(connection,), daemon=True).start()

    def read(self, connection):
        received = b""
        while b"\r\n\r\n" not in received:
            piece = connection.recv(4096)
            if not piece:
                return
            received += piece
        self.requests.append(received)


class WindowManagerSide:
    """What the window manager and a pager send a window: the ping and the
    close request."""

    def __init__(self, window_id):
        self.display = display.Display()
        self.root = self.display.screen().root
        # The ping's reply goes to the root window, to whoever selects its
        # structure events (Qt sends it so).
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self.window = self.display.create_resource_object("window", window_id)
        self.protocols = self.display.intern_atom("WM_PROTOCOLS")
        self.ping_atom = self.display.intern_atom("_NET_WM_PING")
        self.close_atom = self.display.intern_atom("_NET_CLOSE_WINDOW")
        self.serial = 1000
        self.damage = None

    def ping(self, timeout):
        """Seconds until the window answers a ping, or None."""
        self.serial += 1
        event = protocol.event.ClientMessage(
            window=self.window, client_type=self.protocols,
            data=(32, [self.ping_atom, self.serial, self.window.id, 0, 0]))
        self.window.send_event(event, event_mask=X.NoEventMask)
        self.display.flush()
        started = time.monotonic()
        while time.monotonic() - started < timeout:
            while self.display.pending_events():
                reply = self.display.next_event()
                if (reply.type == X.ClientMessage and reply.client_type == self.protocols
                        and reply.data[1][0] == self.ping_atom and reply.data[1][1] == self.serial):
                    return time.monotonic() - started
            select.select([self.display.fileno()], [], [], 0.005)
        return None

    def repaint_after_uncover(self, timeout):
        """Covers the window with another one, uncovers it and returns the
        seconds until the window has drawn its list again, or None."""
        if not self.display.has_extension("DAMAGE"):
            return None
        if self.damage is None:
            self.display.damage_query_version()
            self.damage = self.window.damage_create(damage.DamageReportRawRectangles)
        geometry = self.window.get_geometry()
        origin = self.window.translate_coords(self.root, 0, 0)
        cover = self.root.create_window(-origin.x, -origin.y, geometry.width, geometry.height, 0,
                                        self.display.screen().root_depth, override_redirect=1,
                                        background_pixel=self.display.screen().black_pixel)
        cover.map()
        self.display.sync()
        time.sleep(0.1)
        while self.display.pending_events():
            self.display.next_event()
        cover.unmap()
        self.display.sync()
        started = time.monotonic()
        latency = None
        while latency is None and time.monotonic() - started < timeout:
            while self.display.pending_events():
                event = self.display.next_event()
                if event.__class__.__name__ == "DamageNotify" and covers(event.area, LIST_POINT):
                    latency = time.monotonic() - started
            select.select([self.display.fileno()], [], [], 0.005)
        cover.destroy()
        self.display.sync()
        return latency

    def close(self):
        """Asks the window manager to close the window, as its close button
        does."""
        event = protocol.event.ClientMessage(
            window=self.window, client_type=self.close_atom, data=(32, [X.CurrentTime, 2, 0, 0, 0]))
        self.root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.display.flush()


class ScreenReader:
    def __init__(self, names):
        self.tree = atspi_driver.Tree()
        self.app = wait_for(lambda: next(
            (a for a in map(self.tree.application, names) if a is not None), None))
        if self.app is None:
            raise SystemExit("search_wait_test: the program is not on the accessibility bus")
        nodes = list(self.tree.walk(self.app))
        self.status = next(n for n in nodes
                           if self.tree.role(n) == "label" and self.tree.name(n).startswith("状态"))
        self.bar = next(n for n in nodes if self.tree.role(n) == "progress bar")

    def read_status(self):
        """(seconds the read took, the text read); the text is None when the
        program did not answer within the driver's limit."""
        started = time.monotonic()
        try:
            text = self.tree.name(self.status)
        except GLib.Error:
            text = None
        return time.monotonic() - started, text

    def bar_value(self):
        try:
            return self.tree.call(self.bar, "org.freedesktop.DBus.Properties", "Get",
                                  GLib.Variant("(ss)", ("org.a11y.atspi.Value", "CurrentValue")))[0]
        except GLib.Error:
            return None


def summary(values):
    values = [v * 1000 for v in values if v is not None]
    if not values:
        return "none"
    return "median %.1f ms, max %.1f ms (%d)" % (statistics.median(values), max(values), len(values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("--measure", type=float, default=3.0)
    options = parser.parse_args()

    failures = []
    server = SilentServer()
    said_file = tempfile.TemporaryFile()
    program = subprocess.Popen([options.probe, server.address()], stdout=subprocess.DEVNULL,
                               stderr=said_file)
    try:
        found = wait_for(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(program.pid), "--name", "Zarvo"],
            capture_output=True, text=True).stdout.split())
        if not found:
            raise SystemExit("search_wait_test: the window did not appear")
        window_id = int(found[0])
        reader = ScreenReader([os.path.basename(options.probe), "zarvo"])
        manager = WindowManagerSide(window_id)
        if manager.ping(START_TIMEOUT_S) is None:
            raise SystemExit("search_wait_test: the idle window does not answer the ping")

        subprocess.run(["xdotool", "mousemove", "--window", str(window_id), *map(str, SEARCH_BUTTON),
                        "click", "1"], check=True)
        if not wait_for(lambda: server.requests):
            raise SystemExit("search_wait_test: the search sent no request")
        if not server.requests[0].startswith(b"GET /search/"):
            failures.append("the request was %r" % server.requests[0][:40])

        # A screen reader presses "搜索" while the search waits: the press
        # is answered, and its search waits for this one to end.
        button = reader.tree.find(reader.app, "push button", "搜索")
        try:
            pressed = atspi_driver.press(reader.tree, button)
        except GLib.Error:
            pressed = False
        if not pressed:
            failures.append("a screen reader's press of 搜索 went unanswered")

        pings, reads, repaints, values = [], [], [], []
        first_value = reader.bar_value()
        ended = time.monotonic() + options.measure
        while time.monotonic() < ended:
            pings.append(manager.ping(ANSWER_LIMIT_S))
            seconds, text = reader.read_status()
            reads.append(seconds)
            if text != "状态:搜索中" or seconds > ANSWER_LIMIT_S:
                failures.append("a screen reader read %r after %.2f s" % (text, seconds))
            values.append(reader.bar_value())
            repaints.append(manager.repaint_after_uncover(ANSWER_LIMIT_S))
            time.sleep(0.2)
        if any(p is None for p in pings):
            failures.append("%d of %d pings went unanswered for %.1f s"
                            % (sum(p is None for p in pings), len(pings), ANSWER_LIMIT_S))
        if len(server.requests) != 1:
            failures.append("%d requests while the first search waited" % len(server.requests))
        rose = wait_for(lambda: (reader.bar_value() or 0) > (first_value or 0), ANSWER_LIMIT_S)
        if not rose:
            failures.append("the bar stayed at %r" % first_value)
        print("waited %.0f s: ping %s; status read %s; repaint after uncover %s; bar %r to %r"
              % (options.measure, summary(pings), summary(reads), summary(repaints), first_value,
                 values[-1] if values else None))

        said_before_close = os.lseek(said_file.fileno(), 0, os.SEEK_CUR)
        manager.close()
        asked = time.monotonic()
        try:
            status = program.wait(timeout=START_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            status = None
        took = time.monotonic() - asked
        print("closed: gone after %.3f s, exit status %r" % (took, status))
        if status is None or took > CLOSE_LIMIT_S:
            failures.append("the program was still running %.2f s after the close request" % took)
        elif status != 0:
            failures.append("the program ended with status %d" % status)
        os.lseek(said_file.fileno(), said_before_close, os.SEEK_SET)
        said = os.read(said_file.fileno(), 1 << 20).decode(errors="replace")
        if said:
            failures.append("the program said on closing: %s" % said)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()

    for failure in failures:
        print("search_wait_test: " + failure, file=sys.stderr)
    if failures:
        return 1
    print("search_wait_test: the window answers while a search waits and closes at once")
    return 0


if __name__ == "__main__":
    sys.exit(main())
