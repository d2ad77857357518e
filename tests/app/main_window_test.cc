// The main window on a real X display: its start-up state, its place and
// frame, the control operations' edge rules, the pop-up menu's order of
// events, keys that must do nothing, and dragging the window by its body.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/browser/browser_module.h"
#include "app/hosts.h"
#include "app/qt_text.h"
#include "app/result_actions.h"
#include "tests/support/loopback_server.h"
#include "text/encoding.h"

namespace zarvo {
namespace {

constexpr int kWaitMs = 10000;

Text Gbk(const char* utf8) { return Utf8TextToGbk(Text(utf8)); }

// Runs xdotool with `arguments` to its end while the window keeps handling
// events, so that what xdotool does reaches the window as real input.
void RunXdotool(const QStringList& arguments) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), arguments);
  ASSERT_TRUE(xdotool.waitForStarted(kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, kWaitMs));
  ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

// The X11 properties of `window`, as xprop prints them.
std::string XProperties(const QWidget& window) {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId())});
  xprop.waitForFinished(kWaitMs);
  return xprop.readAllStandardOutput().toStdString();
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<MainWindow>();
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->BrowserStarted(); }, kWaitMs));
  }

  MainWindow& window() { return *window_; }

  // Fills the list with `rows` rows whose link column reads "link<i>".
  void FillRows(int rows) {
    for (int i = 0; i < rows; ++i) {
      int row = window().AppendRow();
      window().SetCellText(row, 2, Text("link" + std::to_string(i)));
    }
  }

  std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, StartsWithTheInitialStateOfEveryControl) {
  EXPECT_EQ(window().StatusText(0), Gbk("数量：0"));
  EXPECT_EQ(window().StatusText(1), Gbk("状态:待搜索"));
  EXPECT_EQ(window().StatusText(2), Gbk("进度："));
  EXPECT_EQ(window().RowCount(), 0);
  EXPECT_EQ(window().SelectedRow(), -1);
  EXPECT_EQ(window().选择夹1->currentIndex(), 0);
  EXPECT_EQ(window().选择夹1->tabText(0), QStringLiteral("搜索"));
  EXPECT_EQ(window().选择夹1->tabText(1), QStringLiteral("播放"));
  EXPECT_TRUE(window().超级列表框1->isVisible());
  EXPECT_TRUE(!window().超文本浏览框1 || !window().超文本浏览框1->isVisible());
  EXPECT_EQ(window().ProgressPosition(), 0);
  EXPECT_EQ(window().进度条1->value(), 0);
  EXPECT_EQ(window().TimerPeriod(), 0);
  EXPECT_FALSE(window().时钟1->isActive());
  EXPECT_TRUE(window().EditText().empty());
  EXPECT_EQ(window().标签1->text(), QStringLiteral("请输入番号："));
  EXPECT_EQ(window().按钮1->text(), QStringLiteral("搜索"));
  // The group number follows the prefix, every digit of it.
  const QString captionPrefix = QStringLiteral("Zarvo种子搜索器 V1.1 群号:");
  EXPECT_TRUE(window().windowTitle().startsWith(captionPrefix));
  const QString groupNumber = window().windowTitle().mid(captionPrefix.size());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A[1-9][0-9]*\\z")).match(groupNumber).hasMatch())
      << window().windowTitle().toStdString();

  QList<QAction*> items = window().菜单->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), QStringLiteral("复制"));
  EXPECT_EQ(items[1]->text(), QStringLiteral("下载"));
  EXPECT_EQ(items[2]->text(), QStringLiteral("播放"));
  EXPECT_FALSE(window().菜单->isVisible());
}

TEST_F(MainWindowTest, ControlsSitAtTheirPlacesWithTheirNames) {
  struct Place {
    const char* name;
    QRect rect;
  };
  static const Place kPlaces[] = {
      {"标签1", QRect(16, 8, 80, 32)},    {"编辑框1", QRect(96, 9, 136, 23)},
      {"按钮1", QRect(248, 8, 88, 24)},
  };
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.name);
    auto* control = window().findChild<QWidget*>(QString::fromUtf8(place.name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), place.rect);
  }
  // The tab control and its page controls (placed relative to the tab
  // control itself) take their heights from the client area; see
  // ChildrenFollowTheClientArea.
  QWidget* tabs = window().选择夹1;
  EXPECT_EQ(QRect(tabs->pos(), QSize(tabs->width(), 400)), QRect(-1, 35, 649, 400));
  QTableView* list = window().超级列表框1;
  EXPECT_EQ(QRect(list->mapTo(tabs, QPoint(0, 0)), QSize(list->width(), 375)), QRect(5, 22, 638, 375));
  window().SetCurrentPage(1);
  QWidget* browser = window().超文本浏览框1;
  EXPECT_EQ(QRect(browser->mapTo(tabs, QPoint(0, 0)), QSize(browser->width(), 371)), QRect(5, 24, 636, 371));

  // The status bar spans the bottom edge; the progress bar lies in front of
  // its third panel.
  QStatusBar* status = window().状态条1;
  EXPECT_EQ(status->geometry().bottom(), window().height() - 1);
  EXPECT_EQ(status->width(), window().width());
  QRect bar = window().进度条1->geometry();
  EXPECT_EQ(bar.x(), 318);
  EXPECT_EQ(bar.width(), 312);
  EXPECT_TRUE(status->geometry().contains(bar)) << bar.y();
  EXPECT_EQ(window().childAt(bar.center()), window().进度条1);
}

