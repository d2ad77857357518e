#include "app/search_command.h"

#include <cstdint>
#include <string>
#include <utility>

#include "app/hosts.h"
#include "app/main_window.h"
#include "app/page_conversion.h"
#include "app/result_list_model.h"
#include "text/encoding.h"
#include "text/line_breaks.h"
#include "text/regex_matcher.h"
#include "text/text.h"
#include "web/fetch_page.h"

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


}  // namespace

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
  // The matcher lives from here to the end of the run, on every path.
  RegexMatcher matcher;

  window.SetProgressPosition(kProgressEmpty);
  window.SetTimerPeriod(kTickPeriodMs);
  window.SetStatusText(kStatePanel, Status().searching);
  // The only point where other events run; a click waiting here runs a
  // complete search before this one goes on.
  window.ProcessPendingEvents();

  const Text address = ConcatText(Hosts().indexHost, kSearchPath, window.EditText(), kSearchPathEnd);
  // Only the address goes out; the raw headers come back, so that the page
  // is converted by what the fetch did and what the page declares. The page
  // passes through no hidden text control: a control would lay out
  // megabytes of text that nobody sees, when all the search needs of it is
  // the page with every line break as CR LF, or what the row pattern cannot
  // tell from it (below).
  Text rawHeaders;
  ByteBuffer body = FetchPage(address, std::nullopt, std::nullopt, nullptr, nullptr, nullptr, nullptr, std::nullopt,
                              nullptr, std::nullopt, &rawHeaders);
  Text subject = PageText(std::move(body), rawHeaders);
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
