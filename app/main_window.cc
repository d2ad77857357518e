#include "app/main_window.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "app/browser/browser_module.h"
#include "app/held_input.h"
#include "app/hosts.h"
#include "app/qt_text.h"
#include "app/result_actions.h"
#include "app/result_list_model.h"
#include "app/search_command.h"
#include "app/startup.h"
#include "app/window_icon.h"
#include "app/x11_window.h"
#include "text/encoding.h"

namespace zarvo {
namespace {

// The window's geometry, in one rule. Its outer size is fixed, frame and
// title bar included; the client area is what the frame leaves of it, and
// that differs between window managers, compositors (Qt's own title bar on
// Wayland) and scales. The children follow the client area:
// - the search row keeps its places from the top-left corner;
// - the status bar lies along the bottom kStatusBarHeight pixels across the
//   whole width, the progress bar centred in it over the third panel;
// - the tab control takes everything between: from kTabsTop down to the
//   status bar, from one pixel left of the client area to two pixels short
//   of its right edge;
// - each page's control keeps its margins inside the tab control.
// In a client area of 650 x 455 (a frame of 30 pixels in all, as the
// design's) every place is the design's: tab control -1, 35, 649 x 400,
// list 5, 22, 638 x 375, browser 5, 24, 636 x 371, status bar 0, 435,
// 650 x 20. openbox at scale 1 leaves 650 x 464: the tab control and the
// page controls are 9 pixels taller there, and meet the status bar.
constexpr int kOuterWidth = 652;
constexpr int kOuterHeight = 485;

// Frame a tool window usually gets; the real one replaces it once the window
// manager has framed the window.
constexpr QMargins kFrameGuess(1, 20, 1, 1);

// The users' chat group, shown in the caption.
constexpr int kChatGroupNumber = 528174;

// Right edges of the three status panels, and their texts at start-up.
constexpr int kPanelRightEdges[3] = {100, 280, 640};
const char* const kInitialPanelTexts[3] = {"数量：0", "状态：", "进度："};
constexpr int kStatusBarHeight = 20;

// The progress bar lies over the third panel, right of its text.
constexpr int kProgressLeft = 318;
constexpr int kProgressWidth = 312;
constexpr int kProgressHeight = 10;
constexpr int kProgressShownMax = 100;
constexpr int kProgressStoredMax = 32767;

// The tab control's left edge and top; how far it stops short of the
// client area's right edge.
constexpr int kTabsLeft = -1;
constexpr int kTabsTop = 35;
constexpr int kTabsRightGap = 2;

// Each page's control inside 选择夹1 (relative to the tab control's own
// top-left corner, not to the page): its left and top edge, and its gaps to
// the tab control's right and bottom edges.
constexpr QMargins kListMargins(5, 22, 6, 3);
constexpr QMargins kBrowserMargins(5, 24, 8, 5);

// Where the children go in a client area of size `client`.
struct ClientLayout {
  QRect tabs;       // in the client area
  QRect list;       // in 选择夹1
  QRect browser;    // in 选择夹1
  QRect statusBar;  // in the client area
  QRect progress;   // in the client area
};

ClientLayout LayOut(QSize client) {
  ClientLayout layout;
  layout.statusBar = QRect(0, client.height() - kStatusBarHeight, client.width(), kStatusBarHeight);
  layout.tabs = QRect(QPoint(kTabsLeft, kTabsTop),
                      QPoint(client.width() - 1 - kTabsRightGap, layout.statusBar.top() - 1));
  const QRect inTabs(QPoint(0, 0), layout.tabs.size());
  layout.list = inTabs.marginsRemoved(kListMargins);
  layout.browser = inTabs.marginsRemoved(kBrowserMargins);
  layout.progress = QRect(kProgressLeft, layout.statusBar.top() + (kStatusBarHeight - kProgressHeight) / 2,
                          kProgressWidth, kProgressHeight);
  return layout;
}

// What the page "播放" says when the browser's module cannot be loaded.
constexpr char kNoPlaybackText[] = "播放功能不可用：未能载入浏览器组件。";

constexpr int kColumnWidths[ResultListModel::kColumns] = {100, 80, 450};

// ProcessPendingEvents goes on while events keep arriving, but no longer
// than this, so a page that never stops posting cannot hold it forever.
constexpr int kDispatchBudgetMs = 100;

// Events that can run a handler of the window: input, timer ticks and queued
// calls.
bool IsInputTimerOrQueuedCall(QEvent::Type type) {
  return IsUserInput(type) || type == QEvent::Timer || type == QEvent::MetaCall;
}

// The keys that ask for a context menu from the keyboard.
bool IsMenuKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
         (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

// A smooth progress bar with no frame: the done part in the highlight
// colour, the rest in the window's face colour, edge to edge.
class FramelessProgressBar : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const int range = maximum() - minimum();
    if (range <= 0) return;
    const int done = static_cast<int>(static_cast<long long>(width()) * (value() - minimum()) / range);
    painter.fillRect(QRect(0, 0, done, height()), palette().color(QPalette::Highlight));
  }
};

// The window is a window to a screen reader, not a mere pane.
QAccessibleInterface* WindowAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("zarvo::MainWindow") || !object->isWidgetType()) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

