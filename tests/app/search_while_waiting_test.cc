// What the window does with the user's input while a search waits for its
// page, and what many searches and plays in one window cost: the real
// window, a real index server on 127.0.0.1, real X input from xdotool.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/result_actions.h"
#include "tests/app/search_fixture.h"

namespace zarvo::testing {
namespace {

// Records the deepest point of the stack that any event delivery reaches.
class StackWatch : public QObject {
 public:
  StackWatch() { qApp->installEventFilter(this); }
  ~StackWatch() override { qApp->removeEventFilter(this); }

  // Bytes of stack in use below `top` (an address in the caller's frame)
  // at the deepest event seen so far.
  size_t DeepestBelow(const void* top) const {
    return reinterpret_cast<uintptr_t>(top) - std::min(deepest_, reinterpret_cast<uintptr_t>(top));
  }

 protected:
  bool eventFilter(QObject*, QEvent*) override {
    const char here = 0;
    deepest_ = std::min(deepest_, reinterpret_cast<uintptr_t>(&here));
    return false;
  }

 private:
  uintptr_t deepest_ = UINTPTR_MAX;
};

std::string RowsOf(int count, const std::string& name) {
  std::string rows;
  for (int i = 0; i < count; ++i) {
    char hash[41];
    std::snprintf(hash, sizeof hash, "%040d", i);
    rows += Row(name + std::to_string(i), std::to_string(i) + " MB", std::string("magnet:?xt=urn:btih:") + hash);
  }
  return rows;
}

std::string RunCommand(const std::string& command) {
  return std::system(command.c_str()) == 0 ? "" : "failed: " + command;
}

using SearchWhileWaitingTest = SearchWindowTest;

// A storm during a slow answer: 100 key presses into the edit box and 20
// clicks on "搜索" while the first search waits 3 s for its page. Every
// click runs one complete search after the one before (never one inside
// another, which would pile up the stack), each with the whole code typed
// so far; the keys all reach the box; the list ends with the last page.
TEST_F(SearchWhileWaitingTest, StormOfClicksAndKeysRunsEachSearchAfterTheOther) {
  constexpr int kClicks = 20;
  const std::string typed = [] {
    std::string keys;
    for (int i = 0; i < 100; ++i) keys += static_cast<char>('a' + i % 26);
    return keys;
  }();
  const std::string page = HttpReply(ResultPage(RowsOf(3, "row")));
  std::string windowId;
  std::string stormFailure;
  OpenWindow({{.bytes = page,
               .beforeReply =
                   [&] {
                     const auto answerAt = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                     stormFailure += RunCommand("xdotool type --delay 5 " + typed);
                     stormFailure += RunCommand("xdotool mousemove --window " + windowId + " 292 20 click --repeat " +
                                         std::to_string(kClicks) + " --delay 40 1");
                     std::this_thread::sleep_until(answerAt);
                   }},
              {.bytes = page}});
  windowId = std::to_string(window_->winId());
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  window_->编辑框1->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == window_->编辑框1; }));
  window_->编辑框1->setText("ABC");

  const char top = 0;
  StackWatch stack;
  // The first search starts as a screen reader's press would, leaving the
  // focus in the edit box for the keys.
  window_->按钮1->click();
  const size_t oneSearch = stack.DeepestBelow(&top);
  ASSERT_TRUE(WaitUntil([&] {
    return index_->ConnectionCount() == 1 + kClicks && window_->StatusText(1) == Text(Gbk("状态:搜索完成."));
  }, 60000)) << index_->ConnectionCount() << " requests";
  EXPECT_EQ(stormFailure, "");

  const std::vector<std::string> requests = index_->Requests();
  ASSERT_EQ(requests.size(), 1u + kClicks);
  EXPECT_TRUE(requests[0].starts_with("GET /search/ABC/ HTTP/1.1\r\n")) << requests[0];
  for (int i = 1; i <= kClicks; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(requests[i].starts_with("GET /search/ABC" + typed + "/ HTTP/1.1\r\n")) << requests[i];
  }
  EXPECT_EQ(window_->编辑框1->text().toStdString(), "ABC" + typed);
  // The clicks, held and run afterwards, gave the button the focus as the
  // window system's own clicks do.
  EXPECT_EQ(QApplication::focusWidget(), window_->按钮1);
  EXPECT_EQ(window_->RowCount(), 3);
  EXPECT_EQ(window_->StatusText(0), Text(Gbk("数量:3")));
  EXPECT_EQ(window_->ProgressPosition(), 100);
  EXPECT_EQ(window_->TimerPeriod(), 0);
  // Twenty searches one after the other take about the stack of one (here
  // 7 KiB for one, 11 KiB for the storm, the replayed input included);
  // twenty inside one another took 84 KiB.
  EXPECT_LT(stack.DeepestBelow(&top), oneSearch + 32 * 1024)
      << "one search " << oneSearch << " bytes of stack, the storm " << stack.DeepestBelow(&top);
}

// The main process's resident memory, in kB.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// 300 searches (a few rows, none, 5,000 rows in turn) and 30 plays in one
// window: after the first 30 searches and 3 plays have warmed every cache,
// the main process's resident memory grows by less than kGrowthBoundKb.
// Measured: +0.8 to +1.0 MB with the 27 plays, which grow the browser's
// caches (the test's own server included). A leak of 16 kB a search would
// pass the bound.
TEST_F(SearchWhileWaitingTest, SoakOfSearchesAndPlaysKeepsMemoryFlat) {
  constexpr int kSearches = 300;
  constexpr int kPlays = 30;
  constexpr int kWarmUp = 30;
  constexpr long kGrowthBoundKb = 4 * 1024;
  const std::vector<std::string> pages = {HttpReply(ResultPage(RowsOf(3, "few"))), HttpReply(ResultPage("")),
                                          HttpReply(ResultPage(RowsOf(5000, "many")))};
  const std::vector<int> rowsOf = {3, 0, 5000};
  std::vector<ScriptedReply> replies;
  for (int i = 0; i < kSearches; ++i) replies.push_back({.bytes = pages[i % pages.size()]});
  OpenWindow(replies);

  long warm = 0;
  int plays = 0;
  auto play = [&] {
    window_->超级列表框1->selectRow(plays % window_->RowCount());
    const size_t seen = playback_->ConnectionCount();
    PlayMagnetLink(*window_);
    ++plays;
    ASSERT_TRUE(WaitUntil([&] { return playback_->ConnectionCount() > seen; }));
    window_->SetCurrentPage(0);
  };
  for (int i = 0; i < kSearches; ++i) {
    SCOPED_TRACE(i);
    Search("SOAK");
    ASSERT_EQ(window_->RowCount(), rowsOf[i % rowsOf.size()]);
    // One play every ten searches, on the next list that has rows.
    if (plays < (i + 10) / 10 && window_->RowCount() > 0) play();
    if (i + 1 == kWarmUp) warm = ResidentKb();
  }
  ASSERT_EQ(plays, kPlays);
  QCoreApplication::processEvents();
  const long end = ResidentKb();
  RecordProperty("ResidentKbAfterWarmUp", std::to_string(warm));
  RecordProperty("ResidentKbAtEnd", std::to_string(end));
  std::printf("resident: %ld kB after %d searches, %ld kB after %d searches and %d plays (%+ld kB)\n", warm,
              kWarmUp, end, kSearches, plays, end - warm);
  EXPECT_LT(end - warm, kGrowthBoundKb);
}

}  // namespace
}  // namespace zarvo::testing
