#include "app/startup.h"

#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

// Messages Qt sends while the application object is being made, held until
// it is clear whether the start failed.
struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};
std::vector<HeldMessage>* heldMessages = nullptr;

void HoldMessageOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // The platform could not be started; Qt would abort next.
    std::fwrite(kStartupError.data(), 1, kStartupError.size(), stderr);
    std::fflush(stderr);
    std::_Exit(kStartupFailedExitCode);
  }
  heldMessages->push_back({type, QByteArray(context.category), text});
}

bool IsSet(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

}  // namespace

void PrepareApplication() {
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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

  std::vector<HeldMessage> held;
  heldMessages = &held;
  QtMessageHandler previous = qInstallMessageHandler(HoldMessageOrFail);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  // A Wayland compositor finds the window's menu entry and icon by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(ZARVO_APP_ID));
  heldMessages = nullptr;
  for (const HeldMessage& message : held) {
    QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
    qt_message_output(message.type, context, message.text);
  }
  return application;
}

bool WindowCameUp(const QWidget& window) {
  return window.windowHandle() != nullptr && window.windowHandle()->handle() != nullptr;
}

std::string_view StartupErrorText() { return kStartupError; }

void ShowStartupError() {
  QMessageBox::critical(nullptr, QString(),
                        QString::fromUtf8(kStartupError.data(), static_cast<qsizetype>(kStartupError.size())));
}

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
    return gpu;
  }();
  return hardware;
}

}  // namespace zarvo