TEST_F(MainWindowTest, ListIsAReportWithThreeFixedColumnsAndNoEditing) {
  QTableView* list = window().超级列表框1;
  QAbstractItemModel* model = list->model();
  static const char* const kTitles[] = {"名称", "大小", "磁性链接(迅雷下载&双击打开)"};
  static const int kWidths[] = {100, 80, 450};
  ASSERT_EQ(model->columnCount(), 3);
  for (int column = 0; column < 3; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), QString::fromUtf8(kTitles[column]));
    EXPECT_EQ(list->columnWidth(column), kWidths[column]);
  }
  EXPECT_TRUE(list->horizontalHeader()->isVisible());
  EXPECT_FALSE(list->horizontalHeader()->sectionsClickable());
  EXPECT_FALSE(list->isSortingEnabled());
  EXPECT_TRUE(list->showGrid());
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);

  // A click on a column header neither sorts nor selects anything.
  FillRows(3);
  QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(list->columnViewportPosition(1) + 10, 5));
  EXPECT_EQ(window().SelectedRow(), -1);
  EXPECT_EQ(window().CellText(0, 2), "link0");
}

// The outer rectangle, frame included, as the window manager has it.
QRect Outer(MainWindow& window) { return window.windowHandle()->frameGeometry(); }

TEST_F(MainWindowTest, WindowIsCentredFixedAndOuterSized) {
  QRect screen = window().screen()->geometry();
  QRect expected((screen.width() - 652) / 2, (screen.height() - 485) / 2, 652, 485);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Outer(window()) == expected; }, kWaitMs))
      << Outer(window()).x() << "," << Outer(window()).y() << " " << Outer(window()).width() << "x"
      << Outer(window()).height();
  if (screen.size() == QSize(1024, 768)) {
    EXPECT_EQ(Outer(window()).topLeft(), QPoint(186, 141));
  }
  EXPECT_EQ(window().minimumSize(), window().maximumSize());
  EXPECT_EQ(window().windowHandle()->minimumSize(), window().windowHandle()->maximumSize());
}

// The children follow the client area that the frame and the scale leave
// inside the fixed outer size: the tab control reaches down to the status
// bar with no gap and no overlap, the status bar lies along the bottom, the
// page controls keep their margins inside the tab control, nothing is cut
// off. The same test runs at other scales and natively on Wayland (the
// WindowLayout.* tests).
TEST_F(MainWindowTest, ChildrenFollowTheClientArea) {
  // At a fractional scale the frame's width, a whole number of device
  // pixels, rounds to a whole number of logical pixels: one more or less.
  const qreal scale = window().devicePixelRatioF();
  const int slack = scale == std::floor(scale) ? 0 : 1;
  // The scale the run asks for, where it says (ZARVO_EXPECT_SCALE).
  if (const QByteArray expected = qgetenv("ZARVO_EXPECT_SCALE"); !expected.isEmpty()) {
    ASSERT_EQ(scale, expected.toDouble());
  }
  auto near = [slack](int value, int expected) { return std::abs(value - expected) <= slack; };
  ASSERT_TRUE(QTest::qWaitFor([&] { return near(Outer(window()).width(), 652) && near(Outer(window()).height(), 485); },
                              kWaitMs))
      << Outer(window()).width() << "x" << Outer(window()).height() << " at scale " << scale;
  const QMargins frame = window().windowHandle()->frameMargins();
  const QSize client = window().size();
  EXPECT_TRUE(near(client.width(), 652 - frame.left() - frame.right())) << client.width();
  EXPECT_TRUE(near(client.height(), 485 - frame.top() - frame.bottom())) << client.height();

  QTabWidget* tabs = window().选择夹1;
  const QRect status = window().状态条1->geometry();
  EXPECT_EQ(status, QRect(0, client.height() - 20, client.width(), 20));
  EXPECT_EQ(tabs->geometry().topLeft(), QPoint(-1, 35));
  EXPECT_EQ(tabs->geometry().bottom() + 1, status.top()) << "a gap or an overlap above the status bar";
  EXPECT_EQ(tabs->geometry().right(), client.width() - 3);
  for (QWidget* row : std::initializer_list<QWidget*>{window().编辑框1, window().按钮1}) {
    EXPECT_LE(row->geometry().bottom(), tabs->geometry().top()) << row->objectName().toStdString();
  }
  EXPECT_TRUE(status.contains(window().进度条1->geometry()));

  // The page controls, relative to the tab control.
  auto inTabs = [&](QWidget* control) { return QRect(control->mapTo(tabs, QPoint(0, 0)), control->size()); };
  const QSize tabsSize = tabs->size();
  EXPECT_EQ(inTabs(window().超级列表框1), QRect(5, 22, tabsSize.width() - 11, tabsSize.height() - 25));
  window().SetCurrentPage(1);
  EXPECT_EQ(inTabs(window().超文本浏览框1), QRect(5, 24, tabsSize.width() - 13, tabsSize.height() - 29));
  window().SetCurrentPage(0);

  if (client == QSize(650, 464)) {  // openbox's frame at scale 1
    EXPECT_EQ(tabs->geometry(), QRect(-1, 35, 649, 409));
    EXPECT_EQ(inTabs(window().超级列表框1), QRect(5, 22, 638, 384));
    EXPECT_EQ(status, QRect(0, 444, 650, 20));
  }

  // As drawn: the pixel row right above the status bar holds the tab
  // control's lower edge, not the window's bare background.
  const QImage drawn = window().grab().toImage();
  const QRgb background = window().palette().color(QPalette::Window).rgb();
  const int x = static_cast<int>(client.width() / 2 * scale);
  bool edgeDrawn = false;
  for (int y = static_cast<int>((status.top() - 1) * scale); y < static_cast<int>(std::ceil(status.top() * scale)); ++y) {
    ASSERT_TRUE(drawn.rect().contains(x, y));
    edgeDrawn = edgeDrawn || drawn.pixel(x, y) != background;
  }
  EXPECT_TRUE(edgeDrawn) << "bare background above the status bar at scale " << scale;
}

