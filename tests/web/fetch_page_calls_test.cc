// FetchPage against a fake HTTP client that records every call with its
// arguments: what a real server cannot show (request flags, the proxy list,
// the order of closing, the calls on failure).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "web/fetch_page.h"
#include "web/http_client.h"

namespace zarvo {
namespace {

// The header block a FakeAnswer reports unless told otherwise: a status line and the blank line
// and nothing else. With no Location line in it, a location the caller asks for ends up holding
// this whole block, as RedirectedCallUsesANamedProxyAndNoCookieStore checks.
constexpr char kOk[] = "HTTP/1.1 200 OK\r\n\r\n";

// One scripted answer. The fake hands out its headers through QueryRawHeaders and its body through
// ReadFile.
struct FakeAnswer {
  std::optional<std::string> headers = kOk;  // nullopt: the query fails
  std::string body = "body";
  size_t fillerBytes = 0;  // then this many 'f' bytes
  bool cut = false;        // the read that ends the body reports the answer cut
};

// Records every call as one string in `log` and hands out handles numbered from 1 by a single
// counter shared by sessions, connections and requests. One Open, Connect and OpenRequest chain
// therefore gets 1, 2 and 3, and a second chain in the same call gets 4, 5 and 6. Each OpenRequest
// takes the next scripted answer and stays on the last one once the list runs out.
class FakeHttpClient final : public HttpClient {
 public:
  // The answer list must hold at least one answer, because OpenRequest indexes it at `size() - 1`.
  explicit FakeHttpClient(std::vector<FakeAnswer> answers = {FakeAnswer{}}) : answers_(std::move(answers)) {}

  // Each switch makes the matching call log itself and then return kNoHandle. No handle number is
  // used up by the failed call.
  bool failOpen = false;
  bool failConnect = false;
  bool failRequest = false;
  // One entry per call, in call order, with its arguments written out as text. Tests compare it
  // whole or pick entries by position.
  std::vector<std::string> log;
  // The distinct sizes ReadFile was asked for, so a test can see the full-piece size and the one
  // shorter read at the body bound.
  std::set<uint32_t> readSizes;

  HttpHandle Open(const Text& agent, const std::optional<Text>& proxyList) override {
    log.push_back("Open(" + agent.str() + ", " + Optional(proxyList) + ")");
    // A failed Open skips Next, so the handle numbers that follow stay the same as in a successful
    // run.
    return failOpen ? kNoHandle : Next();
  }

  HttpHandle Connect(HttpHandle session, const Text& serverName, int32_t port) override {
    log.push_back("Connect(" + Name(session) + ", " + serverName.str() + ", " + std::to_string(port) + ")");
    return failConnect ? kNoHandle : Next();
  }

  HttpHandle OpenRequest(HttpHandle connection, const Text& verb, const Text& objectName, const Text& version,
                         uint32_t flags) override {
    char hex[16];
    // Writes the flags as "0x" and eight upper-case hex digits, the form the expected strings use.
    // The buffer holds those 10 characters plus the terminating NUL.
    std::snprintf(hex, sizeof hex, "0x%08X", flags);
    log.push_back("OpenRequest(" + Name(connection) + ", " + verb.str() + ", " + objectName.str() + ", " +
                  version.str() + ", " + hex + ")");
    if (failRequest) return kNoHandle;
    // `requests_` counts the requests opened so far. With answers {a, b}, the first request gets
    // a, the second gets b, and every later one gets b again. With one answer, as in the
    // request-bound test, every request gets the same 301.
    answer_ = answers_[std::min(requests_++, answers_.size() - 1)];
    // Each new request reads its own body from the first byte.
    position_ = 0;
    return Next();
  }

  bool SendRequest(HttpHandle request, const Text& headers, std::string_view body, HttpBudget& budget) override {
    log.push_back("SendRequest(" + Name(request) + ", " + headers.str() + ", " + std::string(body) + ")");
    // Uses up one request of the shared budget, the fake's share in keeping the whole call within
    // its request bound. Sending itself always succeeds.
    --budget.requestsLeft;
    return true;
  }

