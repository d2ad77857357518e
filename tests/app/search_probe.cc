// The program as it starts, with the index host taken from its first
// argument: the tests that drive a whole process over the display and the
// accessibility bus (closing it, a screen reader reading it during a
// search) point it at a server of their own. The program itself takes no
// command line; everything else here is as in app/main.cc.
#include <QApplication>

#include "app/hosts.h"
#include "app/main_window.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  zarvo::PrepareApplication();
  std::unique_ptr<QApplication> application = zarvo::CreateApplication(argc > 0 ? argv[0] : nullptr);
  if (argc > 1) zarvo::Hosts().indexHost = zarvo::Text(argv[1]);

  zarvo::MainWindow window;
  window.show();
  window.activateWindow();
  if (!zarvo::WindowCameUp(window)) {
    zarvo::ShowStartupError();
    return zarvo::kStartupFailedExitCode;
  }
  return application->exec();
}
