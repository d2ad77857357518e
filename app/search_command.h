// The search command: the handler of the button "搜索", which fetches the
// index site's result page for the code in 编辑框1 and fills the result list,
// and the timer's tick handler, which moves the progress bar on.
//
// A search ends in one of three ways, told in status panel 1:
//   "状态:搜索完成."                 rows found; the bar is full
//   "状态:无资源,或者请重新搜索."     the page held no row, never came, or
//                                    did not arrive whole
//   "状态:严重错误"                  the matcher rejected the row pattern
// Panel 0 reads "数量:" and the row count once the list has been cleared,
// and again after it has been filled.
#ifndef ZARVO_APP_SEARCH_COMMAND_H_
#define ZARVO_APP_SEARCH_COMMAND_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>

#include "text/byte_buffer.h"
#include "text/text_value.h"
#include "web/curl_http_client.h"
#include "web/fetch_page.h"

namespace zarvo {

class MainWindow;

// RunSearch()
//
// Resets the progress bar, starts the timer (200 ms), writes "状态:搜索中"
// and lets waiting events run once. Then GETs SearchAddress of the index
// host and the code as typed (FetchSearchPage), turns the page into GBK
// exactly once (see PageText), clears the list and adds one row per match of
// the row pattern, in page order, with the name, the size and the magnet
// link exactly as the page has them. A page that did not arrive whole is no
// page: the search ends as when the fetch failed, with no row and
// "状态:无资源,或者请重新搜索.".
//
// While the page is on its way the window keeps running: it paints, the
// timer moves the bar on, the window manager and the accessibility bus are
// answered. The user's input meanwhile is held back (see HeldInput) and runs
// after the search, in order; so does a search asked for while one runs
// (a click waiting when events run at the start, a screen reader's press):
// one search at a time, each complete, in the order asked. Closing the
// window ends the fetch at once and the search with it, leaving the list as
// it was.
//
// Example: a page with three rows leaves three rows, "数量:3",
// "状态:搜索完成." and a full bar; the timer is stopped.
void RunSearch(MainWindow& window);

// RunSearch() with a row pattern: for tests only
//
// The same search with `rowPattern` in place of the built-in row pattern. A
// pattern that the matcher rejects ends the search in "状态:严重错误". The
// built-in pattern is always accepted, so no page, server or click can lead
// there: this entry point is the only way a test can check that ending.
// RunSearch(window) is this search with the built-in pattern; nothing but
// tests passes another.
void RunSearch(MainWindow& window, const Text& rowPattern);

// AdvanceProgress()
//
// The tick handler: moves the progress bar's stored position on by one and
// lets waiting events run.
//
// Example: position 7 becomes 8; 150 becomes 151 (the bar stays full).
void AdvanceProgress(MainWindow& window);

// SearchAddress()
//
// The address a search fetches: `indexHost`, "/search/", the code as one
// path segment (EscapePathSegment) and "/". Whatever the code holds, the
// request goes to `indexHost` and its target starts with "/search/"; a
// server decodes the code's own bytes after it. A code of letters, digits,
// "-", "_", inner "." and GBK characters is put in byte for byte.
//
// Example:
//   SearchAddress("h:81", "ABC-001") == "h:81/search/ABC-001/"
//   SearchAddress("h:81", "x?u=http://o/p") == "h:81/search/x%3Fu=http:%2F%2Fo%2Fp/"
Text SearchAddress(const Text& indexHost, const Text& code);

// The client settings and bounds a search's fetch runs with: the standard
// ones, unless a test has shortened them before it searches.
struct SearchFetchSettings {
  CurlSettings client;
  size_t bodyLimit = kFetchBodyLimit;
  std::chrono::milliseconds timeLimit = kFetchTimeLimit;
};
SearchFetchSettings& SearchFetch();

// What a search's fetch brings back: the body as FetchPage returns it, the
// raw headers of the answer it came with, and whether it arrived whole.
struct SearchPage {
  ByteBuffer body;
  Text rawHeaders;
  bool whole = false;
};

// FetchSearchPage()
//
// GETs `address` on a fresh client with the settings of SearchFetch(), with
// FetchPage's default header lines and nothing else supplied. Blocks until
// the page is in, failed or cut. `whileWaiting`, when given, becomes the
// client's wait hook (see CurlSettings): it is called while the fetch waits
// and stops it by returning false.
//
// Example: FetchSearchPage(SearchAddress(Hosts().indexHost, code))
SearchPage FetchSearchPage(const Text& address, std::function<bool()> whileWaiting = {});

// PageText()
//
// The page text that RunSearch scrapes, made from the fetched body and the
// raw headers of its answer: the body's bytes up to the first zero byte,
// converted from UTF-8 to GBK when ChoosePageConversion says so, and only
// then. So a page is converted exactly once: one that the fetch already
// converted, or that came in GBK, keeps its names.
//
// Example, for bodies holding these bytes:
//   E4 B8 AD, no charset anywhere                  gives D6 D0
//   D6 D0, no charset anywhere                     gives D6 D0
//   C2 A5 (楼 in GBK, also valid UTF-8), headers with "charset=utf-8"
//                                                  gives C2 A5
//   61 62 00 63                                    gives "ab"
Text PageText(ByteBuffer body, const Text& rawHeaders);

}  // namespace zarvo

#endif  // ZARVO_APP_SEARCH_COMMAND_H_
