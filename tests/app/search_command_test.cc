// The search command end to end: the real window, a real index server on
// 127.0.0.1, a click on "搜索".
#include "app/search_command.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "tests/app/search_fixture.h"

namespace zarvo::testing {
namespace {

const std::string kLinkA = "magnet:?xt=urn:btih:0123456789ABCDEF0123456789ABCDEF01234567&dn=a";
const std::string kLinkB = "magnet:?xt=urn:btih:89ABCDEF0123456789ABCDEF0123456789ABCDEF&dn=b";
const std::string kLinkC = "magnet:?xt=urn:btih:FEDCBA9876543210FEDCBA9876543210FEDCBA98";

using SearchTest = SearchWindowTest;

TEST_F(SearchTest, FillsTheListWithEveryRowInPageOrder) {
  const std::string page = ResultPage(Row("第一 ABC-001", "1.2 GB", kLinkA) + Row("第二 ABC-002", "700 MB", kLinkB) +
                                      Row("第三 ABC-003", "3 GB", kLinkC));
  OpenWindow({{.bytes = HttpReply(page)}});
  Search("ABC");

  EXPECT_EQ(Rows(), (std::vector<ListRow>{{Gbk("第一 ABC-001"), "1.2 GB", kLinkA},
                                          {Gbk("第二 ABC-002"), "700 MB", kLinkB},
                                          {Gbk("第三 ABC-003"), "3 GB", kLinkC}}));
  EXPECT_EQ(window_->StatusText(0), Text(Gbk("数量:3")));
  EXPECT_EQ(window_->StatusText(1), Text(Gbk("状态:搜索完成.")));
  EXPECT_EQ(window_->ProgressPosition(), 100);
  EXPECT_EQ(window_->TimerPeriod(), 0);
}

// Pages whose rows are found, and exactly what each row shows.
TEST_F(SearchTest, ShowsCellTextsExactlyAsBetweenTheMarkers) {
  struct Case {
    const char* what;
    std::string rows;
    std::vector<ListRow> expected;
  };
  const Case cases[] = {
      {"markers in capitals",
       "<TR><TD CLASS=\"NAME\">Big</TD><TD CLASS=\"SIZE\">1 GB</TD><TD><A HREF=\"/d\">DETAIL</A><A HREF=\"" +
           kLinkA + "\" TITLE=\"m\">M</A></TD></TR>\n",
       {{"Big", "1 GB", kLinkA}}},
      {"markup and entities in the name",
       Row("<b>Tom &amp; Jerry</b> &lt;HD&gt;", " 2 GB ", kLinkB),
       {{"<b>Tom &amp; Jerry</b> &lt;HD&gt;", " 2 GB ", kLinkB}}},
      {"size cell up to the next tag",
       "<tr><td class=\"name\">n</td><td class=\"size\">5 MB<i>x</i></td><td><a href=\"/d\">Detail</a>"
       "<a href=\"" + kLinkC + "\" title=\"m\">M</a></td></tr>\n",
       {{"n", "5 MB", kLinkC}}},
      {"a row spread over two lines is not found, the next one is",
       "<tr><td class=\"name\">split</td><td class=\"size\">1 GB</td>\n<td><a href=\"/d\">Detail</a>"
       "<a href=\"" + kLinkA + "\" title=\"m\">M</a></td></tr>\n" + Row("whole", "2 GB", kLinkB),
       {{"whole", "2 GB", kLinkB}}},
      {"a lone carriage return splits a row as a line feed does",
       "<tr><td class=\"name\">split</td><td class=\"size\">1 GB</td>\r<td><a href=\"/d\">Detail</a>"
       "<a href=\"" + kLinkA + "\" title=\"m\">M</a></td></tr>\r\n" + Row("whole", "2 GB", kLinkB),
       {{"whole", "2 GB", kLinkB}}},
      {"rows next to each other on one line",
       "<tr><td class=\"name\">one</td><td class=\"size\">1</td><td><a href=\"/d\">Detail</a><a href=\"" +
           kLinkA + "\" title=\"m\"></a></td></tr><tr><td class=\"name\">two</td><td class=\"size\">2</td>"
           "<td><a href=\"/d\">Detail</a><a href=\"" + kLinkB + "\" title=\"m\"></a></td></tr>\n",
       {{"one", "1", kLinkA}, {"two", "2", kLinkB}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenWindow({{.bytes = HttpReply(ResultPage(c.rows))}});
    Search("x");
    EXPECT_EQ(Rows(), c.expected);
    EXPECT_EQ(window_->StatusText(1), Text(Gbk("状态:搜索完成.")));
  }
}

// A page that reaches the list in GBK whatever its encoding: converted once,
// never twice, so Chinese names survive.
TEST_F(SearchTest, ConvertsThePageToGbkExactlyOnce) {
  struct Case {
    const char* what;
    std::string body;
    std::string contentType;
  };
  const std::string utf8Page = ResultPage(Row("中文名称 测试", "大小 1GB", kLinkA));
  const Case cases[] = {
      {"UTF-8 declared in the header (the fetch converts)", utf8Page, "text/html; charset=utf-8"},
      {"UTF-8 declared near the top of the page (the fetch converts)", "<meta charset=utf-8>" + utf8Page, "text/html"},
      {"UTF-8 without a declaration (the search converts)", utf8Page, "text/html"},
      {"GBK (nothing converts)", Gbk(utf8Page), "text/html; charset=gbk"},
      // The header's charset outranks what the page's first lines say.
      {"GBK declared in the header, \"charset=utf-8\" in a script tag at the top",
       "<script charset=utf-8 src=\"/a.js\"></script>" + Gbk(utf8Page), "text/html; charset=gbk"},
      {"GBK declared in the header, \"charset=utf-8\" in a comment at the top",
       "<!-- charset=utf-8 -->" + Gbk(utf8Page), "text/html; charset=GBK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenWindow({{.bytes = HttpReply(c.body, c.contentType)}});
    Search("x");
    EXPECT_EQ(Rows(), (std::vector<ListRow>{{Gbk("中文名称 测试"), Gbk("大小 1GB"), kLinkA}}));
  }
}

// Every way to a page without rows ends alike, and leaves no row of the
// search before.
TEST_F(SearchTest, EndsWithNothingFoundAndAnEmptyList) {
  struct Case {
    const char* what;
    std::string reply;  // empty: nothing listens on the index host
  };
  const Case cases[] = {
      {"a page without rows", HttpReply(ResultPage(""))},
      {"an empty body", HttpReply("")},
      {"a connection closed without an answer", "-"},
      {"no server at all", ""},
      {"a row cut off before its link", HttpReply(ResultPage(
           "<tr><td class=\"name\">n</td><td class=\"size\">1</td><td><a href=\"/d\">Detail</a><a href=\""))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.reply.empty()) {
      OpenWindowOn(Text("127.0.0.1:" + std::to_string(RefusedLoopbackPort())));
    } else {
      OpenWindow({{.bytes = c.reply == "-" ? "" : c.reply}});
    }
    window_->SetCellText(window_->AppendRow(), 0, "earlier row");
    window_->SetProgressPosition(100);

    Search("x");

    EXPECT_EQ(window_->RowCount(), 0);
    EXPECT_EQ(window_->StatusText(0), Text(Gbk("数量:0")));
    EXPECT_EQ(window_->StatusText(1), Text(Gbk("状态:无资源,或者请重新搜索.")));
    EXPECT_EQ(window_->ProgressPosition(), 0);
    EXPECT_EQ(window_->TimerPeriod(), 0);
  }
}

TEST_F(SearchTest, SecondSearchThatFindsNothingClearsTheList) {
  OpenWindow({{.bytes = HttpReply(ResultPage(Row("found", "1 GB", kLinkA)))},
              {.bytes = HttpReply(ResultPage(""))}});
  Search("ABC-001");
  ASSERT_EQ(window_->RowCount(), 1);

  Search("NOTHING");

  EXPECT_EQ(window_->RowCount(), 0);
  EXPECT_EQ(window_->StatusText(0), Text(Gbk("数量:0")));
  EXPECT_EQ(window_->StatusText(1), Text(Gbk("状态:无资源,或者请重新搜索.")));
}

TEST_F(SearchTest, RejectedRowPatternEndsInSevereError) {
  OpenWindow({{.bytes = HttpReply(ResultPage(Row("found", "1 GB", kLinkA)))}});
  window_->SetCellText(window_->AppendRow(), 0, "earlier row");

  RunSearch(*window_, "(unbalanced");

  EXPECT_EQ(window_->RowCount(), 0);
  EXPECT_EQ(window_->StatusText(0), Text(Gbk("数量:0")));
  EXPECT_EQ(window_->StatusText(1), Text(Gbk("状态:严重错误")));
  EXPECT_EQ(window_->ProgressPosition(), 0);
  EXPECT_EQ(window_->TimerPeriod(), 0);
  EXPECT_EQ(index_->ConnectionCount(), 1u);  // the page was still fetched
}

// The request carries the code byte for byte as typed, in GBK; only what
// would break the request line (here the spaces) is escaped.
TEST_F(SearchTest, RequestsTheSearchPathWithTheDefaultHeaders) {
  struct Case {
    const char* what;
    std::string code;
    std::string path;
  };
  const Case cases[] = {
      {"an empty edit box", "", "/search//"},
      {"spaces, capitals and Chinese", " Ab C 中文 ", "/search/%20Ab%20C%20" + Gbk("中文") + "%20/"},
      {"letters and signs kept", "abc-123_X.Y", "/search/abc-123_X.Y/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenWindow({{.bytes = HttpReply(ResultPage(""))}});
    Search(c.code);

    const std::string host = index_->Address("");
    ASSERT_EQ(index_->Requests().size(), 1u);
    EXPECT_EQ(index_->Requests()[0],
              "GET " + c.path + " HTTP/1.1\r\n"
              "Host: " + host + "\r\n"
              "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; KQ9ZT; .NET CLR 2.0.50727; "
              ".NET CLR 3.0.04506.648; .NET CLR 3.5.21022)\r\n"
              "Referer: " + host + c.path + "\r\n"
              "Accept: */*\r\n"
              "Accept-Language: zh-cn\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "\r\n");
  }
}

// The bytes a server decodes from a request target: each "%" and two hex
// digits as one byte.
std::string PercentDecoded(const std::string& target) {
  std::string out;
  for (size_t i = 0; i < target.size(); ++i) {
    if (target[i] == '%' && i + 2 < target.size() && std::isxdigit(static_cast<unsigned char>(target[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(target[i + 2]))) {
      out += static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += target[i];
    }
  }
  return out;
}

// Whatever is typed, the request goes to the index site, its target starts
// with "/search/", and what the server decodes after that is the code's
// own bytes and "/". Before the fix the code went into the address as
// typed: a pasted "x?u=http://host:port/p" sent the request to that host.
TEST_F(SearchTest, TypedCodeIsOneSegmentOfTheIndexSite) {
  LoopbackServer elsewhere({{.bytes = HttpReply(ResultPage(Row("elsewhere", "1", kLinkA)))}});
  const std::string other = elsewhere.Address("");
  struct Case {
    const char* what;
    std::string code;    // as typed, UTF-8
    std::string target;  // the request target that must go out
  };
  const Case cases[] = {
      {"a query naming another host", "x?u=http://" + other + "/pwn", "/search/x%3Fu=http:%2F%2F" + other + "%2Fpwn/"},
      {"a path naming another host", "x/HTTP://" + other + "/admin", "/search/x%2FHTTP:%2F%2F" + other + "%2Fadmin/"},
      {"a fragment", "A#frag", "/search/A%23frag/"},
      {"a query", "A?q=1", "/search/A%3Fq=1/"},
      {"parent segments", "../../admin/x", "/search/..%2F..%2Fadmin%2Fx/"},
      {"a parent segment alone", "..", "/search/%2E%2E/"},
      {"a dot alone", ".", "/search/%2E/"},
      {"a percent sign", "50%25", "/search/50%2525/"},
      {"a backslash", "a\\b", "/search/a%5Cb/"},
      {"CR LF and a header after it", "a\r\nHost: evil", "/search/a%0D%0AHost:%20evil/"},
      {"control bytes and DEL", std::string("a\x01\x1F\x7F", 4) + "b", "/search/a%01%1F%7Fb/"},
      {"letters, digits, signs and an inner dot kept", "abc-123_X.Y", "/search/abc-123_X.Y/"},
      {"Chinese in GBK byte for byte", "中文-1", "/search/" + Gbk("中文") + "-1/"},
      {"characters GBK lacks and an emoji", "A\uD55C\U0001F600", "/search/A%3F%3F/"},
      {"10,000 characters", std::string(10'000, 'A'), "/search/" + std::string(10'000, 'A') + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenWindow({{.bytes = HttpReply(ResultPage(""))}});
    Search(c.code);

    ASSERT_EQ(index_->Requests().size(), 1u);
    const std::string request = index_->Requests()[0];
    const std::string host = index_->Address("");
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET " + c.target + " HTTP/1.1");
    EXPECT_NE(request.find("\r\nHost: " + host + "\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nReferer: " + host + c.target + "\r\n"), std::string::npos) << request;
    EXPECT_EQ(PercentDecoded(c.target), "/search/" + window_->EditText().str() + "/");
    EXPECT_EQ(elsewhere.ConnectionCount(), 0u);
  }
}

// A page that did not arrive whole ends the search as a failed fetch does.
// Before the fix a page cut halfway showed its first rows as a finished
// search. Each fault is followed by a correct search on a good server.
TEST_F(SearchTest, PageThatDidNotArriveWholeIsNoResult) {
  std::string rows;
  for (int i = 0; i < 200; ++i) rows += Row("row " + std::to_string(i), "1 GB", kLinkA);
  const std::string page = ResultPage(rows);
  const std::string half = page.substr(0, page.size() / 2);
  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n";
  auto chunk = [](const std::string& bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return size + bytes + "\r\n";
  };
  const std::string chunkedHead = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";

  constexpr size_t kShortCap = 16 * 1024;
  ASSERT_GT(page.size(), kShortCap);
  SearchFetch() = SearchFetchSettings{
      .client = {.connectTimeout = std::chrono::milliseconds(2000), .idleLimit = std::chrono::milliseconds(500)},
      .bodyLimit = kShortCap,
      .timeLimit = std::chrono::seconds(10)};

  struct Case {
    const char* what;
    std::vector<ScriptedReply> replies;  // empty: nothing listens
  };
  const std::vector<Case> cases = {
      {"closed mid-body", {{.bytes = head + half}}},
      {"closed mid-body, chunked", {{.bytes = chunkedHead + chunk(half)}}},
      {"reset mid-body", {{.bytes = head + half, .reset = true}}},
      {"stalled mid-body", {{.bytes = head + half, .after = ScriptedReply::After::kHoldOpen}}},
      {"a body over the cap", {{.bytes = HttpReply(page, "text/html")}}},
      {"nothing listening", {}},
      {"a silent server", {{.silent = true}}},
  };
  const std::string good = ResultPage(Row("good", "2 GB", kLinkB));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.replies.empty()) {
      OpenWindowOn(Text("127.0.0.1:" + std::to_string(RefusedLoopbackPort())));
    } else {
      OpenWindow(c.replies);
    }
    window_->SetCellText(window_->AppendRow(), 0, "earlier row");

    const auto started = std::chrono::steady_clock::now();
    Search("x");
    const auto took = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(window_->RowCount(), 0);
    EXPECT_EQ(window_->StatusText(0), Text(Gbk("数量:0")));
    EXPECT_EQ(window_->StatusText(1), Text(Gbk("状态:无资源,或者请重新搜索.")));
    EXPECT_EQ(window_->ProgressPosition(), 0);
    EXPECT_EQ(window_->TimerPeriod(), 0);
    // Within the call's own deadline.
    EXPECT_LT(took, SearchFetch().timeLimit);

    LoopbackServer goodServer({{.bytes = HttpReply(good)}});
    Hosts().indexHost = Text(goodServer.Address(""));
    Search("x");
    EXPECT_EQ(Rows(), (std::vector<ListRow>{{"good", "2 GB", kLinkB}}));
    EXPECT_EQ(window_->StatusText(1), Text(Gbk("状态:搜索完成.")));
    EXPECT_EQ(window_->ProgressPosition(), 100);
  }
  SearchFetch() = SearchFetchSettings{};
}

// What the window shows while the request is under way: the events that
// wait when the search starts run with the new state in place.
TEST_F(SearchTest, ShowsSearchingBeforeTheRequestWithThePreviousRows) {
  OpenWindow({{.bytes = HttpReply(ResultPage(Row("new", "1 GB", kLinkB)))}});
  window_->SetCellText(window_->AppendRow(), 0, "previous");
  window_->SetProgressPosition(100);

  struct Seen {
    Text status;
    int progress = -1;
    int timer = -1;
    int rows = -1;
    size_t requests = 99;
  } seen;
  QTimer::singleShot(0, window_.get(), [&] {
    seen = {window_->StatusText(1), window_->ProgressPosition(), window_->TimerPeriod(), window_->RowCount(),
            index_->ConnectionCount()};
  });
  Search("x");

  EXPECT_EQ(seen.status, Text(Gbk("状态:搜索中")));
  EXPECT_EQ(seen.progress, 0);
  EXPECT_EQ(seen.timer, 200);
  EXPECT_EQ(seen.rows, 1);
  EXPECT_EQ(seen.requests, 0u);
  EXPECT_EQ(Rows(), (std::vector<ListRow>{{"new", "1 GB", kLinkB}}));
}

// A second click that waits while the first search starts does not run
// inside it: its search runs once the first has ended, with a fetch of its
// own, so the list ends with the rows of the last fetch.
TEST_F(SearchTest, DoubleClickOnTheButtonFetchesTwiceOneAfterTheOther) {
  OpenWindow({{.bytes = HttpReply(ResultPage(Row("first fetch", "1", kLinkA)))},
              {.bytes = HttpReply(ResultPage(Row("second fetch", "2", kLinkB) + Row("more", "3", kLinkC)))}});
  window_->编辑框1->setText("ABC");
  size_t requestsInside = 99;
  QTimer::singleShot(0, window_.get(), [&] {
    QTest::mouseClick(window_->按钮1, Qt::LeftButton);
    requestsInside = index_->ConnectionCount();
  });
  QTest::mouseClick(window_->按钮1, Qt::LeftButton);
  EXPECT_EQ(requestsInside, 0u);  // the waiting click fetched nothing itself
  EXPECT_EQ(index_->ConnectionCount(), 1u);

  ASSERT_TRUE(WaitUntil([&] { return window_->RowCount() == 2; }));
  EXPECT_EQ(index_->ConnectionCount(), 2u);
  EXPECT_EQ(Rows(), (std::vector<ListRow>{{"second fetch", "2", kLinkB}, {"more", "3", kLinkC}}));
  EXPECT_EQ(window_->StatusText(0), Text(Gbk("数量:2")));
  EXPECT_EQ(window_->StatusText(1), Text(Gbk("状态:搜索完成.")));
  EXPECT_EQ(window_->TimerPeriod(), 0);
}

TEST_F(SearchTest, TickMovesTheStoredProgressOnByOne) {
  OpenWindowOn("127.0.0.1:1");
  const struct {
    int before;
    int after;
  } cases[] = {{0, 1}, {99, 100}, {150, 151}, {32767, 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    window_->SetProgressPosition(c.before);
    AdvanceProgress(*window_);
    EXPECT_EQ(window_->ProgressPosition(), c.after);
  }
}

}  // namespace
}  // namespace zarvo::testing