  bool ReadFile(HttpHandle, char* buffer, uint32_t size, uint32_t* bytesRead) override {
    readSizes.insert(size);
    size_t total = answer_.body.size() + answer_.fillerBytes;
    // Serves at most `size` bytes from `position_` onward: body bytes first, then 'f' filler. For
    // body "part" and a 4096-byte piece, the first read gives 4 bytes and the next gives 0.
    size_t n = std::min<size_t>(size, total - position_);
    for (size_t i = 0; i < n; ++i, ++position_) {
      buffer[i] = position_ < answer_.body.size() ? answer_.body[position_] : 'f';
    }
    *bytesRead = static_cast<uint32_t>(n);
    // The read that finds nothing left returns false only when `cut` is set. That is how the fake
    // reports an answer cut short.
    return n > 0 || !answer_.cut;
  }

  bool QueryRawHeaders(HttpHandle request, char* buffer, uint32_t* length) override {
    // Logs the buffer length the caller offers; these tests expect 5000.
    log.push_back("QueryRawHeaders(" + Name(request) + ", " + std::to_string(*length) + ")");
    // Fails when the answer has no headers or when the headers plus their NUL do not fit. On
    // success, `*length` is set to the length without the NUL.
    if (!answer_.headers || answer_.headers->size() + 1 > *length) return false;
    std::memcpy(buffer, answer_.headers->c_str(), answer_.headers->size() + 1);
    *length = static_cast<uint32_t>(answer_.headers->size());
    return true;
  }

  bool CloseHandle(HttpHandle handle) override {
    // The order of these entries is what shows the handles closing innermost first.
    log.push_back("CloseHandle(" + Name(handle) + ")");
    return true;
  }

 private:
  static std::string Optional(const std::optional<Text>& t) { return t ? "\"" + t->str() + "\"" : "null"; }
  static std::string Name(HttpHandle h) { return std::to_string(static_cast<uint64_t>(h)); }
  // Pre-increments, so the first handle is 1.
  HttpHandle Next() { return HttpHandle{++lastHandle_}; }

