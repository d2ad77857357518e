// Start-up: the program on no platform at all ends with the fatal message
// and status 255, on a platform it comes up; the browser draws on the GPU
// only where the display has one, and the user's browser switches stay.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>

#include "app/main_window.h"

namespace zarvo {
namespace {

constexpr int kWaitMs = 30000;

TEST(StartupFailure, NoWindowEndsWithTheMessageAndStatus255) {
  // Each case leaves the program no window: no platform to make it on, or a
  // platform that starts but makes none. Nothing else may reach standard
  // error: no line of Qt's, none of the platform's libraries.
  const struct {
    const char* what;
    QStringList set;  // NAME=VALUE
    bool runtimeFolder;
  } cases[] = {
      {"no display at all, no platform chosen", {}, true},
      {"a platform that does not exist", {"QT_QPA_PLATFORM=nosuch"}, true},
      {"a platform that refuses: Wayland without a compositor",
       {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=nothing-here"},
       true},
      {"an X server that is not there", {"DISPLAY=:999"}, true},
      {"Wayland without a runtime folder", {"WAYLAND_DISPLAY=wayland-0"}, false},
      {"a platform that starts but makes no window",
       {"QT_QPA_PLATFORM=nowindow", "QT_QPA_PLATFORM_PLUGIN_PATH=" ZARVO_NO_WINDOW_PLATFORM_DIR},
       true},
  };
  // A session's own runtime folder, as every desktop session has one.
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (c.runtimeFolder) environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_SOCKET"}) {
      environment.remove(QString::fromLatin1(name));
    }
    for (const QString& setting : c.set) {
      environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZARVO_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 255);
    EXPECT_EQ(program.readAllStandardError().toStdString(), std::string(StartupErrorText()));
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
  }
  EXPECT_EQ(StartupErrorText(), "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n");
}

// Qt's own texts come in Chinese whatever the locale the tests run in: the
// edit box's menu and a message box's buttons.
TEST(QtTexts, AreChineseWhateverTheLocale) {
  auto isChinese = [](const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
  };
  QLineEdit edit;
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  int items = 0;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    ++items;
    EXPECT_TRUE(isChinese(action->text())) << action->text().toStdString();
  }
  EXPECT_GE(items, 7);  // undo, redo, cut, copy, paste, delete, select all
  QMessageBox box(QMessageBox::Critical, QString(), QStringLiteral("x"), QMessageBox::Ok);
  EXPECT_TRUE(isChinese(box.button(QMessageBox::Ok)->text())) << box.button(QMessageBox::Ok)->text().toStdString();
}

TEST(BrowserSwitches, KeepTheUserSwitchesAndDropTheGpuOnlyInSoftware) {
  const struct {
    const char* user;
    bool hardware;
    const char* switches;
  } cases[] = {
      {"", true, "--disable-background-networking --disable-quic"},
      {"", false, "--disable-background-networking --disable-quic --disable-gpu"},
      {"--lang=de --enable-logging", true, "--lang=de --enable-logging --disable-background-networking --disable-quic"},
      {"--ignore-gpu-blocklist ", false,
       "--ignore-gpu-blocklist --disable-background-networking --disable-quic --disable-gpu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    EXPECT_EQ(BrowserSwitches(c.user, c.hardware), c.switches);
  }
}

TEST(IsSoftwareRenderer, KnowsMesaAndSwiftShaderFromGpus) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa X11 swrast", true},
      {"Google SwiftShader", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1650/PCIe/SSE2", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.renderer);
    EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software);
  }
}

// In this process the browser has not started yet: the test is the first
// to start it, with a switch of the user's own already set.
TEST(BrowserGraphics, FollowTheDisplayAndKeepTheUserSwitches) {
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--user-switch=1");
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.BrowserStarted(); }, kWaitMs));

  const bool hardware = DisplayRendersInHardware();
  EXPECT_EQ(ChooseBrowserGraphics(), hardware);
  const std::string switches = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").toStdString();
  EXPECT_EQ(switches, BrowserSwitches("--user-switch=1", hardware));
  EXPECT_EQ(QQuickWindow::sceneGraphBackend() == QLatin1String("software"), !hardware);
}

}  // namespace
}  // namespace zarvo