TEST_F(MainWindowTest, IsAToolWindowWithOnlyACloseButtonAndNoTaskbarButton) {
  Qt::WindowFlags flags = window().windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

  std::string properties = XProperties(window());
  EXPECT_NE(properties.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << properties;
  EXPECT_NE(properties.find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << properties;

  QList<QSize> iconSizes = window().windowIcon().availableSizes();
  EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));
  EXPECT_TRUE(iconSizes.contains(QSize(48, 48)));
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheEventLoop) {
  bool stuck = false;
  QTimer::singleShot(0, &window(), [&] { window().close(); });
  QTimer::singleShot(kWaitMs, qApp, [&] {
    stuck = true;
    QCoreApplication::exit(1);
  });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(stuck);
}

TEST_F(MainWindowTest, StatusTextIgnoresPanelsOutsideZeroToTwo) {
  for (int panel : {-1, 3, 100}) {
    SCOPED_TRACE(panel);
    window().SetStatusText(panel, "x");
    EXPECT_EQ(window().StatusText(0), Gbk("数量：0"));
    EXPECT_EQ(window().StatusText(1), Gbk("状态:待搜索"));
    EXPECT_EQ(window().StatusText(2), Gbk("进度："));
  }
  window().SetStatusText(2, Gbk("进度:50"));
  EXPECT_EQ(window().StatusText(2), Gbk("进度:50"));
  EXPECT_EQ(window().findChild<QLabel*>(QStringLiteral("状态条1.2"))->text(), QStringLiteral("进度:50"));
}

TEST_F(MainWindowTest, ProgressStoresClampedTo32767AndShowsClampedTo100) {
  struct Case {
    int written;
    int stored;
    int shown;
  };
  static const Case kCases[] = {
      {150, 150, 100}, {40000, 32767, 100}, {-5, 0, 0}, {57, 57, 57}, {100, 100, 100}, {0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.written);
    window().SetProgressPosition(c.written);
    EXPECT_EQ(window().ProgressPosition(), c.stored);
    EXPECT_EQ(window().进度条1->value(), c.shown);
  }
}

TEST_F(MainWindowTest, TimerPeriodRules) {
  // Writing the running period again does not restart the countdown: once
  // part of it has run, what is left does not grow back.
  window().SetTimerPeriod(200);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().时钟1->remainingTime() < 150; }, kWaitMs));
  const int leftBefore = window().时钟1->remainingTime();
  window().SetTimerPeriod(200);
  EXPECT_TRUE(window().时钟1->isActive());
  EXPECT_LE(window().时钟1->remainingTime(), leftBefore);

  for (int stop : {0, -1}) {
    SCOPED_TRACE(stop);
    window().SetTimerPeriod(50);
    EXPECT_TRUE(window().时钟1->isActive());
    window().SetTimerPeriod(stop);
    EXPECT_EQ(window().TimerPeriod(), 0);
    EXPECT_FALSE(window().时钟1->isActive());
  }
}

TEST_F(MainWindowTest, TicksDueDuringABusyHandlerAreNotDeliveredOneByOne) {
  QSignalSpy ticks(window().时钟1, &QTimer::timeout);
  window().SetTimerPeriod(10);
  QElapsedTimer busy;
  busy.start();
  while (busy.elapsed() < 300) {
  }
  int before = ticks.count();
  window().ProcessPendingEvents();
  EXPECT_LE(ticks.count() - before, 1);
  window().SetTimerPeriod(0);
}

TEST_F(MainWindowTest, CurrentPageIsClamped) {
  struct Case {
    int requested;
    int current;
  };
  static const Case kCases[] = {{2, 1}, {-1, 0}, {1, 1}, {0, 0}, {7, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.requested);
    window().SetCurrentPage(c.requested);
    EXPECT_EQ(window().选择夹1->currentIndex(), c.current);
    EXPECT_EQ(window().超级列表框1->isVisible(), c.current == 0);
    EXPECT_EQ(window().超文本浏览框1->isVisible(), c.current == 1);
  }
}

