// The program: one window, and the event loop until it is closed.
#include <QApplication>

#include "app/main_window.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  zarvo::PrepareApplication();
  // The program takes no command line; Qt sees the program name only. A
  // start with no platform to show a window on ends inside this call; one
  // whose platform starts but shows no window ends here.
  std::unique_ptr<QApplication> application = zarvo::CreateApplication(argc > 0 ? argv[0] : nullptr);

  zarvo::MainWindow window;
  window.show();
  window.activateWindow();
  if (!zarvo::FinishStartup(window)) return zarvo::kStartupFailedExitCode;
  return application->exec();
}
