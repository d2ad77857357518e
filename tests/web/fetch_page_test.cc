// FetchPage against a real HTTP server on 127.0.0.1 that answers scripted
// bytes and records the bytes of every request.
#include "web/fetch_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/loopback_server.h"
#include "tests/support/tls_identity.h"
#include "web/curl_http_client.h"

namespace zarvo {
namespace {

using ::zarvo::testing::LoopbackServer;
using ::zarvo::testing::RefusedLoopbackPort;
using ::zarvo::testing::ScriptedReply;
using ::zarvo::testing::SelfSignedLoopbackIdentity;
using ::zarvo::testing::TlsIdentity;

// Short limits, so silent, stalled and refused servers end each call within a few seconds. The 300
// ms idle limit is what ends the stalled cases.
const CurlSettings kQuick{.connectTimeout = std::chrono::milliseconds(2000),
                          .idleLimit = std::chrono::milliseconds(300)};
const std::string kAgent = kDefaultUserAgent;
// The lines expected after the Referer value, so the text starts with CRLF.
const std::string kDefaultLines =
    "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded";

ByteBuffer Bytes(const std::string& s) { return ByteBuffer(s); }

// `text` with each "{TARGET}" replaced by `target`.
std::string Naming(std::string text, const std::string& target) {
  // Searching resumes after the inserted text, so a target that itself contained "{TARGET}" would
  // not be replaced again. The 8 is the length of "{TARGET}".
  for (size_t at = text.find("{TARGET}"); at != std::string::npos; at = text.find("{TARGET}", at + target.size())) {
    text.replace(at, 8, target);
  }
  return text;
}

// True iff every CR in `bytes` ends a line (is followed by LF).
bool NoBareCr(std::string_view bytes) {
  for (size_t at = bytes.find('\r'); at != std::string_view::npos; at = bytes.find('\r', at + 1)) {
    // A CR in the last byte counts as bare. Text with no CR at all passes.
    if (at + 1 == bytes.size() || bytes[at + 1] != '\n') return false;
  }
  return true;
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
 public:
  // Saves each variable's old value, or nullopt when it was unset, before overwriting it. The
  // destructor can then restore a set variable or unset an absent one.
  explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& settings) {
    for (const auto& [name, value] : settings) {
      const char* old = std::getenv(name.c_str());
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// `setup_` holds `client_`, so `client_` must be declared first: members are initialized in order
// of declaration.
class FetchPageTest : public ::testing::Test {
 protected:
  CurlHttpClient client_{kQuick};
  FetchSetup setup_{client_};
};

// The request bytes must be exactly these: request line, Host, User-Agent, then the four lines
// that were also written into `headers`, then the blank line, with no body.
TEST_F(FetchPageTest, SearchRequestCarriesFourDefaultLinesExactly) {
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\n\r\npage"}});
  const std::string address = server.Address("/search/ABC/");
  Text headers;
  EXPECT_EQ(FetchPage(setup_, address, {.extraHeaders = &headers}), Bytes("page"));
  const std::string lines = "Referer: " + address + kDefaultLines;
  EXPECT_EQ(headers, Text(lines));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], "GET /search/ABC/ HTTP/1.1\r\nHost: " + server.Address("") +
                                      "\r\nUser-Agent: " + kAgent + "\r\n" + lines + "\r\n\r\n");
}

// The form that takes only an address and runs on a client of its own, not the fixture's.
TEST_F(FetchPageTest, PlainFormRunsOnItsOwnClient) {
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npage"}});
  EXPECT_EQ(FetchPage(server.Address("/search/ABC/")), Bytes("page"));
}

// The caller's user-agent line replaces the default User-Agent line and appears where that line
// would. No second agent line is sent.
TEST_F(FetchPageTest, UserAgentLineTakesThePlaceOfTheDefaultAgent) {
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\n\r\n"}});
  Text headers = "user-agent: Mine/1";
  FetchPage(setup_, server.Address("/"), {.extraHeaders = &headers});
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], "GET / HTTP/1.1\r\nHost: " + server.Address("") + "\r\nuser-agent: Mine/1" +
                                      "\r\nReferer: " + server.Address("/") + kDefaultLines + "\r\n\r\n");
}