// Watches every event of the application for the request to quit. While
// ProcessPendingEvents runs, nothing of the window's runs behind that
// request any more: the main loop ends there, as it would have.
class MainWindow::QuitGate : public QObject {
 public:
  explicit QuitGate(MainWindow* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
  }

  bool quitRequested = false;
  int dispatchDepth = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Quit) {
      quitRequested = true;
      return false;
    }
    return quitRequested && dispatchDepth > 0 && IsInputTimerOrQueuedCall(event->type()) &&
           window_->IsInWindow(watched);
  }

 private:
  MainWindow* window_;
};

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("MainWindow"));
  // The encoding tables are read while the window comes up and the user
  // types, not on the first search.
  PrepareEncodingTables();
  static bool accessibleFactoryInstalled = false;
  if (!accessibleFactoryInstalled) {
    QAccessible::installFactory(WindowAccessible);
    accessibleFactoryInstalled = true;
  }
  setWindowIcon(WindowIcon());
  // A tool window does not end the program when it closes unless told to;
  // this one is the program.
  setAttribute(Qt::WA_QuitOnClose, true);
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);

  CreateSearchRow();
  CreateTabs();
  CreateStatusBar();
  CreateHiddenControls();
  ConnectHandlers();

  // Place the window for the frame it will most likely get; FitOuterSize()
  // corrects this once the window manager has framed it.
  QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
  QRect area = where ? where->geometry() : QRect(0, 0, kOuterWidth, kOuterHeight);
  QPoint outerTopLeft(area.x() + (area.width() - kOuterWidth) / 2,
                      area.y() + (area.height() - kOuterHeight) / 2);
  winId();
  SetOuterGeometry(outerTopLeft, kFrameGuess);
  ShowInTaskbar(*this, false);
  AskForNoMinimise(*this);
  windowHandle()->installEventFilter(this);

  quitGate_ = new QuitGate(this);

  HandleWindowCreated();
}

MainWindow::~MainWindow() {
  if (超文本浏览框1) browserModule_->destroyView(超文本浏览框1);
  超文本浏览框1 = nullptr;
}

void MainWindow::CreateSearchRow() {
  标签1 = new QLabel(QStringLiteral("请输入番号："), this);
  标签1->setObjectName(QStringLiteral("标签1"));
  标签1->setTextFormat(Qt::PlainText);
  标签1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  标签1->setGeometry(16, 8, 80, 32);

  编辑框1 = new QLineEdit(this);
  编辑框1->setObjectName(QStringLiteral("编辑框1"));
  编辑框1->setMaxLength(std::numeric_limits<int>::max());
  编辑框1->setGeometry(96, 9, 136, 23);

  // A screen reader names the edit box by its label.
  标签1->setBuddy(编辑框1);

  按钮1 = new QPushButton(QStringLiteral("搜索"), this);
  按钮1->setObjectName(QStringLiteral("按钮1"));
  按钮1->setAutoDefault(false);
  按钮1->setDefault(false);
  按钮1->setGeometry(248, 8, 88, 24);
}

