#include "app/search_command.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "app/held_input.h"
#include "app/hosts.h"
#include "app/main_window.h"
#include "app/page_conversion.h"
#include "app/result_list_model.h"
#include "text/encoding.h"
#include "text/line_breaks.h"
#include "text/regex_matcher.h"
#include "text/text.h"
#include "web/curl_http_client.h"
#include "web/fetch_page.h"
#include "web/request_escape.h"

namespace zarvo {
namespace {

// One result row of the index site's page, all on one line. Group 1 is the
// name cell, group 2 the size cell up to the next tag, group 3 the rest of
// the row up to the detail link (unused), group 4 the magnet link's href.
constexpr char kRowPattern[] =
    R"row(<tr><td class="name">(.*?)</td><td class="size">(.*?)<(.*?)Detail</a><a href="(.*?)" title=)row";
static_assert(sizeof(kRowPattern) - 1 == 91);

constexpr int kNameGroup = 1;
constexpr int kSizeGroup = 2;
constexpr int kLinkGroup = 4;

constexpr int kCountPanel = 0;
constexpr int kStatePanel = 1;

constexpr char kSearchPath[] = "/search/";
constexpr char kSearchPathEnd[] = "/";

constexpr int kTickPeriodMs = 200;
constexpr int kTimerStopped = 0;
constexpr int kProgressEmpty = 0;
constexpr int kProgressFull = 100;

// The status texts, written once here in UTF-8 and turned into GBK once.
struct StatusTexts {
  Text searching = Utf8TextToGbk("状态:搜索中");
  Text done = Utf8TextToGbk("状态:搜索完成.");
  Text nothingFound = Utf8TextToGbk("状态:无资源,或者请重新搜索.");
  Text matcherFailed = Utf8TextToGbk("状态:严重错误");
  Text countLabel = Utf8TextToGbk("数量:");
};

const StatusTexts& Status() {
  static const StatusTexts texts;
  return texts;
}

void ShowRowCount(MainWindow& window) {
  window.SetStatusText(kCountPanel, ConcatText(Status().countLabel, IntToText(window.RowCount())));
}

// The two endings without rows: the bar emptied, the timer stopped.
void EndWithout(MainWindow& window, const Text& status) {
  window.SetStatusText(kStatePanel, status);
  window.SetProgressPosition(kProgressEmpty);
  window.SetTimerPeriod(kTimerStopped);
}

// The search that is running, if any: a click on "搜索" (or a screen
// reader's press) that comes while it runs is kept and runs after it.
HeldInput* runningSearch = nullptr;

// The one thread the searches fetch on, started by the first search and
// ended with the process. One thread rather than one a search: glibc gives a
// new thread a malloc arena of its own, and the pages a search's page left
// freed in the arenas of short-lived threads added up to several megabytes
// of resident memory over a few hundred searches.
class FetchThread {
 public:
  FetchThread() = default;
  FetchThread(const FetchThread&) = delete;
  FetchThread& operator=(const FetchThread&) = delete;
  ~FetchThread() { End(); }

  // Runs `job` on the thread, starting the thread when none runs.
  // REQUIRES: no job of an earlier Start() is still running (Finish() has
  // returned).
  void Start(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = std::move(job);
      ending_ = false;
    }
    changed_.notify_all();
    if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
  }

  // Returns once the job of the last Start() has returned.
  void Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !job_; });
  }

  // Ends the thread once its job, if any, has returned.
  void End() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return ending_ || job_; });
      if (!job_) return;
      lock.unlock();
      job_();
      lock.lock();
      job_ = nullptr;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;  // the job to run or running; empty when idle
  bool ending_ = false;
  std::thread thread_;
};

// The fetch thread of the process. It ends with the application object,
// before the program's exit handlers run: libraries that keep state per
// thread (the TLS library behind libcurl, whose exit handler is set up on
// that thread) free it when the thread ends, which they no longer can once
// their own exit handlers have torn them down.
FetchThread& TheFetchThread() {
  static FetchThread thread;
  static const bool endsWithTheApplication = [] {
    qAddPostRoutine([] { TheFetchThread().End(); });
    return true;
  }();
  (void)endsWithTheApplication;
  return thread;
}

