/*
 * Tests the HTTP client through its handle chain, in the same order the page fetch uses: Open a
 * session, Connect to a host and port, OpenRequest, SendRequest with a budget, ReadFile until a
 * read yields 0 bytes, QueryRawHeaders, then CloseHandle. A LoopbackServer plays scripted replies
 * over real sockets and records each raw request it receives, so the tests can compare the exact
 * bytes that went out. Perform drives one whole exchange and collects what each step returned into
 * an Outcome. The HttpBudget given to SendRequest carries a deadline and a count of requests left.
 * Each followed redirect uses up one of those requests, and the tests read the budget back to see
 * how many requests were made and why the exchange ended.
 */
#include "web/curl_http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/loopback_server.h"

namespace zarvo {
namespace {

using ::zarvo::testing::FullListener;
using ::zarvo::testing::LoopbackServer;
using ::zarvo::testing::RefusedLoopbackPort;
using ::zarvo::testing::ScriptedReply;

// Default request flags. Without kHttpIgnoreRedirectToHttps, a redirect to https is handed back
// instead of followed, as the "to HTTPS without leave" case below shows.
constexpr uint32_t kPlain = kHttpReload | kHttpNeedFile | kHttpIgnoreRedirectToHttps;
// Request budget for one exchange. The endless-redirect test expects exactly this many connections
// and a budget left at 0.
constexpr int32_t kRequests = 11;
// The short idle limit makes replies that stall or are held open end after about 300 ms instead of
// hanging the test.
const CurlSettings kQuick{.connectTimeout = std::chrono::milliseconds(2000),
                          .idleLimit = std::chrono::milliseconds(300)};

struct Exchange {
  std::string verb = "GET";
  std::string objectName = "/";
  std::string headers = "";
  std::string body = "";
  uint32_t flags = kPlain;
  // nullopt passes no proxy list to Open. The proxy tests pass list text such as "http=host:port".
  std::optional<Text> proxyList = std::nullopt;
  std::string host = "127.0.0.1";
  std::string agent = "agent/1";
  int32_t requests = kRequests;
  // Added to the current time just before sending, to make the budget's deadline for the whole
  // exchange.
  std::chrono::milliseconds timeLimit = std::chrono::seconds(60);
};

struct Outcome {
  bool sent = false;
  std::string body;
  // Largest count any single ReadFile reported. It lets the tests check that no read returns more
  // than the 1024 bytes asked for.
  size_t largestPiece = 0;
  bool complete = false;  // what the read that delivered 0 returned
  bool queried = false;
  std::string headers;
  // The budget as the client left it after sending and reading, so tests can check requestsLeft
  // and timedOut.
  HttpBudget budget;
};

// One request the way the page fetch makes it: 1024-byte reads, then the
// raw headers through a 5000-byte buffer.
Outcome Perform(CurlHttpClient& client, int32_t port, const Exchange& e) {
  // Only the request handle is checked here. A failed send still falls through to the read loop,
  // and a failed query leaves headers empty, so failing cases can still be inspected.
  Outcome out;
  HttpHandle session = client.Open(e.agent, e.proxyList);
  HttpHandle connection = client.Connect(session, e.host, port);
  HttpHandle request = client.OpenRequest(connection, e.verb, e.objectName, "HTTP/1.1", e.flags);
  EXPECT_NE(request, kNoHandle);
  // The deadline counts from this point, so time spent opening handles does not count against
  // timeLimit.
  out.budget = {.deadline = std::chrono::steady_clock::now() + e.timeLimit, .requestsLeft = e.requests};
  // false when nothing usable came back, for example from a silent or refusing server.
  out.sent = client.SendRequest(request, e.headers, e.body, out.budget);
  char piece[1024];
  uint32_t count = 0;
  // The loop ends only on a read that delivers 0 bytes. A read that returns false but still
  // delivers bytes has them appended, and reading goes on, so the data that arrived comes before
  // the verdict.
  for (;;) {
    const bool read = client.ReadFile(request, piece, sizeof piece, &count);
    if (count == 0) {
      out.complete = read;
      break;
    }
    out.body.append(piece, count);
    out.largestPiece = std::max<size_t>(out.largestPiece, count);
  }
  // The buffer is filled with spaces so a query that fails can be seen to leave it untouched. On
  // success, length comes back as the header size; on failure, it comes back as the room needed.
  std::string buffer(5000, ' ');
  uint32_t length = 5000;
  out.queried = client.QueryRawHeaders(request, buffer.data(), &length);
  if (out.queried) out.headers = buffer.substr(0, length);
  // Closed from the innermost handle out, and each close must succeed.
  EXPECT_TRUE(client.CloseHandle(request));
  EXPECT_TRUE(client.CloseHandle(connection));
  EXPECT_TRUE(client.CloseHandle(session));
  return out;
}

// A fresh client with kQuick limits for every call, so no session or connection state carries over
// between cases.
Outcome Perform(const LoopbackServer& server, const Exchange& e) {
  CurlHttpClient client(kQuick);
  return Perform(client, server.port(), e);
}

TEST(CurlHttpClient, SendsTheRequestLineAndHeaderTextAsGiven) {
  static const struct {
    const char* name;
    Exchange exchange;
    const char* want;  // with HOST standing for 127.0.0.1:port
  } kCases[] = {
      {"object name byte for byte, header lines in their order",
       {.objectName = "/search/\xB0\xA1%zz/?q=1", .headers = "Referer: r\r\nAccept: */*\r\nAccept-Language: zh-cn"},
       "GET /search/\xB0\xA1%zz/?q=1 HTTP/1.1\r\nHost: HOST\r\nUser-Agent: agent/1\r\n"
       "Referer: r\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n\r\n"},
      {"no Accept line of the client's own",
       {.headers = "X: 1"},
       "GET / HTTP/1.1\r\nHost: HOST\r\nUser-Agent: agent/1\r\nX: 1\r\n\r\n"},
      {"a user-agent line replaces the agent",
       {.headers = "Accept: */*\r\nuser-agent: Mine/2"},
       "GET / HTTP/1.1\r\nHost: HOST\r\nAccept: */*\r\nuser-agent: Mine/2\r\n\r\n"},
      {"a header with an empty value is still sent",
       {.headers = "Referer: \r\nAccept: */*"},
       "GET / HTTP/1.1\r\nHost: HOST\r\nUser-Agent: agent/1\r\nReferer:\r\nAccept: */*\r\n\r\n"},
      {"POST carries its body without Expect or a Content-Type of its own",
       {.verb = "POST", .headers = "Accept: */*", .body = std::string(2000, 'b')},
       "POST / HTTP/1.1\r\nHost: HOST\r\nUser-Agent: agent/1\r\nAccept: */*\r\nContent-Length: 2000\r\n\r\n"},
      {"POST with an empty body",
       {.verb = "POST", .headers = "Content-Type: t"},
       "POST / HTTP/1.1\r\nHost: HOST\r\nUser-Agent: agent/1\r\nContent-Type: t\r\nContent-Length: 0\r\n\r\n"},
      {"a bare CR or LF inside a line is escaped, not a line break",
       {.headers = "X: a\rY: b\r\nZ: c\nW: d"},
       "GET / HTTP/1.1\r\nHost: HOST\r\nUser-Agent: agent/1\r\nX: a%0DY: b\r\nZ: c%0AW: d\r\n\r\n"},
      {"the agent is cut at its first line break",
       {.agent = "Mine/1\r\nX-Injected: 1"},
       "GET / HTTP/1.1\r\nHost: HOST\r\nUser-Agent: Mine/1\r\n\r\n"},
      {"GET keeps its verb when it carries a body",
       {.headers = "Accept: */*", .body = "k=v"},
       "GET / HTTP/1.1\r\nHost: HOST\r\nUser-Agent: agent/1\r\nAccept: */*\r\nContent-Length: 3\r\n\r\nk=v"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
    Outcome out = Perform(server, c.exchange);
    EXPECT_TRUE(out.sent);
    EXPECT_EQ(out.body, "ok");
    std::string want = c.want;
    want.replace(want.find("HOST"), 4, server.Address(""));
    if (c.exchange.verb == "POST") want += c.exchange.body;
    // Exactly one request must have reached the server; the reply carries a Content-Length, so no
    // retry or second request is expected.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], want);
  }
}

// The 100 Continue interim answer is dropped. Lines ending in a bare LF come back ending in CRLF.
// The value "  y " keeps its inner and trailing blanks.
TEST(CurlHttpClient, RawHeadersComeBackCrLfSeparatedWithoutInterimAnswers) {
  LoopbackServer server({{.bytes = "HTTP/1.1 100 Continue\r\n\r\n"
                                   "HTTP/1.1 200 OK\nSet-Cookie: a=1\r\nX:  y \n\nbody"}});
  Outcome out = Perform(server, {});
  EXPECT_TRUE(out.queried);
  EXPECT_EQ(out.headers, "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX:  y \r\n\r\n");
  EXPECT_EQ(out.body, "body");
}

TEST(CurlHttpClient, RawHeadersNeedRoomForTheirTerminatingZero) {
  // Status line and empty line take 19 bytes; X: pads the headers to the size.
  for (size_t size : {4999u, 5000u}) {
    SCOPED_TRACE(size);
    std::string head = "HTTP/1.1 200 OK\r\nX: " + std::string(size - 19 - 5, 'p') + "\r\n\r\n";
    ASSERT_EQ(head.size(), size);
    LoopbackServer server({{.bytes = head + "b"}});
    CurlHttpClient client(kQuick);
    HttpHandle session = client.Open("a", std::nullopt);
    HttpHandle request =
        client.OpenRequest(client.Connect(session, "127.0.0.1", server.port()), "GET", "/", "HTTP/1.1", kPlain);
    HttpBudget budget{.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60), .requestsLeft = 1};
    client.SendRequest(request, "", "", budget);
    std::string buffer(5000, ' ');
    uint32_t length = 5000;
    // 4999 bytes plus the terminating zero fit in 5000. For 5000 bytes the query fails, reports
    // 5001 as the room needed, and writes nothing to the buffer.
    bool fits = size < 5000;
    EXPECT_EQ(client.QueryRawHeaders(request, buffer.data(), &length), fits);
    if (fits) {
      EXPECT_EQ(length, size);
      EXPECT_EQ(buffer.substr(0, size), head);
      EXPECT_EQ(buffer[size], '\0');
    } else {
      EXPECT_EQ(length, size + 1);
      EXPECT_EQ(buffer, std::string(5000, ' '));
    }
    // Querying the headers, even when it fails, consumes none of the body: the single body byte is
    // still there to read.
    char piece[16];
    uint32_t count = 0;
    EXPECT_TRUE(client.ReadFile(request, piece, sizeof piece, &count));
    EXPECT_EQ(std::string(piece, count), "b");
    // Closing only the session is enough here; the request and connection opened on it close with
    // it.
    EXPECT_TRUE(client.CloseHandle(session));
  }
}

TEST(CurlHttpClient, ReadsALargeBodyInPiecesNoLargerThanAsked) {
  // 3 MiB plus 7 bytes, so the body cannot end on a 1024-byte boundary and the last piece is
  // short.
  const size_t kBody = 3 * 1024 * 1024 + 7;
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBody) + "\r\n\r\n",
                          .fillerBytes = kBody,
                          .filler = 'z'}});
  Outcome out = Perform(server, {});
  EXPECT_EQ(out.body.size(), kBody);
  EXPECT_EQ(out.body.find_first_not_of('z'), std::string::npos);
  // Exactly 1024 shows at least one read filled the whole buffer and none went beyond it.
  EXPECT_EQ(out.largestPiece, 1024u);
}