void MainWindow::CreateTabs() {
  选择夹1 = new QTabWidget(this);
  选择夹1->setObjectName(QStringLiteral("选择夹1"));
  选择夹1->setFocusPolicy(Qt::NoFocus);
  选择夹1->tabBar()->setFocusPolicy(Qt::NoFocus);

  auto* searchPage = new QWidget;
  auto* playPage = new QWidget;
  playPage_ = playPage;
  searchPage->installEventFilter(this);
  playPage->installEventFilter(this);

  rows_ = new ResultListModel(this);
  超级列表框1 = new QTableView(searchPage);
  超级列表框1->setObjectName(QStringLiteral("超级列表框1"));
  超级列表框1->setModel(rows_);
  超级列表框1->setShowGrid(true);
  超级列表框1->setSelectionBehavior(QAbstractItemView::SelectRows);
  超级列表框1->setSelectionMode(QAbstractItemView::SingleSelection);
  超级列表框1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  超级列表框1->setSortingEnabled(false);
  超级列表框1->setWordWrap(false);
  超级列表框1->setTabKeyNavigation(false);
  QHeaderView* header = 超级列表框1->horizontalHeader();
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int column = 0; column < ResultListModel::kColumns; ++column) {
    超级列表框1->setColumnWidth(column, kColumnWidths[column]);
  }
  QHeaderView* rowHeader = 超级列表框1->verticalHeader();
  rowHeader->hide();
  rowHeader->setSectionResizeMode(QHeaderView::Fixed);
  rowHeader->setDefaultSectionSize(超级列表框1->fontMetrics().height() + 4);
  // The selection disappears while the list does not have the focus.
  QPalette listPalette = 超级列表框1->palette();
  listPalette.setColor(QPalette::Inactive, QPalette::Highlight,
                       listPalette.color(QPalette::Inactive, QPalette::Base));
  listPalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                       listPalette.color(QPalette::Inactive, QPalette::Text));
  超级列表框1->setPalette(listPalette);
  超级列表框1->viewport()->installEventFilter(this);
  超级列表框1->installEventFilter(this);

  // The browser comes with StartBrowser().
  initialAddress_ =
      QUrl(ToQString(ConcatText("http://", Hosts().playbackHost, "/api.html")), QUrl::TolerantMode);

  选择夹1->addTab(searchPage, QStringLiteral("搜索"));
  选择夹1->addTab(playPage, QStringLiteral("播放"));
  选择夹1->setCurrentIndex(0);
}

void MainWindow::CreateStatusBar() {
  状态条1 = new QStatusBar(this);
  状态条1->setObjectName(QStringLiteral("状态条1"));
  状态条1->setSizeGripEnabled(false);
  状态条1->setFocusPolicy(Qt::NoFocus);
  int left = 0;
  for (int panel = 0; panel < 3; ++panel) {
    panels_[panel] = new QLabel(QString::fromUtf8(kInitialPanelTexts[panel]), 状态条1);
    panels_[panel]->setObjectName(QStringLiteral("状态条1.%1").arg(panel));
    panels_[panel]->setTextFormat(Qt::PlainText);
    panels_[panel]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_[panel]->setIndent(2);
    panels_[panel]->setGeometry(left, 0, kPanelRightEdges[panel] - left, kStatusBarHeight);
    left = kPanelRightEdges[panel];
  }

  进度条1 = new FramelessProgressBar(this);
  进度条1->setObjectName(QStringLiteral("进度条1"));
  进度条1->setRange(0, kProgressShownMax);
  进度条1->setValue(0);
  进度条1->setTextVisible(false);
  进度条1->setFocusPolicy(Qt::NoFocus);
  PlaceChildren();
}

