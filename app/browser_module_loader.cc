/*
 * Finds the browser module by trying candidate files in order and returns the first one's
 * BrowserModule table.
 */
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include "app/browser/browser_module.h"

namespace zarvo {

namespace {

// Shared across calls for the life of the process; empty means the usual places.
QString& ChosenFile() {
  static QString file;
  return file;
}

}  // namespace

void UseBrowserModuleFile(const QString& file) { ChosenFile() = file; }

QStringList BrowserModuleFiles() {
  QStringList files;
  if (!ChosenFile().isEmpty()) return {ChosenFile()};
  const QString name = QStringLiteral("libzarvo-browser.so");
  const QString programFolder = QCoreApplication::applicationDirPath();
  files << programFolder + QLatin1Char('/') + name;
  // QDir::cleanPath folds the relative path from the program's folder into a plain one.
  files << QDir::cleanPath(programFolder + QStringLiteral("/" ZARVO_BROWSER_MODULE_FROM_BIN "/") + name);
  return files;
}

const BrowserModule* LoadBrowserModule() {
  for (const QString& file : BrowserModuleFiles()) {
    QLibrary library(file);
    // Loaded for good: the views it makes live as long as the windows.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    // resolve() loads the file first; a file that fails to load or lacks the symbol yields null,
    // and the next file is tried.
    auto entry = reinterpret_cast<BrowserModuleFunction>(library.resolve(kBrowserModuleSymbol));
    if (entry) return entry();
  }
  return nullptr;
}

}  // namespace zarvo