TEST_F(FetchPageTest, MethodChoosesTheVerbAndWhetherABodyGoes) {
  static const struct {
    int32_t method;
    const char* wantStart;
  } kCases[] = {
      {1, "POST /form HTTP/1.1\r\n"},
      {2, "GET /form HTTP/1.1\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.method);
    LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\n\r\ndone"}});
    ByteBuffer postBytes;
    EXPECT_EQ(FetchPage(setup_, server.Address("/form"),
                        {.method = c.method, .postText = Text("k=v&x=\xB0\xA1"), .postBytes = &postBytes}),
              Bytes("done"));
    EXPECT_EQ(postBytes, Bytes("k=v&x=\xB0\xA1"));
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    EXPECT_TRUE(request.starts_with(c.wantStart));
    // Both methods send a body. The post text is 6 ASCII bytes plus 2 high bytes, hence
    // Content-Length 8, placed right after the Content-Type line.
    EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 8\r\n\r\n"),
              std::string::npos);
    EXPECT_TRUE(request.ends_with("\r\n\r\nk=v&x=\xB0\xA1"));
  }
}

TEST_F(FetchPageTest, GathersSetCookieLinesAndMergesWhenCookiesAreSupplied) {
  // The four Set-Cookie lines in this answer feed all three blocks below.
  const std::string reply =
      "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nSet-Cookie:  b=2 ; HttpOnly\r\nSet-Cookie: bare=3\r\n"
      "set-cookie: lower=4; Path=/\r\n\r\n";  // the scan respects case: no cookie
  {
    SCOPED_TRACE("cookies omitted");
    LoopbackServer server({{.bytes = reply}});
    Text returned;
    FetchPage(setup_, server.Address("/"), {.returnedCookies = &returned});
    // Without a cookie text, each exact-case Set-Cookie line contributes its value up to the first
    // ';', trimmed, followed by "; ". "bare=3" has no ';' and contributes an empty item, and the
    // lower-case line contributes nothing.
    EXPECT_EQ(returned, Text("a=1; b=2; ; "));
    EXPECT_EQ(server.Requests()[0].find("Cookie:"), std::string::npos);
  }
  {
    SCOPED_TRACE("cookies supplied empty");
    LoopbackServer server({{.bytes = reply}});
    Text cookies, returned;
    FetchPage(setup_, server.Address("/"), {.cookies = &cookies, .returnedCookies = &returned});
    // When a cookie text is supplied, the returned items are joined by ";" with no space.
    EXPECT_EQ(returned, Text("a=1;b=2;;"));
    EXPECT_EQ(cookies, Text("a=1; b=2"));  // a trailing empty item falls away
    EXPECT_EQ(server.Requests()[0].find("Cookie:"), std::string::npos);
  }
  {
    SCOPED_TRACE("cookies supplied");
    LoopbackServer server({{.bytes = reply}});
    Text cookies = "a=0; s=1", returned;
    FetchPage(setup_, server.Address("/"), {.cookies = &cookies, .returnedCookies = &returned});
    // Values from the answer replace same-named cookies (a=0 becomes a=1) and go in front. Cookies
    // the answer did not name (s=1) follow. The empty middle item stays.
    EXPECT_EQ(cookies, Text("a=1; b=2; ; s=1"));
    // The request itself carried the cookies as supplied, before the merge.
    EXPECT_NE(server.Requests()[0].find(kDefaultLines + "\r\nCookie: a=0; s=1\r\n\r\n"), std::string::npos);
  }
}