void MainWindow::CreateHiddenControls() {
  时钟1 = new QTimer(this);
  时钟1->setObjectName(QStringLiteral("时钟1"));

  菜单 = new QMenu(QStringLiteral("菜单"), this);
  菜单->setObjectName(QStringLiteral("菜单"));
  复制项_ = 菜单->addAction(QStringLiteral("复制"));
  下载项_ = 菜单->addAction(QStringLiteral("下载"));
  播放项_ = 菜单->addAction(QStringLiteral("播放"));
}

void MainWindow::ConnectHandlers() {
  connect(按钮1, &QPushButton::clicked, this, [this] { RunSearch(*this); });
  connect(时钟1, &QTimer::timeout, this, [this] { AdvanceProgress(*this); });
  // An item counts as chosen when it is triggered, whether by the mouse, the
  // keyboard or an assistive tool pressing it; the menu then closes, and
  // PopUpMenuAt() runs the item's handler once its caller has returned.
  const struct {
    QAction* item;
    MenuItemHandler handler;
  } items[] = {{复制项_, CopyMagnetLink}, {下载项_, OpenMagnetLink}, {播放项_, PlayMagnetLink}};
  for (const auto& [item, handler] : items) {
    connect(item, &QAction::triggered, 菜单, [this, handler = handler] {
      chosenHandler_ = handler;
      菜单->hide();
    });
  }
}

void MainWindow::HandleWindowCreated() {
  // The version is the project's (ZARVO_VERSION, from CMake).
  SetCaption(ConcatText(Utf8TextToGbk("Zarvo种子搜索器 V" ZARVO_VERSION " 群号:"), IntToText(kChatGroupNumber)));
  SetStatusText(1, Utf8TextToGbk("状态:待搜索"));
}

void MainWindow::SetStatusText(int panel, const Text& text) {
  if (panel < 0 || panel > 2) return;
  panels_[panel]->setText(ToQString(text));
}

Text MainWindow::StatusText(int panel) const {
  if (panel < 0 || panel > 2) return Text();
  return FromQString(panels_[panel]->text());
}

void MainWindow::ProcessPendingEvents() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  ++quitGate_->dispatchDepth;
  QElapsedTimer clock;
  clock.start();
  while (!quitGate_->quitRequested && dispatcher->processEvents(QEventLoop::AllEvents)) {
    if (clock.elapsed() > kDispatchBudgetMs) break;
  }
  --quitGate_->dispatchDepth;
}

bool MainWindow::QuitRequested() const { return quitGate_->quitRequested; }

void MainWindow::ClearRows() { rows_->Clear(); }

int MainWindow::RowCount() const { return rows_->Rows(); }

int MainWindow::AppendRow() { return rows_->AppendRow(); }

void MainWindow::SetCellText(int row, int column, const Text& text) { rows_->SetCell(row, column, text); }

Text MainWindow::CellText(int row, int column) const { return rows_->Cell(row, column); }

