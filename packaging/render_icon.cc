// Renders the window's icon into an icon theme tree at build time, so the
// installed icons are the drawing the window shows, not a copy of it.
//
// Usage: zarvo_render_icon DIR NAME SIDE...
// writes DIR/<SIDE>x<SIDE>/apps/NAME.png for every SIDE.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>

#include "app/window_icon.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DIR NAME SIDE...\n", argc > 0 ? argv[0] : "zarvo_render_icon");
    return 2;
  }
  // No display is needed to draw into an image.
  char program[] = "zarvo_render_icon";
  char platformOption[] = "-platform";
  char platform[] = "offscreen";
  int qtArgc = 3;
  char* qtArgv[] = {program, platformOption, platform, nullptr};
  QGuiApplication application(qtArgc, qtArgv);

  const QString root = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    bool ok = false;
    const int side = QString::fromLocal8Bit(argv[i]).toInt(&ok);
    if (!ok || side <= 0) {
      std::fprintf(stderr, "zarvo_render_icon: bad size %s\n", argv[i]);
      return 2;
    }
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(side);
    const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
    if (!QDir().mkpath(folder) || !zarvo::WindowIconImage(side).save(file, "PNG")) {
      std::fprintf(stderr, "zarvo_render_icon: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
