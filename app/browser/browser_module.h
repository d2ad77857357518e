// The browser of the page "播放" lives in a module of its own,
// libzarvo-browser.so, so that the program does not load the browser
// engine's libraries before its window is on the screen. The window loads
// the module (LoadBrowserModule()) right after its first paint, or sooner
// when the browser is needed sooner, and reaches the browser only through
// the calls below; everything that needs Qt WebEngine is in the module.
//
// Example:
//   if (const BrowserModule* browser = LoadBrowserModule()) {
//     QWebEngineView* view = nullptr;
//     QWidget* widget = browser->createView(page, QUrl("http://host/api.html"), &view);
//     browser->setAddress(view, QUrl("http://host/api.html?url=abc"));
//     browser->destroyView(view);
//   }
#ifndef ZARVO_APP_BROWSER_BROWSER_MODULE_H_
#define ZARVO_APP_BROWSER_BROWSER_MODULE_H_

#include <QString>
#include <QStringList>

class QUrl;
class QWebEngineView;
class QWidget;

namespace zarvo {

struct BrowserModule {
  // A browser in `parent`, with a profile of its own that keeps nothing on
  // disk and never serves a page from its cache, and a SilentWebPage that
  // starts loading `address`. Returns the browser as a widget, and as
  // itself in `*view`.
  QWidget* (*createView)(QWidget* parent, const QUrl& address, QWebEngineView** view);
  // Makes `view` start loading `address`.
  void (*setAddress)(QWebEngineView* view, const QUrl& address);
  // Deletes `view`, its page, then its profile.
  void (*destroyView)(QWebEngineView* view);
};

// The module's one exported symbol: a function returning its BrowserModule.
inline constexpr char kBrowserModuleSymbol[] = "zarvo_browser_module";
using BrowserModuleFunction = const BrowserModule* (*)();

// BrowserModuleFiles()
//
// Where the module is looked for: only the file given to
// UseBrowserModuleFile() when there is one (the tests); otherwise the
// running program's own folder (the build tree), then the installed
// program's private library folder, found from the program's folder
// (lib/x86_64-linux-gnu/zarvo beside bin/ on Debian).
// Example: {"/usr/bin/libzarvo-browser.so",
//           "/usr/lib/x86_64-linux-gnu/zarvo/libzarvo-browser.so"}
QStringList BrowserModuleFiles();

// UseBrowserModuleFile()
//
// Makes BrowserModuleFiles() name `file` alone from now on, for a program
// that is not the window's own and so has no module in its folder (the
// tests). An empty `file` gives back the usual places. The program itself
// reads no environment for it.
//
// Example: UseBrowserModuleFile("/nonexistent/libzarvo-browser.so");
//          // the browser is then not available
void UseBrowserModuleFile(const QString& file);

// LoadBrowserModule()
//
// The first of BrowserModuleFiles() that loads and has the module's
// symbol, kept loaded for the life of the process; nullptr when none does
// (the browser is then not available, and nothing else changes).
const BrowserModule* LoadBrowserModule();

}  // namespace zarvo

#endif  // ZARVO_APP_BROWSER_BROWSER_MODULE_H_