TEST(CurlHttpClient, FollowsRedirectsAndHandsBackTheFinalAnswer) {
  static const struct {
    const char* name;
    const char* status;
    const char* verb;
    const char* wantSecondRequestLine;
    const char* wantSecondBody;
  } kCases[] = {
      {"301 turns POST into GET", "301 Moved Permanently", "POST", "GET /dir/next?x=1 HTTP/1.1", ""},
      {"302 turns POST into GET", "302 Found", "POST", "GET /dir/next?x=1 HTTP/1.1", ""},
      {"303 turns POST into GET", "303 See Other", "POST", "GET /dir/next?x=1 HTTP/1.1", ""},
      {"307 keeps the verb and body", "307 Temporary Redirect", "POST", "POST /dir/next?x=1 HTTP/1.1", "p=1"},
      {"308 keeps the verb and body", "308 Permanent Redirect", "POST", "POST /dir/next?x=1 HTTP/1.1", "p=1"},
      {"GET stays GET", "301 Moved Permanently", "GET", "GET /dir/next?x=1 HTTP/1.1", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server({
        {.bytes = std::string("HTTP/1.1 ") + c.status + "\r\nLocation: next?x=1\r\nContent-Length: 5\r\n\r\nfirst"},
        {.bytes = "HTTP/1.1 200 OK\r\nX-Final: 1\r\n\r\nsecond"},
    });
    // The relative Location "next?x=1", resolved against /dir/page, gives /dir/next?x=1. The
    // Referer line must be sent again on the followed request.
    Outcome out = Perform(server, {.verb = c.verb, .objectName = "/dir/page", .headers = "Referer: r", .body = "p=1"});
    EXPECT_EQ(out.body, "second");
    // Only the final answer's headers come back; those of the redirect are gone.
    EXPECT_EQ(out.headers, "HTTP/1.1 200 OK\r\nX-Final: 1\r\n\r\n");
    ASSERT_EQ(server.Requests().size(), 2u);
    const std::string second = server.Requests()[1];
    EXPECT_EQ(second.substr(0, second.find("\r\n")), c.wantSecondRequestLine);
    EXPECT_NE(second.find("\r\nReferer: r\r\n"), std::string::npos);
    // The body after the empty line is empty for 301, 302 and 303, which switch POST to GET, and
    // is "p=1" for 307 and 308.
    EXPECT_EQ(second.substr(second.find("\r\n\r\n") + 4), c.wantSecondBody);
  }
}

TEST(CurlHttpClient, HandsBackRedirectsItMustNotFollow) {
  static const struct {
    const char* name;
    uint32_t flags;
    const char* location;
  } kCases[] = {
      {"auto redirect off", kPlain | kHttpNoAutoRedirect, "/next"},
      {"to HTTPS without leave", kHttpReload | kHttpNeedFile, "https://127.0.0.1:1/"},
      {"to another scheme", kPlain, "ftp://127.0.0.1/"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string head = std::string("HTTP/1.1 302 Moved\r\nLocation: ") + c.location + "\r\n\r\n";
    LoopbackServer server({{.bytes = head + "moved body"}, {.bytes = "HTTP/1.1 200 OK\r\n\r\nwrong"}});
    // One connection means the second scripted reply was never asked for. The 302 comes back
    // exactly as received, body included.
    Outcome out = Perform(server, {.flags = c.flags});
    EXPECT_EQ(out.headers, head);
    EXPECT_EQ(out.body, "moved body");
    EXPECT_EQ(server.ConnectionCount(), 1u);
  }
}

// Each followed redirect opens a new connection and takes one request from the budget. When the 11
// requests are used up, the last 301 is handed back as the answer, with its own headers and body.
TEST(CurlHttpClient, StopsFollowingAnEndlessRedirectChain) {
  const std::string head = "HTTP/1.1 301 Moved Permanently\r\nLocation: /again\r\nContent-Length: 4\r\n\r\n";
  LoopbackServer server({{.bytes = head + "loop"}});
  Outcome out = Perform(server, {});
  EXPECT_EQ(out.headers, head);
  EXPECT_EQ(out.body, "loop");
  EXPECT_EQ(server.ConnectionCount(), static_cast<size_t>(kRequests));
  EXPECT_EQ(out.budget.requestsLeft, 0);
}

TEST(CurlHttpClient, NamedProxyServesPlainHttpWithTheAbsoluteAddress) {
  LoopbackServer proxy({{.bytes = "HTTP/1.1 200 OK\r\n\r\nvia proxy"}});
  // The https entry points at port 1, where nothing answers. The answer coming from the http entry
  // shows that only the entry for the request's scheme is used.
  Text list = "https=127.0.0.1:1 http=" + proxy.Address("");
  Outcome out = Perform(proxy, {.objectName = "/search/\xB0\xA1/",
                                .headers = "Accept: */*",
                                .proxyList = list,
                                .host = "index.example"});
  EXPECT_EQ(out.body, "via proxy");
  ASSERT_EQ(proxy.Requests().size(), 1u);
  const std::string request = proxy.Requests()[0];
  // Through a proxy, the request line carries the absolute address: the Connect host, the port
  // given to Connect (here the proxy's own port), and the object name byte for byte.
  EXPECT_EQ(request.substr(0, request.find("\r\n")),
            "GET http://index.example:" + std::to_string(proxy.port()) + "/search/\xB0\xA1/ HTTP/1.1");
  EXPECT_NE(request.find("\r\nHost: index.example:" + std::to_string(proxy.port()) + "\r\n"), std::string::npos);
}

TEST(CurlHttpClient, ProxyListWithoutAServerMeansDirectAccess) {
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\n\r\ndirect"}});
  // "http=" names no server, so the request goes direct and uses the origin-form request line "GET
  // / ...".
  Outcome out = Perform(server, {.proxyList = Text("http=")});
  EXPECT_EQ(out.body, "direct");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_TRUE(server.Requests()[0].starts_with("GET / HTTP/1.1\r\n"));
}

// Both a server that accepts but never answers and a port that refuses end with nothing sent, no
// body and no headers.
TEST(CurlHttpClient, GivesUpOnServersThatSayNothingOrRefuse) {
  LoopbackServer silent({ScriptedReply{.silent = true}});
  Outcome quiet = Perform(silent, {});
  EXPECT_FALSE(quiet.sent);
  EXPECT_EQ(quiet.body, "");
  EXPECT_FALSE(quiet.queried);

  CurlHttpClient client(kQuick);
  Outcome refused = Perform(client, RefusedLoopbackPort(), {});
  EXPECT_FALSE(refused.sent);
  EXPECT_EQ(refused.body, "");
  EXPECT_FALSE(refused.queried);
}

TEST(CurlHttpClient, GivesUpConnectingAfterTheConnectTimeout) {
  FullListener unreachable;
  // An idle limit far beyond the connect timeout shows which limit ended it.
  CurlHttpClient client({.connectTimeout = std::chrono::milliseconds(200), .idleLimit = std::chrono::seconds(30)});
  auto started = std::chrono::steady_clock::now();
  Outcome out = Perform(client, unreachable.port(), {});
  // Finishing well under 20 seconds, against a 30-second idle limit, shows that the 200 ms connect
  // timeout is what ended the attempt.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_FALSE(out.sent);
  EXPECT_FALSE(out.queried);
}

// The read that ends the body says whether the answer ended where it said
// it would; the bytes that arrived come first either way.
TEST(CurlHttpClient, LastReadSaysWhetherTheAnswerCameWhole) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string cut = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart";
  const struct {
    const char* name;
    ScriptedReply reply;
    bool complete;
  } cases[] = {
      {"to its length", {.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npart"}, true},
      {"to its last chunk", {.bytes = chunked + "4\r\npart\r\n0\r\n\r\n"}, true},
      {"to the close, without a length", {.bytes = "HTTP/1.1 200 OK\r\n\r\npart"}, true},
      {"closed before its length", {.bytes = cut}, false},
      {"closed before its last chunk", {.bytes = chunked + "4\r\npart\r\n"}, false},
      {"reset before its length", {.bytes = cut, .reset = true}, false},
      {"stalled before its length", {.bytes = cut, .after = ScriptedReply::After::kHoldOpen}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server({c.reply});
    Outcome out = Perform(server, {});
    EXPECT_TRUE(out.sent);
    EXPECT_EQ(out.complete, c.complete);
    // After a reset only the completeness verdict is checked; the body is not compared.
    if (!c.reply.reset) {
      EXPECT_EQ(out.body, "part");
    }
  }
}

TEST(CurlHttpClient, EndsABodyThatStallsWithWhatArrived) {
  LoopbackServer server(
      {{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart", .after = ScriptedReply::After::kHoldOpen}});
  // With kQuick the held-open reply goes idle after 300 ms. Reading then ends with the 4 bytes
  // that arrived, and the headers can still be queried.
  Outcome out = Perform(server, {});
  EXPECT_TRUE(out.sent);
  EXPECT_EQ(out.body, "part");
  EXPECT_EQ(out.headers, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
}

// A byte now and then keeps the idle limit from ever firing; the exchange
// limit still ends the transfer, so a search cannot freeze the window.
TEST(CurlHttpClient, EndsAnExchangeThatTricklesPastItsLimit) {
  // A filler byte every 20 ms keeps the 1000 ms idle limit from ever firing. Only the 400 ms
  // timeLimit can end this exchange, and it sets budget.timedOut when it does.
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nstart",
                          .fillerBytes = 100000,
                          .filler = 't',
                          .fillerPause = std::chrono::milliseconds(20)}});
  CurlHttpClient client(
      {.connectTimeout = std::chrono::milliseconds(2000), .idleLimit = std::chrono::milliseconds(1000)});
  auto started = std::chrono::steady_clock::now();
  Outcome out = Perform(client, server.port(), {.timeLimit = std::chrono::milliseconds(400)});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_TRUE(out.sent);
  EXPECT_EQ(out.body.substr(0, 5), "start");
  EXPECT_LT(out.body.size(), 1000u);  // ended long before the trickle did
  EXPECT_TRUE(out.budget.timedOut);
}

// The caller's wait hook runs on the caller's thread while the transfer
// waits, wherever it waits (to connect, for the answer, in the middle of a
// body, in a trickle), and a false from it ends the transfer at once with
// what had arrived and leaves the budget with no request, so nothing more
// goes out.
TEST(CurlHttpClient, WaitHookRunsWhileWaitingAndCanStopTheTransfer) {
  struct Case {
    const char* name;
    std::optional<ScriptedReply> reply;  // nullopt: a server that never accepts
    bool sent;
    std::string bodyStart;
  };
  const Case cases[] = {
      {"connection never accepted", std::nullopt, false, ""},
      {"silent server", ScriptedReply{.silent = true}, false, ""},
      {"body that stalls",
       ScriptedReply{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart",
                     .after = ScriptedReply::After::kHoldOpen},
       true,
       "part"},
      {"trickle",
       ScriptedReply{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nstart",
                     .fillerBytes = 100000,
                     .filler = 't',
                     .fillerPause = std::chrono::milliseconds(20)},
       true,
       "start"},
  };
  // Each case gets either a scripted server or a FullListener that never accepts, so the hook is
  // exercised while connecting, while waiting for the answer, and while reading the body.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<LoopbackServer> server;
    std::optional<FullListener> unreachable;
    if (c.reply) {
      server.emplace(std::vector<ScriptedReply>{*c.reply});
    } else {
      unreachable.emplace();
    }
    const std::thread::id caller = std::this_thread::get_id();
    int calls = 0;
    bool elsewhere = false;
    // Limits far beyond the test's time: only the hook can end the wait.
    CurlHttpClient client({.connectTimeout = std::chrono::seconds(60),
                           .idleLimit = std::chrono::seconds(60),
                           .whileWaiting = [&] {
                             elsewhere |= std::this_thread::get_id() != caller;
                             // Returns true for calls one to four and false on the fifth. calls ==
                             // 5 afterwards shows the hook is not called again once it says stop.
                             return ++calls < 5;
                           }});
    Outcome out = Perform(client, server ? server->port() : unreachable->port(), {});
    EXPECT_EQ(calls, 5);
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(out.sent, c.sent);
    EXPECT_TRUE(out.body.starts_with(c.bodyStart)) << out.body;
    EXPECT_LT(out.body.size(), 1000u);
    // timedOut stays false: the hook, not the deadline, ended the exchange. requestsLeft 0 and a
    // single recorded request show nothing more was sent afterwards.
    EXPECT_FALSE(out.budget.timedOut);
    EXPECT_EQ(out.budget.requestsLeft, 0);
    if (server) EXPECT_EQ(server->Requests().size(), 1u);
  }
}

// A hook that never says stop changes nothing of the exchange.
TEST(CurlHttpClient, WaitHookThatLetsGoChangesNothing) {
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"}});
  CurlHttpClient client({.whileWaiting = [] { return true; }});
  Outcome out = Perform(client, server.port(), {});
  EXPECT_TRUE(out.sent);
  EXPECT_EQ(out.body, "hello");
  // One request, no redirects: exactly one is taken from the budget.
  EXPECT_EQ(out.budget.requestsLeft, kRequests - 1);
}

TEST(CurlHttpClient, RefusesWhatCannotFormARequest) {
  CurlHttpClient client(kQuick);
  HttpHandle session = client.Open("a", std::nullopt);
  ASSERT_NE(session, kNoHandle);
  // Connect refuses an unknown session handle, a host that is empty or holds a blank or a line
  // break, and a port outside 0 to 65535. Port 0 is accepted.
  EXPECT_EQ(client.Connect(HttpHandle{999}, "h", 80), kNoHandle);
  EXPECT_EQ(client.Connect(session, "", 80), kNoHandle);
  EXPECT_EQ(client.Connect(session, "a b", 80), kNoHandle);
  EXPECT_EQ(client.Connect(session, "h\r\nX: y", 80), kNoHandle);
  EXPECT_EQ(client.Connect(session, "h", -1), kNoHandle);
  EXPECT_EQ(client.Connect(session, "h", 65536), kNoHandle);
  HttpHandle connection = client.Connect(session, "h", 0);
  ASSERT_NE(connection, kNoHandle);
  // OpenRequest refuses object names or verbs with blanks or line breaks, any version but
  // HTTP/1.1, and HEAD and PUT.
  EXPECT_EQ(client.OpenRequest(connection, "GET", "/a b", "HTTP/1.1", kPlain), kNoHandle);
  EXPECT_EQ(client.OpenRequest(connection, "GET", "/a\r\nX: y", "HTTP/1.1", kPlain), kNoHandle);
  EXPECT_EQ(client.OpenRequest(connection, "G T", "/", "HTTP/1.1", kPlain), kNoHandle);
  EXPECT_EQ(client.OpenRequest(connection, "GET", "/", "HTTP/9", kPlain), kNoHandle);
  EXPECT_EQ(client.OpenRequest(connection, "GET", "/", "HTTP/1.0", kPlain), kNoHandle);
  EXPECT_EQ(client.OpenRequest(connection, "HEAD", "/", "HTTP/1.1", kPlain), kNoHandle);
  EXPECT_EQ(client.OpenRequest(connection, "PUT", "/", "HTTP/1.1", kPlain), kNoHandle);

  HttpHandle request = client.OpenRequest(connection, "GET", "/", "HTTP/1.1", kPlain);
  ASSERT_NE(request, kNoHandle);
  char piece[8];
  // count starts at 7 so the test can see that the failed read sets it to 0.
  uint32_t count = 7;
  EXPECT_FALSE(client.ReadFile(request, piece, sizeof piece, &count));  // not sent yet
  EXPECT_EQ(count, 0u);
  // Headers cannot be queried before the request has been sent.
  uint32_t length = sizeof piece;
  EXPECT_FALSE(client.QueryRawHeaders(request, piece, &length));

  // Closing the session closes what was opened on it.
  EXPECT_TRUE(client.CloseHandle(session));
  // Each of these handles was already closed along with the session, so closing any of them, the
  // session included, fails.
  EXPECT_FALSE(client.CloseHandle(request));
  EXPECT_FALSE(client.CloseHandle(connection));
  EXPECT_FALSE(client.CloseHandle(session));
}

}  // namespace
}  // namespace zarvo