// The location output gets the value of the last Location or Content-Location line, trimmed, with
// its colons kept. With neither line, an empty location receives the raw headers, and one that
// held text keeps it.
TEST_F(FetchPageTest, LocationIsTheLastLocationLineElseTheRawHeaders) {
  static const struct {
    const char* name;
    const char* headerLines;
    const char* before;
    const char* want;  // nullptr: the raw headers
  } kCases[] = {
      {"last of two lines, colons kept", "Location: /a\r\nLocation:  http://x:81/b \r\n", "", "http://x:81/b"},
      {"Content-Location counts", "Content-Location: /c\r\n", "", "/c"},
      {"none: the raw headers", "X: 1\r\n", "", nullptr},
      {"none, and not empty before: kept", "X: 1\r\n", "kept", "kept"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string head = std::string("HTTP/1.1 200 OK\r\n") + c.headerLines + "\r\n";
    LoopbackServer server({{.bytes = head + "body"}});
    Text location = c.before, raw;
    FetchPage(setup_, server.Address("/"), {.location = &location, .rawHeaders = &raw});
    // The raw headers end with the blank line, exactly as the server sent them.
    EXPECT_EQ(raw, Text(head));
    EXPECT_EQ(location, Text(c.want ? c.want : head));
  }
}

TEST_F(FetchPageTest, Follows301ItselfThroughAProxyListAndCookieMerge) {
  // The final server sets b=2. The 301 in front of it sets a=1 and names the server by host and
  // port only, so the path and query of the first address go along.
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\nSet-Cookie: b=2; Path=/\r\n\r\nnew page"}});
  // The Location names the server by its address; the path comes from the first address.
  LoopbackServer mover({{.bytes = "HTTP/1.1 301 Moved Permanently\r\nLocation: http://" + server.Address("") +
                                  "\r\nSet-Cookie: a=1; Path=/\r\n\r\nold page"}});
  const std::string first = mover.Address("/p?q=1");
  Text cookies = "s=1", returned, headers, location, raw;
  ByteBuffer body = FetchPage(setup_, first,
                              {.cookies = &cookies,
                               .returnedCookies = &returned,
                               .extraHeaders = &headers,
                               .location = &location,
                               .noRedirect = 1,
                               .rawHeaders = &raw});
  EXPECT_EQ(body, Bytes("new page"));
  ASSERT_EQ(mover.Requests().size(), 1u);
  ASSERT_EQ(server.Requests().size(), 1u);
  // The followed request has two Cookie lines: the caller's cookies as supplied, and those cookies
  // merged with what the 301 set. Its Referer is still the first address.
  EXPECT_EQ(server.Requests()[0], "GET /p?q=1 HTTP/1.1\r\nHost: " + server.Address("") + "\r\nUser-Agent: " + kAgent +
                                      "\r\nReferer: " + first + kDefaultLines +
                                      "\r\nCookie: s=1\r\nCookie: a=1; s=1\r\n\r\n");
  // The final answer's b=2 is merged in front of the text left by the 301.
  EXPECT_EQ(cookies, Text("b=2; a=1; s=1"));
  // Only the final answer's Set-Cookie lines are returned.
  EXPECT_EQ(returned, Text("b=2;"));
  EXPECT_EQ(raw, Text("HTTP/1.1 200 OK\r\nSet-Cookie: b=2; Path=/\r\n\r\n"));
  EXPECT_EQ(location, raw);
  // The headers output holds the lines of the last request, both Cookie lines included.
  EXPECT_EQ(headers, Text("Referer: " + first + kDefaultLines + "\r\nCookie: s=1\r\nCookie: a=1; s=1"));
}

// Before the fix a "301" without a Location line sent the next request to
// an address made of the raw headers (a host named "http"), and the client
// and the call could each pick a different Location line.
TEST_F(FetchPageTest, FollowsA301OnlyToTheLastLocationLineItNames) {
  // In the table below, a 301 on HTTP/1.1, with status text in any case, is followed only to the
  // value of an exact-case, non-empty Location line, and the last such line wins. A Location with
  // a path of its own gets the current path and query after it. A location the caller set
  // beforehand is never used as a target. With noRedirect 0 the client follows the 302 itself and
  // also takes the last line.
  static const struct {
    const char* name;
    const char* head;  // {TARGET} stands for the target server
    int32_t noRedirect;
    const char* locationBefore;
    const char* wantRequestLine;  // at the target; nullptr: not followed
  } kCases[] = {
      {"301 Moved", "HTTP/1.1 301 Moved Permanently\r\nLocation: http://{TARGET}\r\n", 1, "",
       "GET /p?q=1 HTTP/1.1"},
      {"status text in lower case", "HTTP/1.1 301 moved permanently\r\nLocation: http://{TARGET}\r\n", 1, "",
       "GET /p?q=1 HTTP/1.1"},
      {"a Location with a path of its own gets the current path after it",
       "HTTP/1.1 301 Moved Permanently\r\nLocation: http://{TARGET}/own\r\n", 1, "", "GET /own/p?q=1 HTTP/1.1"},
      {"two Location lines: the call takes the last",
       "HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:1\r\nLocation: http://{TARGET}\r\n", 1, "",
       "GET /p?q=1 HTTP/1.1"},
      {"two Location lines: the client takes the last",
       "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nLocation: http://{TARGET}/last\r\n", 0, "",
       "GET /last HTTP/1.1"},
      {"no Location line", "HTTP/1.1 301 Moved Permanently\r\nX: 1\r\n", 1, "", nullptr},
      {"no Location line, the caller's location set", "HTTP/1.1 301 Moved Permanently\r\nX: 1\r\n", 1,
       "http://{TARGET}", nullptr},
      {"an empty Location", "HTTP/1.1 301 Moved Permanently\r\nLocation: \r\n", 1, "", nullptr},
      {"a lower-case location line is no Location line",
       "HTTP/1.1 301 Moved Permanently\r\nlocation: http://{TARGET}\r\n", 1, "", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    LoopbackServer target({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nnew page"}});
    // Both answers carry Content-Length 8, so each ends at its length rather than at a close.
    const std::string head = Naming(c.head, target.Address("")) + "Content-Length: 8\r\n\r\n";
    LoopbackServer mover({{.bytes = head + "old page"}});
    Text location = Naming(c.locationBefore, target.Address("")), raw;
    ByteBuffer body = FetchPage(setup_, mover.Address("/p?q=1"),
                                {.location = &location, .noRedirect = c.noRedirect, .rawHeaders = &raw});
    EXPECT_EQ(mover.ConnectionCount(), 1u);
    if (c.wantRequestLine != nullptr) {
      EXPECT_EQ(body, Bytes("new page"));
      ASSERT_EQ(target.Requests().size(), 1u);
      EXPECT_TRUE(target.Requests()[0].starts_with(std::string(c.wantRequestLine) + "\r\n")) << target.Requests()[0];
    } else {
      EXPECT_EQ(body, Bytes("old page"));
      EXPECT_EQ(target.ConnectionCount(), 0u);
      EXPECT_EQ(raw, Text(head));
      // When the 301 is not followed, a location the caller set keeps its value, and an empty one
      // receives the raw headers.
      EXPECT_EQ(location, *c.locationBefore ? Naming(c.locationBefore, target.Address("")) : Text(head));
    }
  }
}

// Before the fix a cookie a server set with a bare CR in it went out in
// the next request's Cookie line as it was.
TEST_F(FetchPageTest, ACookieWithAControlByteStaysInItsLine) {
  LoopbackServer target({{.bytes = "HTTP/1.1 200 OK\r\n\r\nnew"}});
  LoopbackServer mover({{.bytes = "HTTP/1.1 301 Moved Permanently\r\nLocation: http://" + target.Address("") +
                                  "\r\nSet-Cookie: a=1\rInjected: yes; Path=/\r\nContent-Length: 0\r\n\r\n"}});
  // The bare CR inside the 301's Set-Cookie value and the 0x01 in the caller's cookies both leave
  // as percent escapes. In the expected line, the space after "Injected:" is gone as well.
  Text cookies = "s=1\x01";
  EXPECT_EQ(FetchPage(setup_, mover.Address("/p"), {.cookies = &cookies, .noRedirect = 1}), Bytes("new"));
  ASSERT_EQ(target.Requests().size(), 1u);
  const std::string request = target.Requests()[0];
  EXPECT_TRUE(NoBareCr(request)) << request;
  EXPECT_NE(request.find("\r\nCookie: s=1%01\r\nCookie: a=1%0DInjected:yes; s=1%01\r\n\r\n"), std::string::npos)
      << request;
}

TEST_F(FetchPageTest, AZeroByteBodyComesBackEmptyWithItsHeaders) {
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
  LoopbackServer server({{.bytes = head}});
  Text raw;
  EXPECT_TRUE(FetchPage(setup_, server.Address("/"), {.rawHeaders = &raw}).empty());
  EXPECT_EQ(raw, Text(head));
}

// The program reads no environment: before the fix a named proxy was
// skipped for every host when NO_PROXY was "*".
TEST_F(FetchPageTest, TheEnvironmentNeverChangesWhereARequestGoes) {
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\n\r\ndirect"}});
  LoopbackServer proxy({{.bytes = "HTTP/1.1 200 OK\r\n\r\nvia proxy"}});
  // A loopback port that refuses connections. Any request that obeyed these variables would fail
  // instead of reaching `server`.
  const std::string elsewhere = "http://127.0.0.1:" + std::to_string(RefusedLoopbackPort());
  {
    SCOPED_TRACE("direct access ignores every proxy variable");
    ScopedEnvironment environment({{"http_proxy", elsewhere},
                                   {"HTTP_PROXY", elsewhere},
                                   {"ALL_PROXY", elsewhere},
                                   {"all_proxy", elsewhere}});
    EXPECT_EQ(FetchPage(setup_, server.Address("/p")), Bytes("direct"));
  }
  {
    SCOPED_TRACE("a named proxy ignores NO_PROXY");
    ScopedEnvironment environment({{"NO_PROXY", "*"}, {"no_proxy", "*"}});
    EXPECT_EQ(FetchPage(setup_, "index.example/p", {.proxy = Text(proxy.Address(""))}), Bytes("via proxy"));
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // Through a named proxy the request line carries the absolute address with its port, showing
    // that the request went through the proxy despite NO_PROXY being "*".
    EXPECT_TRUE(proxy.Requests()[0].starts_with("GET http://index.example:80/p HTTP/1.1\r\n")) << proxy.Requests()[0];
  }
}

// HTTPS against a server whose self-signed certificate only this test's
// client trusts. Before the fix the client refused a step down to plain
// HTTP, and then the call followed the same "301" itself.
TEST(FetchPageHttps, FollowsWithinHttpsAndNeverStepsDown) {
  // One identity serves every case. Only clients given its certificate PEM trust it.
  const TlsIdentity identity = SelfSignedLoopbackIdentity();
  static const struct {
    const char* name;
    const char* firstHead;  // {TARGET} stands for the plain-HTTP server
    int32_t noRedirect;
    const char* wantBody;
    size_t wantSecureRequests;
  } kCases[] = {
      {"the client follows a redirect within HTTPS", "HTTP/1.1 302 Found\r\nLocation: /next\r\n", 0, "secure page", 2},
      {"the call follows a 301 within HTTPS", "HTTP/1.1 301 Moved Permanently\r\nLocation: https://{SELF}\r\n", 1,
       "secure page", 2},
      {"the client does not step down", "HTTP/1.1 302 Found\r\nLocation: http://{TARGET}/\r\n", 0, "old page", 1},
      {"neither the client nor the call steps down on a 301",
       "HTTP/1.1 301 Moved Permanently\r\nLocation: http://{TARGET}\r\n", 0, "old page", 1},
      {"the call does not step down", "HTTP/1.1 301 Moved Permanently\r\nLocation: http://{TARGET}\r\n", 1,
       "old page", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    LoopbackServer plain({{.bytes = "HTTP/1.1 200 OK\r\n\r\nplain page"}});
    // The secure server answers the first request with the case's head and "old page", and a
    // second request with "secure page". A follow within HTTPS therefore makes two connections to
    // it, and a follow that was refused leaves "old page" as the body.
    LoopbackServer secure({{.bytes = Naming(c.firstHead, plain.Address("")) + "Content-Length: 8\r\n\r\nold page"},
                           {.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nsecure page"}},
                          identity);
    CurlHttpClient client({.connectTimeout = std::chrono::seconds(5),
                           .idleLimit = std::chrono::seconds(5),
                           .trustedCertificates = identity.certificatePem});
    // Address gives host and port without a scheme, so the scheme is put in front.
    ByteBuffer body = FetchPage({client}, "https://" + secure.Address("/p"), {.noRedirect = c.noRedirect});
    EXPECT_EQ(body, Bytes(c.wantBody));
    EXPECT_EQ(secure.ConnectionCount(), c.wantSecureRequests);
    // The plain-HTTP server never gets a connection in any case, whether the client or the call
    // was asked to follow.
    EXPECT_EQ(plain.ConnectionCount(), 0u);
  }
}

TEST(FetchPageHttps, AServerTheClientDoesNotTrustGetsNoRequest) {
  const TlsIdentity identity = SelfSignedLoopbackIdentity();
  LoopbackServer secure({{.bytes = "HTTP/1.1 200 OK\r\n\r\nsecret"}}, identity);
  // This client is given no trusted certificate, so the TLS handshake fails. The server may see a
  // connection, but never a request line.
  CurlHttpClient client({.connectTimeout = std::chrono::seconds(5), .idleLimit = std::chrono::seconds(5)});
  EXPECT_TRUE(FetchPage({client}, "https://" + secure.Address("/p")).empty());
  ASSERT_LE(secure.Requests().size(), 1u);
  if (!secure.Requests().empty()) EXPECT_EQ(secure.Requests()[0].find("GET"), std::string::npos);
}

TEST_F(FetchPageTest, RedirectedCallWithoutCookiesCarriesNoCookieLine) {
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\n\r\nnew"}});
  LoopbackServer mover({{.bytes = "HTTP/1.1 301 Moved Permanently\r\nLocation: http://" + server.Address("") +
                                  "\r\nSet-Cookie: a=1\r\n\r\n"}});
  // Without a cookie text, the 301's Set-Cookie is not carried into the followed request.
  EXPECT_EQ(FetchPage(setup_, mover.Address("/p"), {.noRedirect = 1}), Bytes("new"));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].find("Cookie"), std::string::npos);
}

// Whether the body handed back is the whole body of its answer. Before the
// fix nothing told a cut body from a whole one. Every case also hands back
// what arrived, as before.
TEST_F(FetchPageTest, TellsWhetherTheBodyCameWhole) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // The default bound, well above every body in the table.
  static const size_t kNoBound = kFetchBodyLimit;
  const struct {
    const char* name;
    std::optional<ScriptedReply> reply;  // nullopt: nothing listens
    // In the table below, a body of exactly the bound counts as not whole, just like one over it.
    // A reset connection leaves its bytes unchecked. A silent server and a refused port give an
    // empty body that is not whole.
    size_t bodyLimit;
    bool whole;
    const char* body;  // nullptr: whatever arrived
  } cases[] = {
      {"to its length", ScriptedReply{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npage"}, kNoBound, true,
       "page"},
      {"to its last chunk", ScriptedReply{.bytes = chunked + "4\r\npage\r\n0\r\n\r\n"}, kNoBound, true, "page"},
      {"without a length, to the server's close", ScriptedReply{.bytes = "HTTP/1.1 200 OK\r\n\r\npage"}, kNoBound, true,
       "page"},
      {"an empty body", ScriptedReply{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, kNoBound, true, ""},
      {"closed before its length", ScriptedReply{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\npage"}, kNoBound,
       false, "page"},
      {"closed before its last chunk", ScriptedReply{.bytes = chunked + "4\r\npage\r\n"}, kNoBound, false, "page"},
      {"reset before its length",
       ScriptedReply{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\npage", .reset = true}, kNoBound, false,
       nullptr},
      {"stalled before its length",
       ScriptedReply{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\npage",
                     .after = ScriptedReply::After::kHoldOpen},
       kNoBound, false, "page"},
      {"over the body bound", ScriptedReply{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npage"}, 3, false,
       "pag"},
      {"exactly the body bound", ScriptedReply{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npage"}, 4, false,
       "page"},
      {"a silent server", ScriptedReply{.silent = true}, kNoBound, false, ""},
      {"nothing listening", std::nullopt, kNoBound, false, ""},
  };
  for (const auto& c : cases) {
    // Each case runs with `whole` starting false and starting true, so the result must be written
    // both ways.
    for (bool before : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", whole " << before << " before");
      std::optional<LoopbackServer> server;
      if (c.reply) server.emplace(std::vector<ScriptedReply>{*c.reply});
      // With no server, the request goes to a loopback port that refuses connections.
      const std::string address =
          server ? server->Address("/") : "127.0.0.1:" + std::to_string(RefusedLoopbackPort()) + "/";
      bool whole = before;
      // A setup with the case's body bound and the default for everything else.
      ByteBuffer body = FetchPage({client_, c.bodyLimit}, address, {.whole = &whole});
      EXPECT_EQ(whole, c.whole);
      if (c.body != nullptr) {
        EXPECT_EQ(body, Bytes(c.body));
      }
    }
  }
}

// A relative Location is resolved against the address that answered.
// Before the fix "/x" made an address without a host, and "ftp://h/"
// became a request to a host named "ftp".
TEST_F(FetchPageTest, FollowsA301WhereTheServerSaid) {
  // Locations are resolved against /a/b?q=1 on the server that answered. "x?y=1" becomes /a/x?y=1,
  // "../c" becomes /c, a query alone keeps /a/b, and a fragment is dropped. "//host/p" keeps the
  // current scheme. Schemes other than http are not followed.
  static const struct {
    const char* name;
    const char* location;         // {TARGET} stands for the other server
    bool toTarget;                // followed to the other server, else to the same
    const char* wantRequestLine;  // nullptr: not followed
  } kCases[] = {
      {"an absolute path", "/x", false, "GET /x HTTP/1.1"},
      {"a relative path", "x?y=1", false, "GET /a/x?y=1 HTTP/1.1"},
      {"a parent segment", "../c", false, "GET /c HTTP/1.1"},
      {"a query alone", "?z=2", false, "GET /a/b?z=2 HTTP/1.1"},
      {"a path with a fragment", "/x#top", false, "GET /x HTTP/1.1"},
      {"another host, the scheme left out", "//{TARGET}/p", true, "GET /p HTTP/1.1"},
      {"the scheme and host alone keep the current path", "http://{TARGET}", true, "GET /a/b?q=1 HTTP/1.1"},
      {"another scheme", "ftp://{TARGET}/f", true, nullptr},
      {"a mail address", "mailto:a@{TARGET}", true, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    LoopbackServer target({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nnew page"}});
    const std::string location = Naming(c.location, target.Address(""));
    const std::string head =
        "HTTP/1.1 301 Moved Permanently\r\nLocation: " + location + "\r\nContent-Length: 8\r\n\r\n";
    // A second reply, so a follow that stays on the same server is answered by it.
    LoopbackServer mover(
        {{.bytes = head + "old page"}, {.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nnew page"}});
    Text found, raw;
    bool whole = false;
    ByteBuffer body = FetchPage(setup_, mover.Address("/a/b?q=1"),
                                {.location = &found, .noRedirect = 1, .rawHeaders = &raw, .whole = &whole});
    // Every case ends on an answer complete to its Content-Length: the target's, or the 301's own
    // when it is not followed.
    EXPECT_TRUE(whole);
    if (c.wantRequestLine == nullptr) {
      EXPECT_EQ(body, Bytes("old page"));
      EXPECT_EQ(mover.ConnectionCount(), 1u);
      EXPECT_EQ(target.ConnectionCount(), 0u);
      // Unfollowed, the location holds the Location text as the server sent it, not a resolved
      // form.
      EXPECT_EQ(found, Text(location));
      EXPECT_EQ(raw, Text(head));
      continue;
    }
    EXPECT_EQ(body, Bytes("new page"));
    const LoopbackServer& next = c.toTarget ? target : mover;
    ASSERT_EQ(next.Requests().size(), c.toTarget ? 1u : 2u);
    const std::string request = next.Requests().back();
    EXPECT_EQ(request.substr(0, request.find("\r\n")), c.wantRequestLine);
  }
}

// When the next request of a chain cannot be opened, the outputs hold what
// the "301" before it left. Before the fix `location` was left empty.
TEST_F(FetchPageTest, ChainThatCannotGoOnEndsWithThe301) {
  const std::string head =
      "HTTP/1.1 301 Moved Permanently\r\nLocation: http://no_such!host/\r\nSet-Cookie: a=1; Path=/\r\n"
      "Content-Length: 8\r\n\r\n";
  LoopbackServer mover({{.bytes = head + "old page"}});
  Text cookies = "s=1", returned, location, raw;
  bool whole = true;
  ByteBuffer body = FetchPage(setup_, mover.Address("/p"),
                              {.cookies = &cookies,
                               .returnedCookies = &returned,
                               .location = &location,
                               .noRedirect = 1,
                               .rawHeaders = &raw,
                               .whole = &whole});
  // The body is empty and not whole, yet location, raw headers and cookies all describe the 301
  // that came before the chain ended.
  EXPECT_EQ(body, Bytes(""));
  EXPECT_FALSE(whole);
  EXPECT_EQ(location, Text("http://no_such!host/"));
  EXPECT_EQ(raw, Text(head));
  EXPECT_EQ(cookies, Text("a=1; s=1"));
  EXPECT_EQ(returned, Text("a=1;"));
}

// A fragment belongs to the client: it reaches neither the request line
// nor the Referer line. Before the fix both carried it.
TEST_F(FetchPageTest, NeverSendsAFragment) {
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npage"}});
  // The fragment is cut at '#' even though "/x?y" follows it. Both the request line and the
  // Referer end at "?q=1".
  EXPECT_EQ(FetchPage(setup_, server.Address("/p?q=1#part/x?y")), Bytes("page"));
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string request = server.Requests()[0];
  EXPECT_TRUE(request.starts_with("GET /p?q=1 HTTP/1.1\r\n")) << request;
  EXPECT_NE(request.find("\r\nReferer: " + server.Address("/p?q=1") + "\r\n"), std::string::npos) << request;
}

TEST_F(FetchPageTest, AnswersThatAreNot301OnHttp11AreHandedBack) {
  // In the table below, only a 301 on HTTP/1.1 is followed by the call itself. Neither a 302 nor
  // an HTTP/1.0 301 is followed with noRedirect set. With noRedirect 0 the client follows the 302
  // to /final and the server's second reply.
  static const struct {
    const char* name;
    const char* statusLine;
    int32_t noRedirect;
    const char* want;
  } kCases[] = {
      {"302 Moved", "HTTP/1.1 302 Moved Temporarily", 1, "moved body"},
      {"HTTP/1.0 301", "HTTP/1.0 301 Moved Permanently", 1, "moved body"},
      {"302 followed by the client itself", "HTTP/1.1 302 Moved Temporarily", 0, "final"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server({{.bytes = std::string(c.statusLine) + "\r\nLocation: /final\r\n\r\nmoved body"},
                           {.bytes = "HTTP/1.1 200 OK\r\n\r\nfinal"}});
    EXPECT_EQ(FetchPage(setup_, server.Address("/"), {.noRedirect = c.noRedirect}), Bytes(c.want));
  }
}

TEST_F(FetchPageTest, ConvertsBodiesThatDeclareUtf8) {
  const std::string marker = "charset=utf-8";
  const std::string han = "\xE4\xB8\xAD";  // U+4E2D in UTF-8; D6 D0 in GBK
  // The marker begins at 1-based byte `position`, after position - 1 'x' bytes. For 499, that is
  // 498 x bytes, so the marker starts at index 498.
  auto bodyWithMarkerAt = [&](size_t position, const std::string& m) {
    return std::string(position - 1, 'x') + m + han;
  };
  static const struct {
    const char* name;
    size_t position;
    bool upper;
    const char* contentType;
    bool converted;
  } kCases[] = {
      {"in the body at byte 1", 1, false, "text/html", true},
      {"in the body at byte 499", 499, false, "text/html", true},
      {"in the body at byte 500", 500, false, "text/html", false},
      {"in the headers only", 500, false, "text/html; charset=utf-8", true},
      {"in capitals, body and headers", 1, true, "text/html; charset=UTF-8", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string m = c.upper ? "charset=UTF-8" : marker;
    const std::string body = bodyWithMarkerAt(c.position, m);
    LoopbackServer server(
        {{.bytes = std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + c.contentType + "\r\n\r\n" + body}});
    // A converted body keeps its prefix and marker and has only the bytes after them converted.
    const std::string want = c.converted ? std::string(c.position - 1, 'x') + m + "\xD6\xD0" : body;
    EXPECT_EQ(FetchPage(setup_, server.Address("/")), Bytes(want));
  }
}

TEST_F(FetchPageTest, HeadersBeyondTheBufferLeaveBlanksButTheBodyComes) {
  // The X line alone exceeds the 5000-byte header buffer, so every header, Location and charset
  // included, is lost.
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\nX: " + std::string(5000, 'p') +
                                   "\r\nLocation: /x\r\nContent-Type: text/html; charset=utf-8\r\n\r\n\xE4\xB8\xAD"}});
  Text location, raw;
  ByteBuffer body = FetchPage(setup_, server.Address("/"), {.location = &location, .rawHeaders = &raw});
  const Text blanks(std::string(kRawHeaderBufferBytes, ' '));
  EXPECT_EQ(raw, blanks);
  EXPECT_EQ(location, blanks);
  // The body still arrives, unconverted.
  EXPECT_EQ(body, Bytes("\xE4\xB8\xAD"));  // the charset in the lost headers is not seen
}

TEST_F(FetchPageTest, ServersThatSayNothingOrRefuseGiveAnEmptyBody) {
  LoopbackServer silent({ScriptedReply{.silent = true}});
  Text raw, location;
  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(FetchPage(setup_, silent.Address("/"), {.location = &location, .rawHeaders = &raw}).empty());
  // Stops well short of 5 s because of kQuick's 300 ms idle limit.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));  // gave up, did not hang
  EXPECT_EQ(raw, Text(std::string(kRawHeaderBufferBytes, ' ')));

  // Emptied first, so the blanks checked next must come from the refused call.
  raw = Text();
  EXPECT_TRUE(
      FetchPage(setup_, "127.0.0.1:" + std::to_string(RefusedLoopbackPort()) + "/", {.rawHeaders = &raw}).empty());
  EXPECT_EQ(raw, Text(std::string(kRawHeaderBufferBytes, ' ')));
}

TEST_F(FetchPageTest, ReadsABodyOfSeveralMebibytesWhole) {
  // Over 6 MiB, sent without a length, and read to the close. The check that every byte is 'm'
  // shows the pieces were joined in order with nothing lost or added.
  const size_t kSize = 6 * 1024 * 1024 + 123;
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\n\r\n", .fillerBytes = kSize, .filler = 'm'}});
  ByteBuffer body = FetchPage(setup_, server.Address("/big"));
  EXPECT_EQ(body.size(), kSize);
  EXPECT_EQ(body.view().find_first_not_of('m'), std::string_view::npos);
}

}  // namespace
}  // namespace zarvo
