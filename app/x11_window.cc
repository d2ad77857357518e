/*
 * Sets window-manager hints on a widget's X11 window through Qt's own xcb connection. Each entry
 * point returns false when no X11 connection exists. It then interns its atoms by name, writes a
 * property or sends a client message, and flushes so the request leaves at once.
 */
#include "app/x11_window.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace zarvo {
namespace {

// Motif window-manager hints: which fields count, then what the window
// allows (functions) and what its frame shows (decorations).
constexpr uint32_t kMotifFunctionsField = 1u << 0;
constexpr uint32_t kMotifDecorationsField = 1u << 1;
constexpr uint32_t kMotifMove = 1u << 2;
constexpr uint32_t kMotifClose = 1u << 5;
constexpr uint32_t kMotifBorder = 1u << 1;
constexpr uint32_t kMotifTitle = 1u << 3;
constexpr uint32_t kMotifMenu = 1u << 4;

// _NET_WM_STATE requests to the window manager.
constexpr uint32_t kNetWmStateRemove = 0;
constexpr uint32_t kNetWmStateAdd = 1;
constexpr uint32_t kSourceIsApplication = 1;

// This is null when Qt runs on a non-X11 platform.
xcb_connection_t* Connection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// An only_if_exists of 0 lets the server create the atom. A failed reply gives XCB_ATOM_NONE,
// which the callers check. xcb allocates the reply, so it is freed here.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (!reply) return XCB_ATOM_NONE;
  xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

// A _NET_WM_STATE request must go to the root of the window's screen. A failed query gives
// XCB_WINDOW_NONE.
xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
  if (!tree) return XCB_WINDOW_NONE;
  xcb_window_t root = tree->root;
  std::free(tree);
  return root;
}

}  // namespace

bool ShowInTaskbar(QWidget& window, bool shown) {
  xcb_connection_t* connection = Connection();
  if (!connection) return false;
  xcb_atom_t state = InternAtom(connection, "_NET_WM_STATE");
  xcb_atom_t skipTaskbar = InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
  if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) return false;
  const auto id = static_cast<xcb_window_t>(window.winId());
  if (!window.isVisible()) {
    // Appending can only add skip-taskbar, so asking for a button on an unmapped window sends
    // nothing and reports false.
    if (shown) return false;
    // Before the window is mapped the state is simply the property's
    // content; Qt adds its own states to it on showing and keeps this one.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &skipTaskbar);
  } else {
    // A managed window's state belongs to the window manager: ask it.
    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = state;
    // The fields follow the _NET_WM_STATE layout: action, first state, an unused second state left
    // zero, and the source indication.
    request.data.data32[0] = shown ? kNetWmStateRemove : kNetWmStateAdd;
    request.data.data32[1] = skipTaskbar;
    request.data.data32[3] = kSourceIsApplication;
    // This mask is the one a window manager selects on the root, so the request reaches it.
    xcb_send_event(connection, 0, RootOf(connection, id),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
  }
  xcb_flush(connection);
  return true;
}

bool AskForNoMinimise(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (!connection) return false;
  xcb_atom_t hints = InternAtom(connection, "_MOTIF_WM_HINTS");
  if (hints == XCB_ATOM_NONE) return false;
  // The five fields are flags, functions, decorations, input mode and status. The flags mark only
  // functions and decorations as set, so the trailing zeros are ignored.
  const uint32_t value[5] = {kMotifFunctionsField | kMotifDecorationsField, kMotifMove | kMotifClose,
                             kMotifBorder | kMotifTitle | kMotifMenu, 0, 0};
  // Replace mode discards any earlier hints on the window.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), hints,
                      hints, 32, 5, value);
  xcb_flush(connection);
  return true;
}

}  // namespace zarvo