// Fetches `address` on the fetch thread and runs the window's events
// meanwhile, with the user's input held back: the window paints, its timer
// ticks, the window manager and the accessibility bus are answered, and
// closing the window ends the fetch at once (the client's wait hook stops it
// within kWaitCallPeriod). Returns the page once the fetch has returned.
SearchPage FetchWhileWindowRuns(MainWindow& window, HeldInput& held, const Text& address) {
  FetchThread& fetchThread = TheFetchThread();
  std::atomic<bool> stop = false;
  SearchPage page;
  QEventLoop wait;
  held.SetHolding(true);
  fetchThread.Start([&] {
    page = FetchSearchPage(address, [&stop] { return !stop.load(); });
    // Posted, so it takes effect once the loop runs; dropped with the loop
    // if that has already ended, which Finish() below waits for first.
    QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // Ends when the fetch has, or at once when the program is asked to quit.
  if (!window.QuitRequested()) wait.exec();
  stop = true;
  fetchThread.Finish();
  held.SetHolding(false);
  return page;
}

}  // namespace

Text SearchAddress(const Text& indexHost, const Text& code) {
  return ConcatText(indexHost, kSearchPath, EscapePathSegment(code), kSearchPathEnd);
}

SearchFetchSettings& SearchFetch() {
  static SearchFetchSettings settings;
  return settings;
}

SearchPage FetchSearchPage(const Text& address, std::function<bool()> whileWaiting) {
  const SearchFetchSettings& settings = SearchFetch();
  CurlSettings clientSettings = settings.client;
  if (whileWaiting) clientSettings.whileWaiting = std::move(whileWaiting);
  CurlHttpClient client(clientSettings);
  const FetchSetup setup{.client = client, .bodyLimit = settings.bodyLimit, .timeLimit = settings.timeLimit};
  SearchPage page;
  page.body = FetchPage(setup, address, {.rawHeaders = &page.rawHeaders, .whole = &page.whole});
  return page;
}

Text PageText(ByteBuffer body, const Text& rawHeaders) {
  const PageConversion conversion = ChoosePageConversion(body, rawHeaders);
  // The body's bytes up to its first zero byte, as BytesToText gives them,
  // without copying a page of several megabytes.
  Text page(body.Release());
  if (conversion == PageConversion::kConvertFromUtf8) page = Utf8TextToGbk(std::move(page));
  return page;
}

void RunSearch(MainWindow& window) { RunSearch(window, kRowPattern); }

void RunSearch(MainWindow& window, const Text& rowPattern) {
  if (runningSearch != nullptr) {
    runningSearch->Defer([window = QPointer<MainWindow>(&window), rowPattern] {
      if (window != nullptr) RunSearch(*window, rowPattern);
    });
    return;
  }
  // Input that comes during the search waits here and runs after it.
  HeldInput held;
  runningSearch = &held;
  struct Ended {
    ~Ended() { runningSearch = nullptr; }
  } ended;

  // The matcher lives from here to the end of the run, on every path.
  RegexMatcher matcher;

  window.SetProgressPosition(kProgressEmpty);
  window.SetTimerPeriod(kTickPeriodMs);
  window.SetStatusText(kStatePanel, Status().searching);
  // Waiting events run here, so the window shows the new state; a click
  // among them runs its search once this one has ended.
  window.ProcessPendingEvents();

  // The raw headers come back with the body, so that the page is converted
  // by what the fetch did and what the page declares. A cut page is
  // dropped: a list of its first rows would pass for a finished search.
  // The page passes through no hidden text control: a control would lay out
  // megabytes of text that nobody sees, when all the search needs of it is
  // the page with every line break as CR LF, or what the row pattern cannot
  // tell from it (below).
  SearchPage page = FetchWhileWindowRuns(window, held, SearchAddress(Hosts().indexHost, window.EditText()));
  if (window.QuitRequested()) {
    // The window has closed: nothing is left to show the page in.
    held.Discard();
    window.SetTimerPeriod(kTimerStopped);
    return;
  }
  if (!page.whole) page.body = ByteBuffer();
  Text subject = PageText(std::move(page.body), page.rawHeaders);
  // The built-in row pattern cannot tell LF from CR LF: its literal pieces
  // hold neither byte and none of its groups reaches past the end of a
  // line, so a CR written before an LF changes none of its matches or group
  // texts, and a page whose breaks are LF or CR LF is matched as it came. A
  // lone CR does change them (it ends a row as a line feed does), so a page
  // holding one, or any other pattern, gets every break as CR LF.
  if (rowPattern.view() != kRowPattern || HasLoneCr(subject.view())) {
    subject = WithCrLfLineBreaks(std::move(subject));
  }

  window.ClearRows();
  ShowRowCount(window);

  const bool ok = matcher.Create(rowPattern, std::move(subject), /*caseSensitive=*/false,
                                 /*multiline=*/true, /*global=*/true, /*quotePlaceholder=*/true);
  if (!ok) {
    EndWithout(window, Status().matcherFailed);
    return;
  }
  const int32_t count = matcher.MatchCount();
  if (count == 0) {
    EndWithout(window, Status().nothingFound);
    return;
  }
  for (int32_t i = 1; i <= count; ++i) {
    const int row = window.AppendRow();
    window.SetCellText(row, kNameColumn, matcher.SubmatchText(i, kNameGroup));
    window.SetCellText(row, kSizeColumn, matcher.SubmatchText(i, kSizeGroup));
    window.SetCellText(row, kLinkColumn, matcher.SubmatchText(i, kLinkGroup));
  }
  ShowRowCount(window);
  window.SetProgressPosition(kProgressFull);
  window.SetTimerPeriod(kTimerStopped);
  window.SetStatusText(kStatePanel, Status().done);
}

void AdvanceProgress(MainWindow& window) {
  window.SetProgressPosition(window.ProgressPosition() + 1);
  window.ProcessPendingEvents();
}

}  // namespace zarvo
