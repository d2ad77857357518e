// bare_window: the start-up benchmark's yardstick. A Qt Widgets window of
// the program's size, centred as the program's, holding nothing but an empty
// three-column list with Chinese titles: what the toolkit alone needs to put
// such a window on the screen. bench/startup times it beside the program.
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStringList>
#include <QTableWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The program's outer size, and the frame openbox gives a tool window.
  constexpr int kOuterWidth = 652;
  constexpr int kOuterHeight = 485;
  constexpr int kFrameLeft = 1, kFrameTop = 20, kFrameRight = 1, kFrameBottom = 1;
  QTableWidget list(0, 3);
  list.setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("磁性链接(迅雷下载&双击打开)")});
  list.verticalHeader()->hide();
  const QRect screen = application.primaryScreen()->geometry();
  const QSize client(kOuterWidth - kFrameLeft - kFrameRight, kOuterHeight - kFrameTop - kFrameBottom);
  const QPoint outer((screen.width() - kOuterWidth) / 2, (screen.height() - kOuterHeight) / 2);
  list.setFixedSize(client);
  list.move(outer + QPoint(kFrameLeft, kFrameTop));
  list.show();
  return application.exec();
}