TEST_F(MainWindowTest, RowsAndCells) {
  EXPECT_EQ(window().AppendRow(), 0);
  EXPECT_EQ(window().AppendRow(), 1);
  EXPECT_EQ(window().RowCount(), 2);

  std::string longLink = "magnet:?xt=urn:btih:" + std::string(1980, 'a');
  window().SetCellText(1, 2, Text(longLink));
  EXPECT_EQ(window().CellText(1, 2).size(), 2000u);
  EXPECT_EQ(window().CellText(1, 2), Text(longLink));

  Text chinese = Gbk("春日樱花 &amp; <b>");
  window().SetCellText(0, 0, chinese);
  EXPECT_EQ(window().CellText(0, 0), chinese);
  EXPECT_EQ(window().超级列表框1->model()->index(0, 0).data().toString(),
            QStringLiteral("春日樱花 &amp; <b>"));

  struct Missing {
    int row;
    int column;
  };
  static const Missing kMissing[] = {{-1, 2}, {2, 2}, {100, 0}, {0, 3}, {0, -1}};
  for (const Missing& m : kMissing) {
    SCOPED_TRACE(::testing::Message() << m.row << "," << m.column);
    window().SetCellText(m.row, m.column, "ignored");
    EXPECT_TRUE(window().CellText(m.row, m.column).empty());
  }
  EXPECT_EQ(window().RowCount(), 2);

  window().ClearRows();
  EXPECT_EQ(window().RowCount(), 0);
  EXPECT_TRUE(window().CellText(0, 0).empty());
  EXPECT_EQ(window().AppendRow(), 0);
}

// Guards the list against a view that misses appended rows or a changed
// cell: a run of rows reaches the view in one insert with its texts, once
// control is back in the event loop; a cell set afterwards is redrawn.
TEST_F(MainWindowTest, AppendedRowsReachTheViewInOneInsert) {
  QAbstractItemModel* model = window().超级列表框1->model();
  QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  FillRows(3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return inserted.count() > 0; }, kWaitMs));
  QApplication::processEvents();
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
  EXPECT_EQ(inserted.at(0).at(2).toInt(), 2);
  EXPECT_EQ(model->index(2, 2).data().toString(), QStringLiteral("link2"));
  EXPECT_EQ(changed.count(), 0);

  window().SetCellText(1, 0, Gbk("春日"));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), model->index(1, 0));
  EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("春日"));

  // Rows appended after the first run reach the view as a run of their own.
  FillRows(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return inserted.count() > 1; }, kWaitMs));
  EXPECT_EQ(inserted.at(1).at(1).toInt(), 3);
  EXPECT_EQ(inserted.at(1).at(2).toInt(), 4);
  EXPECT_EQ(window().CellText(4, 2), Text("link1"));
}

// Answers the pop-up menu as soon as it is up by pressing `keys` on it
// (Esc by default, which dismisses it); counts how often it was shown and
// where it appeared last.
class MenuDriver {
 public:
  explicit MenuDriver(QMenu* menu, QList<Qt::Key> keys = {Qt::Key_Escape}) : menu_(menu) {
    QObject::connect(menu_, &QMenu::aboutToShow, &context_, [this, keys] {
      ++shown_;
      QTimer::singleShot(0, &context_, [this, keys] {
        shownAt_ = menu_->pos();
        for (Qt::Key key : keys) QTest::keyClick(menu_, key);
      });
    });
  }
  int shown() const { return shown_; }
  QPoint shownAt() const { return shownAt_; }

 private:
  QMenu* menu_;
  QObject context_;
  int shown_ = 0;
  QPoint shownAt_;
};

TEST_F(MainWindowTest, SelectedRowFollowsClicksAndClearsBelowTheLastRow) {
  FillRows(3);
  MenuDriver closer(window().菜单);
  QTableView* list = window().超级列表框1;
  QWidget* viewport = list->viewport();
  auto rowCentre = [&](int row) { return list->visualRect(list->model()->index(row, 1)).center(); };

  QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(1));
  EXPECT_EQ(window().SelectedRow(), 1);
  // The right button selects the row under it before its release shows
  // the menu.
  QTest::mouseClick(viewport, Qt::RightButton, {}, rowCentre(2));
  EXPECT_EQ(window().SelectedRow(), 2);
  EXPECT_EQ(closer.shown(), 1);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(50, viewport->height() - 5));
  EXPECT_EQ(window().SelectedRow(), -1);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowCentre(0));
  EXPECT_EQ(window().SelectedRow(), 0);
  EXPECT_EQ(closer.shown(), 2);
  // A right click below the rows still shows the menu, with nothing selected.
  QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(50, viewport->height() - 5));
  EXPECT_EQ(window().SelectedRow(), -1);
  EXPECT_EQ(closer.shown(), 3);
}

TEST_F(MainWindowTest, EditTextComesBackAsGbk) {
  QTest::keyClicks(window().编辑框1, QStringLiteral("ABP 101"));
  EXPECT_EQ(window().EditText(), "ABP 101");
  window().编辑框1->setText(QStringLiteral("春日"));
  EXPECT_EQ(window().EditText(), Gbk("春日"));
}

TEST_F(MainWindowTest, ProcessPendingEventsRunsWaitingHandlersInside) {
  bool ran = false;
  QMetaObject::invokeMethod(&window(), [&] { ran = true; }, Qt::QueuedConnection);
  // A click waiting in the queue runs its handler inside the call too.
  QSignalSpy clicks(window().按钮1, &QPushButton::clicked);
  QPoint centre = window().按钮1->rect().center();
  QCoreApplication::postEvent(window().按钮1, new QMouseEvent(QEvent::MouseButtonPress, centre,
                                                             window().按钮1->mapToGlobal(centre),
                                                             Qt::LeftButton, Qt::LeftButton, {}));
  QCoreApplication::postEvent(window().按钮1, new QMouseEvent(QEvent::MouseButtonRelease, centre,
                                                             window().按钮1->mapToGlobal(centre),
                                                             Qt::LeftButton, Qt::NoButton, {}));
  window().ProcessPendingEvents();
  EXPECT_TRUE(ran);
  EXPECT_EQ(clicks.count(), 1);
}