int MainWindow::SelectedRow() const {
  const QModelIndexList selected = 超级列表框1->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void MainWindow::ShowPopupMenu() { PopUpMenuAt(QCursor::pos() + QPoint(3, 3)); }

void MainWindow::ShowPopupMenuAtSelection() {
  const int row = SelectedRow();
  QPoint place;  // in the list's own coordinates
  if (row >= 0) {
    const QModelIndex first = rows_->index(row, 0);
    超级列表框1->scrollTo(first);
    const QRect rowRect = 超级列表框1->visualRect(first);
    place = 超级列表框1->viewport()->mapTo(超级列表框1, QPoint(rowRect.left(), rowRect.bottom() + 1));
  }
  PopUpMenuAt(超级列表框1->mapToGlobal(place));
}

void MainWindow::PopUpMenuAt(QPoint topLeft) {
  chosenHandler_ = nullptr;
  菜单->exec(topLeft);
  // The item's handler is an event of its own: it runs once whoever showed
  // the menu has returned to the event loop.
  const MenuItemHandler handler = std::exchange(chosenHandler_, nullptr);
  if (handler) {
    QMetaObject::invokeMethod(this, [this, handler] { handler(*this); }, Qt::QueuedConnection);
  }
}

void MainWindow::SetCaption(const Text& caption) { setWindowTitle(ToQString(caption)); }

Text MainWindow::EditText() const { return FromQString(编辑框1->text()); }

void MainWindow::SetProgressPosition(int position) {
  progressPosition_ = std::clamp(position, 0, kProgressStoredMax);
  // QProgressBar::setValue repaints the bar at once, flushing it to the
  // screen in the middle of a search. With updates off around it the bar
  // is only marked for repaint, and painted with the rest of the window
  // when control is back in the event loop.
  进度条1->setUpdatesEnabled(false);
  进度条1->setValue(std::min(progressPosition_, kProgressShownMax));
  进度条1->setUpdatesEnabled(true);
}

int MainWindow::ProgressPosition() const { return progressPosition_; }

void MainWindow::SetTimerPeriod(int milliseconds) {
  milliseconds = std::max(milliseconds, 0);
  if (milliseconds == timerPeriod_) return;
  时钟1->stop();
  timerPeriod_ = milliseconds;
  if (timerPeriod_ > 0) 时钟1->start(timerPeriod_);
}

int MainWindow::TimerPeriod() const { return timerPeriod_; }

void MainWindow::SetBrowserAddress(const Text& address) {
  QUrl url(ToQString(address), QUrl::TolerantMode);
  if (!BrowserStarted()) {
    StartBrowser(url);
    return;
  }
  if (超文本浏览框1) browserModule_->setAddress(超文本浏览框1, url);
}

bool MainWindow::BrowserStarted() const { return 超文本浏览框1 != nullptr; }

void MainWindow::StartBrowser(const QUrl& address) {
  if (browserStartTried_) return;
  browserStartTried_ = true;
  ChooseBrowserGraphics();
  // The browser engine's libraries come with the module.
  browserModule_ = LoadBrowserModule();
  if (browserModule_) {
    browserWidget_ = browserModule_->createView(playPage_, address, &超文本浏览框1);
    browserWidget_->setObjectName(QStringLiteral("超文本浏览框1"));
    // No menu of the browser's own: its navigation (back, forward, reload)
    // would leave the address that the window alone sets, and saving a page
    // or viewing its source have nowhere to go in a program that writes no
    // files and has no other window. A right click is the page's own.
    browserWidget_->setContextMenuPolicy(Qt::NoContextMenu);
  } else {
    auto* missing = new QLabel(QString::fromUtf8(kNoPlaybackText), playPage_);
    missing->setObjectName(QStringLiteral("无法播放"));
    missing->setAlignment(Qt::AlignCenter);
    missing->setWordWrap(true);
    browserWidget_ = missing;
  }
  PlacePageControl(playPage_);
  browserWidget_->show();
}

void MainWindow::StartBrowserAfterFirstPaint() {
  if (browserScheduled_) return;
  browserScheduled_ = true;
  // Starting the browser engine takes longer than everything else at
  // start-up; it starts once the window has been painted, so the window
  // shows at once and the browser loads its first page meanwhile.
  QTimer::singleShot(0, this, [this] { StartBrowser(initialAddress_); });
}

void MainWindow::SetCurrentPage(int index) {
  // The browser's page never shows without its settings.
  if (index > 0) StartBrowser(initialAddress_);
  选择夹1->setCurrentIndex(std::clamp(index, 0, 选择夹1->count() - 1));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Move:
      if (watched == windowHandle()) {
        FitOuterSize();
        // Qt paints an exposed window before the expose event returns: a
        // call queued here runs after the window's first paint.
        if (event->type() == QEvent::Expose && windowHandle()->isExposed()) StartBrowserAfterFirstPaint();
      }
      return false;
    case QEvent::Resize:
      if (auto* page = qobject_cast<QWidget*>(watched); page && IsTabPage(page)) PlacePageControl(page);
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
      if (超级列表框1 && watched == 超级列表框1->viewport()) HandleListMouse(*static_cast<QMouseEvent*>(event));
      return false;
    case QEvent::KeyPress:
      if (watched == 超级列表框1) return HandleListKey(*static_cast<QKeyEvent*>(event));
      return false;
    default:
      return false;
  }
}