  std::vector<FakeAnswer> answers_;
  size_t requests_ = 0;
  FakeAnswer answer_;
  size_t position_ = 0;
  uint64_t lastHandle_ = 0;
};

// The agent Open is expected to receive when the extra headers carry no user-agent line.
const std::string kAgent = kDefaultUserAgent;
// The lines expected after the Referer value, so the text starts with CRLF.
const std::string kDefaultLines =
    "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded";

// The host goes to Connect lower-cased. The Referer keeps the address exactly as typed. The path
// goes to OpenRequest, and the closes run request, connection, session. `readSizes` holding only
// kReadPieceBytes shows that every read asked for a full piece.
TEST(FetchPageCalls, SearchFetchMakesTheSevenCallsInOrder) {
  FakeHttpClient client;
  EXPECT_EQ(FetchPage({client}, "Index.Example/search/ABC/"), ByteBuffer(std::string("body")));
  const std::vector<std::string> want = {
      "Open(" + kAgent + ", null)",
      "Connect(1, index.example, 80)",
      "OpenRequest(2, GET, /search/ABC/, HTTP/1.1, 0x80004010)",
      "SendRequest(3, Referer: Index.Example/search/ABC/" + kDefaultLines + ", )",
      "QueryRawHeaders(3, 5000)",
      "CloseHandle(3)",
      "CloseHandle(2)",
      "CloseHandle(1)",
  };
  EXPECT_EQ(client.log, want);
  EXPECT_EQ(client.readSizes, std::set<uint32_t>{kReadPieceBytes});
}

TEST(FetchPageCalls, RequestFlagsPortAndProxyList) {
  // Only the presence of the cookie pointer matters here: an empty text still changes the flags.
  Text emptyCookies;
  const struct {
    const char* name;
    const char* address;
    FetchOptions args;
    const char* wantOpen;     // proxy list
    const char* wantConnect;  // server name, port
    const char* wantFlags;
  } kCases[] = {
      {"no scheme", "h/x", {}, "null", "h, 80", "0x80004010"},
      {"https in capitals", "HTTPS://h/x", {}, "null", "h, 443", "0x80800010"},
      {"host beginning with https",
       "https-mirror.example/x",
       {},
       "null",
       "https-mirror.example, 443",
       "0x80800010"},
      {"explicit port", "https://h:8443/x", {}, "null", "h, 8443", "0x80800010"},
      {"cookies supplied, even empty", "h/x", {.cookies = &emptyCookies}, "null", "h, 80", "0x80084010"},
      {"no redirect", "h/x", {.noRedirect = 7}, "null", "h, 80", "0x80204010"},
      {"named proxy", "h/x", {.proxy = Text("p:8080")}, "\"http=p:8080\"", "h, 80", "0x80004010"},
      {"proxy supplied empty", "h/x", {.proxy = Text("")}, "\"http=\"", "h, 80", "0x80004010"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient client;
    FetchPage({client}, c.address, c.args);
    // Only the first three calls are checked, because the flags, port and proxy list all show
    // there.
    ASSERT_GE(client.log.size(), 3u);
    EXPECT_EQ(client.log[0], "Open(" + kAgent + ", " + c.wantOpen + ")");
    EXPECT_EQ(client.log[1], std::string("Connect(1, ") + c.wantConnect + ")");
    EXPECT_EQ(client.log[2], std::string("OpenRequest(2, GET, /x, HTTP/1.1, ") + c.wantFlags + ")");
  }
}

// In each case one open step fails. Only the handles opened before it are closed, innermost first,
// no request is sent, and every output keeps its earlier value.
TEST(FetchPageCalls, FailureToOpenClosesWhatWasOpenedAndWritesNothing) {
  static const struct {
    const char* name;
    bool failOpen, failConnect, failRequest;
    std::vector<std::string> wantCloses;
  } kCases[] = {
      {"session", true, false, false, {}},
      {"connection", false, true, false, {"CloseHandle(1)"}},
      {"request", false, false, true, {"CloseHandle(2)", "CloseHandle(1)"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient client;
    client.failOpen = c.failOpen;
    client.failConnect = c.failConnect;
    client.failRequest = c.failRequest;
    // The outputs are filled with non-empty values beforehand, so any write to them would show.
    Text cookies = "a=1", returned = "r", headers = "X: 1", location = "l", raw = "raw";
    // With method 1, a completed call writes the post text back into postBytes. Staying empty
    // therefore shows that nothing was written.
    ByteBuffer postBytes;
    ByteBuffer body = FetchPage({client}, "h/",
                                {.method = 1,
                                 .postText = Text("p"),
                                 .cookies = &cookies,
                                 .returnedCookies = &returned,
                                 .extraHeaders = &headers,
                                 .location = &location,
                                 .postBytes = &postBytes,
                                 .rawHeaders = &raw});
    EXPECT_TRUE(body.empty());
    std::vector<std::string> closes;
    for (const std::string& call : client.log) {
      if (call.starts_with("CloseHandle")) closes.push_back(call);
      EXPECT_FALSE(call.starts_with("SendRequest"));
    }
    EXPECT_EQ(closes, c.wantCloses);
    EXPECT_EQ(cookies, Text("a=1"));
    EXPECT_EQ(returned, Text("r"));
    EXPECT_EQ(headers, Text("X: 1"));
    EXPECT_EQ(location, Text("l"));
    EXPECT_EQ(raw, Text("raw"));
    EXPECT_TRUE(postBytes.empty());
  }
}

TEST(FetchPageCalls, RedirectedCallUsesANamedProxyAndNoCookieStore) {
  // The first answer is a 301 to b.example with body "old". The call follows it itself and opens a
  // second session with the proxy list "http=". The path and Referer come from the first address.
  // The second request's flags also carry the 0x00080000 that a supplied cookie text brings in
  // RequestFlagsPortAndProxyList.
  FakeHttpClient client({
      {.headers = "HTTP/1.1 301 Moved Permanently\r\nLocation: http://b.example\r\n\r\n", .body = "old"},
      {.body = "new"},
  });
  Text location;
  EXPECT_EQ(FetchPage({client}, "a.example/p?q=1", {.location = &location, .noRedirect = 1}),
            ByteBuffer(std::string("new")));
  const std::string headers = "Referer: a.example/p?q=1" + kDefaultLines;
  const std::vector<std::string> want = {
      "Open(" + kAgent + ", null)",
      "Connect(1, a.example, 80)",
      "OpenRequest(2, GET, /p?q=1, HTTP/1.1, 0x80204010)",
      "SendRequest(3, " + headers + ", )",
      "QueryRawHeaders(3, 5000)",
      "CloseHandle(3)",
      "CloseHandle(2)",
      "CloseHandle(1)",
      "Open(" + kAgent + ", \"http=\")",
      "Connect(4, b.example, 80)",
      "OpenRequest(5, GET, /p?q=1, HTTP/1.1, 0x80284010)",
      "SendRequest(6, " + headers + ", )",
      "QueryRawHeaders(6, 5000)",
      "CloseHandle(6)",
      "CloseHandle(5)",
      "CloseHandle(4)",
  };
  EXPECT_EQ(client.log, want);
  // The final answer has no Location line, so `location` receives its raw headers.
  EXPECT_EQ(location, Text("HTTP/1.1 200 OK\r\n\r\n"));
}

TEST(FetchPageCalls, SendsAtMostTheRequestBoundAndHandsBackTheLastAnswer) {
  const std::string moved = "HTTP/1.1 301 Moved Permanently\r\nLocation: http://h\r\n\r\n";
  // Every answer is the same 301 back to h. The call therefore keeps following until the bound,
  // the third FetchSetup field, stops it, and every output describes that last 301.
  for (int32_t bound : {1, 4, kFetchRequestLimit}) {
    SCOPED_TRACE(bound);
    FakeHttpClient client({{.headers = moved, .body = "moved"}});
    Text location, raw;
    ByteBuffer body = FetchPage({client, kFetchBodyLimit, bound}, "h/x",
                                {.location = &location, .noRedirect = 1, .rawHeaders = &raw});
    EXPECT_EQ(body, ByteBuffer(std::string("moved")));
    EXPECT_EQ(location, Text("http://h"));
    EXPECT_EQ(raw, Text(moved));
    EXPECT_EQ(std::count_if(client.log.begin(), client.log.end(),
                            [](const std::string& call) { return call.starts_with("SendRequest"); }),
              bound);
  }
}

TEST(FetchPageCalls, BodyStopsAtItsBound) {
  FakeHttpClient client({{.body = "", .fillerBytes = 100'000}});
  // A 10'000-byte bound on 100'000 filler bytes. Reads ask for full pieces until the remainder:
  // with a 4096-byte piece they would be 4096, 4096 and 1808. The smallest size asked is therefore
  // 10'000 mod kReadPieceBytes.
  ByteBuffer body = FetchPage({client, 10'000}, "h/");
  EXPECT_EQ(body.size(), 10'000u);
  EXPECT_EQ(*client.readSizes.rbegin(), kReadPieceBytes);
  EXPECT_EQ(*client.readSizes.begin(), 10'000u % kReadPieceBytes);
}

// A caller that does not ask still gets what arrived; one that asks learns
// whether it is the whole body.
TEST(FetchPageCalls, BodyTheClientReportsCutComesBackNotWhole) {
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "whole");
    FakeHttpClient client({{.body = "part", .cut = cut}});
    // `whole` starts as the opposite of the expected answer, so the check sees it overwritten in
    // both cases.
    bool whole = cut;
    EXPECT_EQ(FetchPage({client}, "h/", {.whole = &whole}), ByteBuffer(std::string("part")));
    EXPECT_EQ(whole, !cut);
    // Without `.whole`, the same bytes still come back.
    EXPECT_EQ(FetchPage({client}, "h/"), ByteBuffer(std::string("part")));
  }
}

TEST(FetchPageCalls, FailedHeaderQueryLeavesBlanks) {
  FakeHttpClient client({{.headers = std::nullopt, .body = "b"}});
  Text raw, location, emptyLocation, cookies = "x";
  // A failed header query leaves the raw-header buffer as kRawHeaderBufferBytes spaces. A
  // raw-headers output and an empty location both receive those spaces, while a location that
  // already held text keeps it.
  Text blanks(std::string(kRawHeaderBufferBytes, ' '));
  EXPECT_EQ(FetchPage({client}, "h/", {.location = &emptyLocation, .rawHeaders = &raw}), ByteBuffer(std::string("b")));
  EXPECT_EQ(raw, blanks);
  EXPECT_EQ(emptyLocation, blanks);
  location = "kept";
  FetchPage({client}, "h/", {.location = &location});
  EXPECT_EQ(location, Text("kept"));
}

TEST(FetchPageCalls, TypedBytesThatWouldSplitALineArePercentEncoded) {
  FakeHttpClient client;
  Text headers;
  // Space, CR, LF and 0x7F are percent-encoded. The two high bytes and the '%' already present
  // pass unchanged. The same encoded path appears in both the request line and the Referer.
  FetchPage({client}, "h/search/A B\r\nX: \x7F\xB0\xA1%/", {.extraHeaders = &headers});
  ASSERT_GE(client.log.size(), 4u);
  EXPECT_EQ(client.log[2], "OpenRequest(2, GET, /search/A%20B%0D%0AX:%20%7F\xB0\xA1%/, HTTP/1.1, 0x80004010)");
  EXPECT_EQ(headers, Text("Referer: h/search/A%20B%0D%0AX:%20%7F\xB0\xA1%/" + kDefaultLines));
}

// A user-agent line in any case supplies the agent. When that line comes first, the agent is its
// value with the spaces around it trimmed. When it comes later, the agent is everything after the
// first colon of the whole text. The line itself stays in the headers. The four default lines are
// appended only when their exact-case names are absent.
TEST(FetchPageCalls, UserAgentAndDefaultLinesFromTheExtraHeaders) {
  static const struct {
    const char* name;
    const char* extraHeaders;
    const char* wantAgent;
    const char* wantHeaders;
  } kCases[] = {
      {"lower-case user-agent line, then another", "user-agent:  Mine/1 \r\nX: 1", "Mine/1",
       "user-agent:  Mine/1 \r\nX: 1\r\nReferer: h/\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
       "Content-Type: application/x-www-form-urlencoded"},
      {"user-agent line last: everything after the first colon", "X: 1\r\nUser-Agent: Mine/1",
       "1\r\nUser-Agent: Mine/1",
       "X: 1\r\nUser-Agent: Mine/1\r\nReferer: h/\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
       "Content-Type: application/x-www-form-urlencoded"},
      {"lines present in exact case are not repeated",
       "Referer: r\r\nAccept: a\r\nAccept-Language: l\r\nContent-Type: t", nullptr,
       "Referer: r\r\nAccept: a\r\nAccept-Language: l\r\nContent-Type: t"},
      {"lower-case referer does not count", "referer: r", nullptr,
       "referer: r\r\nReferer: h/\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
       "Content-Type: application/x-www-form-urlencoded"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient client;
    Text headers = c.extraHeaders;
    FetchPage({client}, "h/", {.extraHeaders = &headers});
    EXPECT_EQ(client.log[0], "Open(" + std::string(c.wantAgent ? c.wantAgent : kDefaultUserAgent) + ", null)");
    EXPECT_EQ(headers, Text(c.wantHeaders));
    EXPECT_EQ(client.log[3], "SendRequest(3, " + std::string(c.wantHeaders) + ", )");
  }
}

TEST(FetchPageCalls, BodyFromPostBytesOrPostText) {
  static const struct {
    const char* name;
    int32_t method;
    const char* postBytes;
    const char* wantVerb;
    const char* wantBody;
    const char* wantPostBytes;
  } kCases[] = {
      {"POST sends the post text, written back", 1, "", "POST", "t=1", "t=1"},
      {"POST prefers post bytes", 1, "b=2", "POST", "b=2", "b=2"},
      {"method 2 is a GET with a body", 2, "", "GET", "t=1", "t=1"},
      {"method 0 sends no body", 0, "b=2", "GET", "", "b=2"},
  };
  // The four default names are preset in the headers, so nothing is appended and the SendRequest
  // line is predictable. Methods 1 and 2 send the post bytes when they are non-empty, and
  // otherwise send the post text and write it back. Method 0 sends nothing and leaves postBytes as
  // given.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient client;
    Text headers = "Referer: r\r\nAccept: a\r\nAccept-Language: l\r\nContent-Type: t";
    ByteBuffer postBytes{std::string(c.postBytes)};
    FetchPage({client}, "h/",
              {.method = c.method, .postText = Text("t=1"), .extraHeaders = &headers, .postBytes = &postBytes});
    EXPECT_EQ(client.log[2], std::string("OpenRequest(2, ") + c.wantVerb + ", /, HTTP/1.1, 0x80004010)");
    EXPECT_EQ(client.log[3], "SendRequest(3, " + headers.str() + ", " + c.wantBody + ")");
    EXPECT_EQ(postBytes, ByteBuffer(std::string(c.wantPostBytes)));
  }
}

}  // namespace
}  // namespace zarvo