// Lets the window see a quit request, then keeps it from the application,
// which would otherwise refuse to run any event loop in this process again.
class QuitSwallower : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Quit; }
};

TEST(MainWindowQuit, ProcessPendingEventsStopsAtAQuitRequest) {
  QuitSwallower swallower;
  qApp->installEventFilter(&swallower);  // before the window: it sees the quit first
  MainWindow window;
  window.show();
  bool ranBefore = false;
  bool ranBehind = false;
  QMetaObject::invokeMethod(&window, [&] { ranBefore = true; }, Qt::QueuedConnection);
  QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
  QMetaObject::invokeMethod(&window, [&] { ranBehind = true; }, Qt::QueuedConnection);
  window.ProcessPendingEvents();
  EXPECT_TRUE(ranBefore);
  EXPECT_FALSE(ranBehind);
  window.ProcessPendingEvents();
  EXPECT_FALSE(ranBehind);
}

TEST_F(MainWindowTest, MenuItemHandlerRunsAfterTheMenuClosedAndItsCallerReturned) {
  FillRows(1);
  window().超级列表框1->selectRow(0);
  QPoint cursor = window().mapToGlobal(QPoint(200, 200));
  QCursor::setPos(cursor);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == cursor; }, kWaitMs));

  // "播放", the third item, chosen by keyboard; it shows the page "播放".
  MenuDriver driver(window().菜单, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  int pageWhenShowReturned = -1;
  bool callerReturned = false;
  QMetaObject::invokeMethod(
      &window(),
      [&] {
        window().ShowPopupMenu();
        EXPECT_FALSE(window().菜单->isVisible());
        pageWhenShowReturned = window().选择夹1->currentIndex();
        callerReturned = true;
      },
      Qt::QueuedConnection);
  ASSERT_TRUE(QTest::qWaitFor([&] { return callerReturned; }, kWaitMs));
  EXPECT_EQ(driver.shown(), 1);
  EXPECT_EQ(driver.shownAt(), cursor + QPoint(3, 3));
  EXPECT_EQ(pageWhenShowReturned, 0);  // the item's handler had not run yet
  EXPECT_TRUE(QTest::qWaitFor([&] { return window().选择夹1->currentIndex() == 1; }, kWaitMs));
}

// Takes the desktop's place for magnet links while it exists, and counts the
// links it is asked to open.
class MagnetOpener : public QObject {
  Q_OBJECT

 public:
  MagnetOpener() { QDesktopServices::setUrlHandler(QStringLiteral("magnet"), this, "Open"); }
  ~MagnetOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("magnet")); }
  int opened = 0;

 public slots:
  void Open(const QUrl&) { ++opened; }
};

// Esc on each highlighted item in turn runs none of them: the clipboard
// keeps what it had ("复制"), no desktop opener is asked ("下载") and the
// browser stays where it was ("播放").
TEST_F(MainWindowTest, DismissedMenuRunsNothing) {
  FillRows(1);
  window().SetCellText(0, 2, "magnet:?xt=urn:btih:0123456789ABCDEF0123456789ABCDEF01234567");
  window().超级列表框1->selectRow(0);
  QApplication::clipboard()->setText(QStringLiteral("held before the menu"));
  MagnetOpener opener;
  for (int highlighted = 1; highlighted <= 3; ++highlighted) {
    SCOPED_TRACE(highlighted);
    QList<Qt::Key> keys(highlighted, Qt::Key_Down);
    keys.append(Qt::Key_Escape);
    MenuDriver driver(window().菜单, keys);
    window().ShowPopupMenu();
    EXPECT_EQ(driver.shown(), 1);
    bool marker = false;
    QMetaObject::invokeMethod(&window(), [&] { marker = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, kWaitMs));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("held before the menu"));
    EXPECT_EQ(opener.opened, 0);
    EXPECT_EQ(window().选择夹1->currentIndex(), 0);
    EXPECT_EQ(window().超文本浏览框1->url().query(), QString());
  }
}

TEST_F(MainWindowTest, EscAndEnterDoNothing) {
  QSignalSpy clicks(window().按钮1, &QPushButton::clicked);
  window().编辑框1->setFocus();
  QTest::keyClicks(window().编辑框1, QStringLiteral("ABP-101"));
  QTest::keyClick(window().编辑框1, Qt::Key_Return);
  QTest::keyClick(window().编辑框1, Qt::Key_Enter);
  QTest::keyClick(window().编辑框1, Qt::Key_Escape);
  QTest::keyClick(&window(), Qt::Key_Escape);
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_EQ(window().StatusText(1), Gbk("状态:待搜索"));
  EXPECT_TRUE(window().编辑框1->hasFocus());
  EXPECT_EQ(window().EditText(), "ABP-101");
}

// Counts the mouse button releases the application receives, so that a test
// can wait until a drag has reached the window before it checks that
// nothing moved.
class ReleaseCounter : public QObject {
 public:
  int releases = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) ++releases;
    return false;
  }
};

