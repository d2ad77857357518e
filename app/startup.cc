#include "app/startup.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTranslator>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qopenglcontext_p.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/main_window.h"

namespace zarvo {
namespace {

constexpr std::string_view kStartupError = "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n";

// The browser engine's own switches: no traffic of its own.
constexpr std::string_view kQuietSwitches = "--disable-background-networking --disable-quic";
// Drawing in software: under a virtual display, or a GPU the driver blocks.
constexpr std::string_view kSoftwareSwitch = "--disable-gpu";

// X first, Wayland where X fails; Wayland where there is no X server.
constexpr char kPlatformsWithX[] = "xcb;wayland";
constexpr char kPlatformsWithoutX[] = "wayland";

// OpenGL renderers that draw on the processor, as they name themselves.
constexpr const char* kSoftwareRenderers[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                              "swiftshader"};

// Qt's own texts (menus of edit boxes, message box buttons) come in the
// window's language whatever the user's locale. The browser's own texts
// would be in "qtwebengine"; it shows none (it has no menu of its own and
// no dialog boxes).
constexpr char kQtTranslations[] = "qtbase";

// What Qt and the platform's libraries say while the program starts, held
// until it is clear whether the start failed: Qt's messages, and whatever
// is written straight to standard error (libwayland does), which goes to a
// file in memory meanwhile.
struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};
struct HeldStartup {
  std::vector<HeldMessage> messages;
  QtMessageHandler previousHandler = nullptr;
  int standardError = -1;  // the real standard error while fd 2 is held
  int heldOutput = -1;     // what fd 2 holds meanwhile
};
HeldStartup* held = nullptr;

// Writes the start-up error to the real standard error (not to the file
// that holds fd 2 meanwhile).
void WriteStartupError() {
  const int fd = held && held->standardError >= 0 ? held->standardError : STDERR_FILENO;
  const char* text = kStartupError.data();
  size_t left = kStartupError.size();
  while (left > 0) {
    const ssize_t written = write(fd, text, left);
    if (written <= 0) break;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

void HoldMessageOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // The platform could not be started; Qt would abort next.
    WriteStartupError();
    std::_Exit(kStartupFailedExitCode);
  }
  held->messages.push_back({type, QByteArray(context.category), text});
}

void HoldStartupMessages() {
  held = new HeldStartup;
  held->previousHandler = qInstallMessageHandler(HoldMessageOrFail);
  std::fflush(stderr);
  held->heldOutput = memfd_create("zarvo-startup-stderr", MFD_CLOEXEC);
  if (held->heldOutput >= 0) {
    held->standardError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (held->standardError < 0 || dup2(held->heldOutput, STDERR_FILENO) < 0) {
      close(held->heldOutput);
      held->heldOutput = -1;
    }
  }
}

// Gives standard error back and forgets what was held; returns what was
// written to standard error meanwhile.
QByteArray EndHolding() {
  QByteArray written;
  std::fflush(stderr);
  if (held->heldOutput >= 0) {
    dup2(held->standardError, STDERR_FILENO);
    lseek(held->heldOutput, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(held->heldOutput, buffer, sizeof buffer)) > 0;) written.append(buffer, n);
    close(held->heldOutput);
  }
  if (held->standardError >= 0) close(held->standardError);
  qInstallMessageHandler(held->previousHandler);
  return written;
}

// A message with which Qt gives up a platform and tries the next one.
bool EndsAFailedPlatform(const HeldMessage& message) {
  return message.category == "qt.qpa.plugin" && message.text.startsWith(QLatin1String("Could not"));
}

