// The window tests' main: one QApplication per process, made as the
// program makes its own. Listing the tests needs no display.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/browser/browser_module.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  zarvo::PrepareApplication();
  std::unique_ptr<QApplication> application = zarvo::CreateApplication(argv[0]);
  zarvo::PassOnStartupMessages();
  // The tests run away from the program's folder, where the module is.
  zarvo::UseBrowserModuleFile(QStringLiteral(ZARVO_TEST_BROWSER_MODULE_FILE));
  return RUN_ALL_TESTS();
}