// Presses that move the window: on its bare background, on the label and on
// the progress bar. Presses on the edit box, the button or the list do not.
TEST_F(MainWindowTest, DragOnTheBodyMovesTheWindowButNotOnControls) {
  ReleaseCounter counter;
  qApp->installEventFilter(&counter);
  struct Case {
    const char* where;
    std::function<QPoint(MainWindow&)> point;  // in window coordinates
    bool moves;
  };
  const Case kCases[] = {
      {"background", [](MainWindow&) { return QPoint(450, 20); }, true},
      {"label", [](MainWindow& w) { return w.标签1->geometry().center(); }, true},
      {"progress bar", [](MainWindow& w) { return w.进度条1->geometry().center(); }, true},
      {"list", [](MainWindow& w) { return w.超级列表框1->mapTo(&w, QPoint(300, 200)); }, false},
      {"edit box", [](MainWindow& w) { return w.编辑框1->geometry().center(); }, false},
      {"button", [](MainWindow& w) { return w.按钮1->geometry().center(); }, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.where);
    QPoint before = Outer(window()).topLeft();
    const int releasesBefore = counter.releases;
    QPoint from = window().mapToGlobal(c.point(window()));
    QPoint to = from + QPoint(-60, 40);
    RunXdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
                "sleep", "0.2", "mousemove", QString::number(from.x() - 20), QString::number(from.y() + 10),
                "sleep", "0.1", "mousemove", QString::number(to.x()), QString::number(to.y()), "sleep", "0.2",
                "mouseup", "1"});
    if (c.moves) {
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return Outer(window()).topLeft() == before + QPoint(-60, 40); }, kWaitMs))
          << "now at " << Outer(window()).x() << "," << Outer(window()).y();
    } else {
      // The window moves itself while the button is down, so once the
      // release has arrived any move would have happened.
      ASSERT_TRUE(QTest::qWaitFor([&] { return counter.releases > releasesBefore; }, kWaitMs));
      EXPECT_EQ(Outer(window()).topLeft(), before);
    }
    // Dragging never resizes it.
    EXPECT_EQ(Outer(window()).size(), QSize(652, 485));
  }
}

TEST_F(MainWindowTest, ScreenReaderSeesStatusCellsButtonAndEditBox) {
  FillRows(1);
  window().SetCellText(0, 0, Gbk("春日樱花"));
  window().SetStatusText(0, Gbk("数量:1"));
  window().编辑框1->setText(QStringLiteral("ABP-101"));

  QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->role(), QAccessible::Window);
  EXPECT_TRUE(frame->text(QAccessible::Name).startsWith(QStringLiteral("Zarvo种子搜索器")));

  QAccessibleInterface* panel =
      QAccessible::queryAccessibleInterface(window().findChild<QLabel*>(QStringLiteral("状态条1.0")));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->text(QAccessible::Name), QStringLiteral("数量:1"));

  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(window().按钮1);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("搜索"));

  QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(window().编辑框1);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(QAccessible::Value), QStringLiteral("ABP-101"));

  QAccessibleInterface* label = QAccessible::queryAccessibleInterface(window().标签1);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(QAccessible::Name), QStringLiteral("请输入番号："));

  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window().超级列表框1);
  ASSERT_NE(list, nullptr);
  QAccessibleTableInterface* table = list->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->columnCount(), 3);
  QAccessibleInterface* cell = table->cellAt(0, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("春日樱花"));
  QAccessibleInterface* link = table->cellAt(0, 2);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text(QAccessible::Name), QStringLiteral("link0"));
}

// The Menu key and Shift+F10, pressed on the real keyboard of the display,
// show the menu at the selected row, or at the list's corner with none.
TEST_F(MainWindowTest, MenuKeysShowTheMenuAtTheSelectedRow) {
  FillRows(40);  // more than fit: the selected row is scrolled into view
  QTableView* list = window().超级列表框1;
  const struct {
    const char* keys;
    int row;  // -1: none selected
  } cases[] = {{"Menu", 1}, {"shift+F10", 35}, {"Menu", -1}, {"shift+F10", -1}};
  MenuDriver closer(window().菜单);
  int shown = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.keys << " on row " << c.row);
    if (c.row < 0) {
      list->clearSelection();
    } else {
      list->selectRow(c.row);
    }
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, kWaitMs));
    RunXdotool({"key", "--clearmodifiers", c.keys});
    ASSERT_TRUE(QTest::qWaitFor([&] { return closer.shown() == shown + 1; }, kWaitMs));
    ++shown;
    QPoint expected = list->mapToGlobal(QPoint(0, 0));
    if (c.row >= 0) {
      QRect row = list->visualRect(list->model()->index(c.row, 0));
      EXPECT_TRUE(list->viewport()->rect().contains(row.center())) << "row not scrolled into view";
      expected = list->viewport()->mapToGlobal(QPoint(row.left(), row.bottom() + 1));
    }
    EXPECT_EQ(closer.shownAt(), expected);
    EXPECT_EQ(window().SelectedRow(), c.row);
  }
}

// An item chosen from a menu opened by the keyboard runs as after a mouse
// pop-up: "播放" shows the page "播放" with the row's hash.
TEST_F(MainWindowTest, ItemChosenFromTheKeyboardMenuRuns) {
  FillRows(2);
  window().SetCellText(1, 2, "magnet:?xt=urn:btih:0123456789ABCDEF0123456789ABCDEF01234567");
  window().超级列表框1->selectRow(1);
  window().超级列表框1->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().超级列表框1->hasFocus(); }, kWaitMs));
  MenuDriver driver(window().菜单, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  RunXdotool({"key", "--clearmodifiers", "Menu"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().选择夹1->currentIndex() == 1; }, kWaitMs));
  EXPECT_EQ(driver.shown(), 1);
  EXPECT_EQ(window().超文本浏览框1->url().query(), QStringLiteral("url=0123456789ABCDEF0123456789ABCDEF01234567"));
}

