// Window-manager hints that Qt offers no call for, set on the window's X11
// window directly. On any other windowing system they do nothing and report
// false: there the compositor decides.
#ifndef ZARVO_APP_X11_WINDOW_H_
#define ZARVO_APP_X11_WINDOW_H_

class QWidget;

namespace zarvo {

// ShowInTaskbar()
//
// Asks the window manager to give `window` a task-bar button (`shown`) or
// none (_NET_WM_STATE_SKIP_TASKBAR). Before the window is first shown this
// sets the window's own state; once shown it asks the window manager.
// Returns true iff the request went out.
//
// Example: ShowInTaskbar(w, false) before w.show() leaves w without a
// task-bar button; ShowInTaskbar(w, true) later gives it one back.
bool ShowInTaskbar(QWidget& window, bool shown);

// AskForNoMinimise()
//
// Asks the window manager, in the Motif hints that most of them read, to let
// `window` be moved and closed only (no minimise, maximise or resize) and to
// draw a border, a title and a window menu, with no minimise or maximise
// button. Call it after the native window exists and before it is shown.
// Returns true iff the hints were set.
bool AskForNoMinimise(QWidget& window);

}  // namespace zarvo

#endif  // ZARVO_APP_X11_WINDOW_H_
