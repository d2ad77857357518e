// Start-up of the program: what has to be in place before the application
// object exists, the application object itself on a platform that can show
// the window, the choice between drawing on the GPU and in software, and the
// fatal start-up error when no window can be had.
#ifndef ZARVO_APP_STARTUP_H_
#define ZARVO_APP_STARTUP_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QApplication;
class QWidget;

namespace zarvo {

// PrepareApplication()
//
// Sets what the embedded browser needs before the application object is
// created: its sandbox off when the process runs as root (the browser's
// helper processes refuse to start otherwise), and no chatter from the
// engine about its own set-up. (Its shared graphics contexts come with
// ChooseBrowserGraphics(), after the window's first paint.)
void PrepareApplication();

// CreateApplication()
//
// The application object, named `programName`, with no other command line,
// and with Qt's own texts in Chinese whatever the user's locale (where Qt's
// translations are installed; English otherwise). Unless the user chose a
// platform (QT_QPA_PLATFORM), it runs on X where the session offers an X
// server (DISPLAY is set, XWayland included), falling back to Wayland: only
// on X are the window's place, fixed frame and tool-window nature the
// program's own rather than the compositor's. With no X server but a
// Wayland compositor (WAYLAND_DISPLAY) it runs natively on Wayland.
//
// From here until FinishStartup() or PassOnStartupMessages(), what Qt and
// the platform's libraries say is held back. When no platform can be
// started (no display, no platform plugin, the platform refusing), all of it
// is dropped, StartupErrorText() goes to standard error and the process ends
// at once with kStartupFailedExitCode (status 255).
std::unique_ptr<QApplication> CreateApplication(const char* programName);

// RunProgram()
//
// The whole program: prepares and creates the application, runs
// `configure` (when given) before the window is made, shows the one window,
// ends the start (FinishStartup()) and runs the event loop until the window
// is closed. Returns the process's exit status: the event loop's, or
// kStartupFailedExitCode when no window came up.
//
// Example: int main(int argc, char** argv) { return RunProgram(argc, argv); }
int RunProgram(int argc, char** argv, const std::function<void()>& configure = {});

// FinishStartup()
//
// Ends the start once `window` has been shown. When a window of the platform
// stands behind it, passes on what was held back (PassOnStartupMessages())
// and returns true. Otherwise drops what was held back, writes
// StartupErrorText() to standard error, shows it in a message box where the
// platform can show one, and returns false: the caller then ends with
// kStartupFailedExitCode.
bool FinishStartup(const QWidget& window);

// PassOnStartupMessages()
//
// Passes on what Qt and the platform's libraries said since
// CreateApplication(), except what the platforms that failed before the one
// in use said (a fall-back from a gone X server to Wayland prints nothing),
// and stops holding. A program without a window (the tests) calls it
// itself after CreateApplication().
void PassOnStartupMessages();

// StartupErrorText()
//
// The fatal start-up message, UTF-8: "运行时出错!", CR LF CR LF,
// "错误信息：载入启动窗口失败" and CR LF.
std::string_view StartupErrorText();

// The exit code after a failed start.
inline constexpr int kStartupFailedExitCode = -1;

// BrowserSwitches()
//
// The browser engine's command line: `userSwitches` (what the user put in
// QTWEBENGINE_CHROMIUM_FLAGS) kept as they stand, then ours: no background
// traffic, and no GPU unless `hardwareRendering`.
//
// Example:
//   BrowserSwitches("--lang=de", true)
//       == "--lang=de --disable-background-networking --disable-quic"
//   BrowserSwitches("", false)
//       == "--disable-background-networking --disable-quic --disable-gpu"
std::string BrowserSwitches(std::string_view userSwitches, bool hardwareRendering);

// IsSoftwareRenderer()
//
// True iff the OpenGL renderer named `renderer` (GL_RENDERER) draws on the
// processor: Mesa's llvmpipe, softpipe and swrast, SwiftShader; any case.
//
// Example: IsSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)") == true;
// IsSoftwareRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") == false
bool IsSoftwareRenderer(std::string_view renderer);

// DisplayRendersInHardware()
//
// True iff the display offers OpenGL drawn by a GPU: a context can be made
// current and its renderer is not a software one. Needs the application
// object; costs a context, so it is asked once, by ChooseBrowserGraphics().
bool DisplayRendersInHardware();

// ChooseBrowserGraphics()
//
// Decides, once, how the browser draws: on the GPU where
// DisplayRendersInHardware(), otherwise in software (the engine's
// --disable-gpu, and Qt Quick's software renderer for the browser's view,
// unless the user chose a Qt Quick back end). Sets QTWEBENGINE_CHROMIUM_FLAGS
// to BrowserSwitches() of what the user had set there, and makes the
// graphics context that the browser's contexts and the window's share
// (Qt::AA_ShareOpenGLContexts). Call it after the application object exists
// and before the browser engine starts; later calls do nothing. Returns the
// decision: true for the GPU.
bool ChooseBrowserGraphics();

}  // namespace zarvo

#endif  // ZARVO_APP_STARTUP_H_