// The progress bar has no frame: a full bar is the highlight colour to its
// very edges, an empty one has none of it, and the done part starts at the
// left edge.
TEST_F(MainWindowTest, ProgressBarHasNoFrame) {
  QProgressBar* bar = window().进度条1;
  const QRgb done = bar->palette().color(QPalette::Highlight).rgb();
  const struct {
    int position;
    int doneColumns;  // columns of the bar in the highlight colour
  } cases[] = {{100, bar->width()}, {0, 0}, {50, bar->width() / 2}, {150, bar->width()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    window().SetProgressPosition(c.position);
    const QImage image = bar->grab().toImage();
    ASSERT_EQ(image.width(), bar->width());
    for (int x = 0; x < image.width(); ++x) {
      for (int y = 0; y < image.height(); ++y) {
        if ((image.pixel(x, y) == done) != (x < c.doneColumns)) {
          FAIL() << "pixel " << x << "," << y << " is " << std::hex << image.pixel(x, y);
        }
      }
    }
  }
}

// The bar on the screen, not just the widget's own rendering, follows the
// position once control is back in the event loop: a repaint that is put
// off must still come.
TEST_F(MainWindowTest, ProgressBarOnScreenFollowsThePosition) {
  QProgressBar* bar = window().进度条1;
  const QRgb done = bar->palette().color(QPalette::Highlight).rgb();
  const QPoint barOnWindow = bar->mapTo(&window(), QPoint(0, 0));
  for (int position : {100, 0, 100}) {
    SCOPED_TRACE(position);
    window().SetProgressPosition(position);
    const bool full = position == 100;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const QImage screen = window()
                                    .screen()
                                    ->grabWindow(window().winId(), barOnWindow.x(), barOnWindow.y(), bar->width(),
                                                 bar->height())
                                    .toImage();
          const int y = screen.height() / 2;
          return !screen.isNull() && (screen.pixel(0, y) == done) == full &&
                 (screen.pixel(screen.width() - 1, y) == done) == full;
        },
        kWaitMs));
  }
}

// Motif function and decoration bits, as window managers read them.
constexpr unsigned long kMotifResize = 1u << 1, kMotifMinimise = 1u << 3, kMotifMaximise = 1u << 4;
constexpr unsigned long kMotifDecorResize = 1u << 2, kMotifDecorMinimise = 1u << 5, kMotifDecorMaximise = 1u << 6;

TEST_F(MainWindowTest, AsksForNoMinimiseInTheMotifHints) {
  const std::string properties = XProperties(window());
  const QRegularExpression hints(QStringLiteral("_MOTIF_WM_HINTS\\(_MOTIF_WM_HINTS\\) = (\\w+), (\\w+), (\\w+)"));
  const QRegularExpressionMatch found = hints.match(QString::fromStdString(properties));
  ASSERT_TRUE(found.hasMatch()) << properties;
  const unsigned long fields = found.captured(1).toULong(nullptr, 16);
  const unsigned long functions = found.captured(2).toULong(nullptr, 16);
  const unsigned long decorations = found.captured(3).toULong(nullptr, 16);
  EXPECT_EQ(fields & 3u, 3u) << "functions and decorations both count";
  EXPECT_EQ(functions & (1u | kMotifResize | kMotifMinimise | kMotifMaximise), 0u);
  EXPECT_EQ(decorations & (1u | kMotifDecorResize | kMotifDecorMinimise | kMotifDecorMaximise), 0u);
}

bool HasState(const QWidget& window, const char* state) {
  return XProperties(window).find(state) != std::string::npos;
}

// openbox draws a minimise button whatever the window asks. Minimised
// there, the window gets a task-bar button meanwhile; activating it, as a
// task bar or window list does, brings it back, without the button again.
TEST_F(MainWindowTest, MinimisedAnywayItCanBeBroughtBack) {
  const QString id = QString::number(window().winId());
  ASSERT_TRUE(HasState(window(), "_NET_WM_STATE_SKIP_TASKBAR"));
  RunXdotool({"windowminimize", id});
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().isMinimized(); }, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !HasState(window(), "_NET_WM_STATE_SKIP_TASKBAR"); }, kWaitMs))
      << XProperties(window());

  RunXdotool({"windowactivate", id});
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window().isMinimized() && window().isActiveWindow(); }, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return HasState(window(), "_NET_WM_STATE_SKIP_TASKBAR"); }, kWaitMs))
      << XProperties(window());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Outer(window()).size() == QSize(652, 485); }, kWaitMs));
}