void MainWindow::HandleListMouse(const QMouseEvent& mouse) {
  switch (mouse.type()) {
    case QEvent::MouseButtonPress:
      // A press below the last row leaves no row selected.
      if (!超级列表框1->indexAt(mouse.position().toPoint()).isValid()) 超级列表框1->clearSelection();
      break;
    case QEvent::MouseButtonDblClick:
      if (mouse.button() == Qt::LeftButton) ShowResultMenu(*this);
      break;
    case QEvent::MouseButtonRelease:
      if (mouse.button() == Qt::RightButton) ShowResultMenu(*this);
      break;
    default:
      break;
  }
}

bool MainWindow::HandleListKey(const QKeyEvent& key) {
  if (!IsMenuKey(key)) return false;
  ShowResultMenuFromKeyboard(*this);
  return true;
}

bool MainWindow::IsTabPage(const QWidget* widget) const {
  return 选择夹1 && 选择夹1->indexOf(const_cast<QWidget*>(widget)) >= 0;
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A window manager that minimises the window anyway (some draw the button
  // whatever the window asks) gets a task-bar button back for it meanwhile,
  // so that the user can bring it back.
  if (event->type() == QEvent::WindowStateChange) ShowInTaskbar(*this, isMinimized());
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  // Presses that the label, the progress bar or the bare background do not
  // take arrive here; they move the window as the title bar would.
  QWidget* under = childAt(event->position().toPoint());
  bool movable = under == nullptr || under == 标签1 || under == 进度条1;
  if (event->button() != Qt::LeftButton || !movable) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  // No window manager move: follow the mouse ourselves.
  dragging_ = true;
  dragOffset_ = event->globalPosition().toPoint() - pos();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  move(event->globalPosition().toPoint() - dragOffset_);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceChildren();
}

void MainWindow::FitOuterSize() {
  if (!windowHandle() || !windowHandle()->isExposed()) return;
  QMargins frame = windowHandle()->frameMargins();
  if (frame == frameForSize_) return;
  QPoint outerTopLeft = geometry().topLeft() - QPoint(frameForSize_.left(), frameForSize_.top());
  SetOuterGeometry(outerTopLeft, frame);
}

void MainWindow::SetOuterGeometry(QPoint outerTopLeft, QMargins frame) {
  frameForSize_ = frame;
  QSize client(kOuterWidth - frame.left() - frame.right(), kOuterHeight - frame.top() - frame.bottom());
  setFixedSize(client);
  setGeometry(QRect(outerTopLeft + QPoint(frame.left(), frame.top()), client));
}

void MainWindow::PlaceChildren() {
  if (!状态条1) return;
  const ClientLayout layout = LayOut(size());
  选择夹1->setGeometry(layout.tabs);
  状态条1->setGeometry(layout.statusBar);
  进度条1->setGeometry(layout.progress);
  进度条1->raise();
  for (int page = 0; page < 选择夹1->count(); ++page) PlacePageControl(选择夹1->widget(page));
}

void MainWindow::PlacePageControl(QWidget* page) {
  const ClientLayout layout = LayOut(size());
  QPoint pageOrigin = page->mapTo(选择夹1, QPoint(0, 0));
  if (超级列表框1 && 超级列表框1->parentWidget() == page) {
    超级列表框1->setGeometry(layout.list.translated(-pageOrigin));
  } else if (browserWidget_ && browserWidget_->parentWidget() == page) {
    browserWidget_->setGeometry(layout.browser.translated(-pageOrigin));
  }
}

bool MainWindow::IsInWindow(QObject* object) const {
  for (; object; object = object->parent()) {
    if (object == this) return true;
  }
  return false;
}

}  // namespace zarvo