void LoadQtTranslations(QApplication& application) {
  auto* translator = new QTranslator(&application);
  // Without the translations Qt's texts stay English; nothing else changes.
  if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QLatin1String(kQtTranslations),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

bool IsSet(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

// The browser engine draws in graphics contexts shared with the window's.
// What Qt::AA_ShareOpenGLContexts set before the application object would
// do in its constructor (make the context that all share), done here, when
// the engine is about to start: made at start-up, that context loads the
// OpenGL driver before the window's first paint, which does not need it.
// (The attribute itself can only be set before the application object.)
void ShareGraphicsContexts() {
  if (qt_gl_global_share_context()) return;
  auto* shared = new QOpenGLContext(qApp);
  shared->create();
  qt_gl_set_global_share_context(shared);
}

// True iff `window` has a window of the platform behind it.
bool WindowCameUp(const QWidget& window) {
  return window.windowHandle() != nullptr && window.windowHandle()->handle() != nullptr;
}

}  // namespace

void PrepareApplication() {
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // The engine reports its set-up on every start; only its warnings matter.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

std::unique_ptr<QApplication> CreateApplication(const char* programName) {
  // Qt keeps references to these for the life of the application.
  static std::string name;
  static char platformOption[] = "-platform";
  static std::string platforms;
  static char* argv[4] = {};
  static int argc = 0;
  name = programName ? programName : "zarvo";
  argc = 0;
  argv[argc++] = name.data();
  platforms.clear();
  if (!IsSet("QT_QPA_PLATFORM")) {
    if (IsSet("DISPLAY")) {
      platforms = kPlatformsWithX;
    } else if (IsSet("WAYLAND_DISPLAY")) {
      platforms = kPlatformsWithoutX;
    }
  }
  if (!platforms.empty()) {
    argv[argc++] = platformOption;
    argv[argc++] = platforms.data();
  }
  argv[argc] = nullptr;

  HoldStartupMessages();
  auto application = std::make_unique<QApplication>(argc, argv);
  // A Wayland compositor finds the window's menu entry and icon by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(ZARVO_APP_ID));
  LoadQtTranslations(*application);
  return application;
}

void PassOnStartupMessages() {
  if (!held) return;
  const QByteArray written = EndHolding();
  std::fwrite(written.constData(), 1, static_cast<size_t>(written.size()), stderr);
  // What platforms that failed before the one in use said is no news.
  const auto& messages = held->messages;
  auto first = messages.begin();
  for (auto it = messages.begin(); it != messages.end(); ++it) {
    if (EndsAFailedPlatform(*it)) first = it + 1;
  }
  for (auto it = first; it != messages.end(); ++it) {
    QMessageLogContext context(nullptr, 0, nullptr, it->category.constData());
    qt_message_output(it->type, context, it->text);
  }
  delete held;
  held = nullptr;
}

bool FinishStartup(const QWidget& window) {
  if (WindowCameUp(window)) {
    PassOnStartupMessages();
    return true;
  }
  if (held) {
    EndHolding();
    delete held;
    held = nullptr;
  }
  WriteStartupError();
  // The box, where the platform can show one at all.
  QMessageBox box(QMessageBox::Critical, QString(),
                  QString::fromUtf8(kStartupError.data(), static_cast<qsizetype>(kStartupError.size())));
  QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  box.winId();
  qInstallMessageHandler(previous);
  if (WindowCameUp(box)) box.exec();
  return false;
}

std::string_view StartupErrorText() { return kStartupError; }

std::string BrowserSwitches(std::string_view userSwitches, bool hardwareRendering) {
  std::string switches(userSwitches);
  auto add = [&switches](std::string_view more) {
    if (!switches.empty() && switches.back() != ' ') switches += ' ';
    switches += more;
  };
  add(kQuietSwitches);
  if (!hardwareRendering) add(kSoftwareSwitch);
  return switches;
}

bool IsSoftwareRenderer(std::string_view renderer) {
  const QLatin1String name(renderer.data(), static_cast<qsizetype>(renderer.size()));
  for (const char* software : kSoftwareRenderers) {
    if (name.contains(QLatin1String(software), Qt::CaseInsensitive)) return true;
  }
  return false;
}

bool DisplayRendersInHardware() {
  QOpenGLContext context;
  if (!context.create()) return false;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
  const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  const bool hardware = renderer != nullptr && !IsSoftwareRenderer(renderer);
  context.doneCurrent();
  return hardware;
}

bool ChooseBrowserGraphics() {
  static const bool hardware = [] {
    const bool gpu = DisplayRendersInHardware();
    const QByteArray user = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            QByteArray::fromStdString(BrowserSwitches(std::string_view(user.constData(), user.size()), gpu)));
    // On the GPU the browser's view needs Qt Quick on OpenGL, its default.
    if (!gpu && !IsSet("QT_QUICK_BACKEND") && !IsSet("QSG_RHI_BACKEND")) {
      QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    ShareGraphicsContexts();
    return gpu;
  }();
  return hardware;
}

int RunProgram(int argc, char** argv, const std::function<void()>& configure) {
  PrepareApplication();
  // The program takes no command line; Qt sees the program name only. A
  // start with no platform to show a window on ends inside this call; one
  // whose platform starts but shows no window ends below.
  std::unique_ptr<QApplication> application = CreateApplication(argc > 0 ? argv[0] : nullptr);
  if (configure) configure();

  MainWindow window;
  window.show();
  window.activateWindow();
  if (!FinishStartup(window)) return kStartupFailedExitCode;
  return application->exec();
}

}  // namespace zarvo