TEST(MainWindowBrowser, LoadsThePlaybackPageFromTheNetworkEveryTime) {
  // The page says it may be cached for a day; the browser asks again anyway.
  testing::LoopbackServer server({{.bytes =
                                       "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                       "Cache-Control: max-age=86400\r\nContent-Length: 13\r\n\r\n"
                                       "<p>player</p>"}});
  HostSettings saved = Hosts();
  Hosts().playbackHost = Text(server.Address(""));
  MainWindow window;
  Hosts() = saved;
  window.show();
  // The browser may open a connection before it writes its request (or one
  // it never uses), so count complete requests for the page, not connections.
  auto pageRequests = [&] {
    size_t n = 0;
    for (const std::string& r : server.Requests()) {
      if (r.rfind("GET /api.html HTTP/1.1\r\n", 0) == 0 && r.find("\r\n\r\n") != std::string::npos) ++n;
    }
    return n;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return pageRequests() >= 1; }, kWaitMs));
  EXPECT_EQ(window.超文本浏览框1->url().toString(), QString::fromStdString("http://" + server.Address("/api.html")));

  ASSERT_TRUE(QTest::qWaitFor([&] { return window.超文本浏览框1->title() != window.超文本浏览框1->url().toString() ||
                                           !window.超文本浏览框1->page()->isLoading(); }, kWaitMs));
  window.SetBrowserAddress(Text("http://" + server.Address("/api.html")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return pageRequests() >= 2; }, kWaitMs));
  EXPECT_EQ(window.超文本浏览框1->page()->profile()->httpCacheType(), QWebEngineProfile::NoCache);
  EXPECT_TRUE(window.超文本浏览框1->page()->profile()->isOffTheRecord());
}

TEST(MainWindowBrowser, StartsOnlyAfterTheFirstPaintOrWhenNeededSooner) {
  MainWindow shown;
  EXPECT_FALSE(shown.BrowserStarted());
  shown.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.BrowserStarted(); }, kWaitMs));

  MainWindow addressed;
  addressed.SetBrowserAddress("http://127.0.0.1:1/api.html?url=abc");
  ASSERT_TRUE(addressed.BrowserStarted());
  EXPECT_EQ(addressed.超文本浏览框1->url().toString(), QStringLiteral("http://127.0.0.1:1/api.html?url=abc"));
  EXPECT_TRUE(addressed.超文本浏览框1->page()->inherits("zarvo::SilentWebPage"));

  MainWindow paged;
  paged.SetCurrentPage(1);
  EXPECT_TRUE(paged.BrowserStarted());
  EXPECT_TRUE(paged.超文本浏览框1->page()->inherits("zarvo::SilentWebPage"));
}

// A right click on the browser's page reaches the page, and no menu of the
// browser's own comes up (its items would do nothing or leave the window's
// address).
TEST(MainWindowBrowser, ShowsNoMenuOfItsOwn) {
  MainWindow window;
  window.show();
  window.SetCurrentPage(1);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWaitMs));
  QWebEngineView* browser = window.超文本浏览框1;
  QSignalSpy loaded(browser, &QWebEngineView::loadFinished);
  browser->setHtml(QStringLiteral("<html><body style='margin:0;height:100vh' "
                                  "oncontextmenu=\"document.title='asked'\"></body></html>"),
                   QUrl(QStringLiteral("http://127.0.0.1/")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, kWaitMs));
  const QPoint centre = browser->mapToGlobal(browser->rect().center());
  RunXdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
  RunXdotool({"click", "3"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return browser->title() == QStringLiteral("asked"); }, kWaitMs));
  // The page answers a script only after it has sent what the click made
  // it send, a request for a menu included.
  bool answered = false;
  browser->page()->runJavaScript(QStringLiteral("1"), [&](const QVariant&) { answered = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, kWaitMs));
  QTest::qWait(0);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible()) {
      QStringList items;
      for (QAction* action : menu->actions()) items << action->text();
      ADD_FAILURE() << "the browser shows a menu: " << items.join(QStringLiteral(", ")).toStdString();
      menu->close();
    }
  }
}

TEST(MainWindowBrowser, ShowsNoDialogOfItsOwn) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.BrowserStarted(); }, kWaitMs));
  QWebEnginePage* page = window.超文本浏览框1->page();
  ASSERT_TRUE(page->inherits("zarvo::SilentWebPage"));
  page->setHtml(QStringLiteral("<script>alert('a'); confirm('b'); prompt('c', 'd');</script>"),
                QUrl(QStringLiteral("http://127.0.0.1/")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->property("swallowedDialogs").toInt() >= 3; }, kWaitMs));
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == &window || !top->isVisible()) continue;
    ADD_FAILURE() << "a window of its own: " << top->metaObject()->className();
  }
}

// Without the browser's module the window goes on searching and copying,
// and the page "播放" says that playback is not available.
TEST(MainWindowBrowser, WithoutItsModuleSaysPlaybackIsNotAvailable) {
  UseBrowserModuleFile(QStringLiteral("/nonexistent/libzarvo-browser.so"));
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWaitMs));
  const int row = window.AppendRow();
  window.SetCellText(row, 2, "magnet:?xt=urn:btih:0123456789ABCDEF0123456789ABCDEF01234567");
  window.超级列表框1->selectRow(row);
  PlayMagnetLink(window);
  EXPECT_EQ(window.选择夹1->currentIndex(), 1);
  EXPECT_FALSE(window.BrowserStarted());
  EXPECT_EQ(window.超文本浏览框1, nullptr);
  auto* missing = window.findChild<QLabel*>(QStringLiteral("无法播放"));
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->isVisible());
  EXPECT_EQ(missing->text(), QStringLiteral("播放功能不可用：未能载入浏览器组件。"));
  window.SetBrowserAddress("http://127.0.0.1:1/api.html?url=abc");
  window.SetCurrentPage(0);
  CopyMagnetLink(window);
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("magnet:?xt=urn:btih:0123456789ABCDEF0123456789ABCDEF01234567"));
  UseBrowserModuleFile(QStringLiteral(ZARVO_TEST_BROWSER_MODULE_FILE));
}

}  // namespace
}  // namespace zarvo

#include "main_window_test.moc"
