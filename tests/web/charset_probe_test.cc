// The fetch's charset probe, and the promise the search relies on: asked
// again with the body the fetch handed back, it answers as it did for the
// fetch.
#include "web/charset_probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "tests/support/loopback_server.h"
#include "text/encoding.h"
#include "web/curl_http_client.h"
#include "web/fetch_page.h"

namespace zarvo {
namespace {

using ::zarvo::testing::LoopbackServer;

TEST(DeclaresUtf8Charset, ExactMarkerEarlyInTheBodyOrAnywhereInTheHeaders) {
  const std::string marker = kUtf8CharsetMarker;
  const struct {
    const char* name;
    std::string body;
    std::string headers;
    bool declares;
  } cases[] = {
      {"body, byte 1", marker, "", true},
      {"body, byte 499", std::string(498, 'x') + marker, "", true},
      {"body, byte 500", std::string(499, 'x') + marker, "", false},
      {"body, after a zero byte", std::string("a\0b", 3) + marker, "", true},
      {"body, capitals", "charset=UTF-8", "", false},
      {"headers", "", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n", true},
      {"headers, capitals", "", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n", false},
      {"headers, quoted", "", "Content-Type: text/html; charset=\"utf-8\"\r\n", false},
      {"nothing", "", "", false},
      // The header's charset outranks the body's text.
      {"body, headers naming GBK", marker, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\n\r\n", false},
      {"body, headers naming another charset in capitals", marker,
       "HTTP/1.1 200 OK\r\ncontent-type: text/html; Charset=ISO-8859-1\r\n\r\n", false},
      {"body, headers naming UTF-8 in capitals", marker,
       "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n", true},
      {"body, headers without a charset", marker, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", true},
      {"body, a charset in another header line", marker, "HTTP/1.1 200 OK\r\nX-Note: charset=gbk\r\n\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DeclaresUtf8Charset(ByteBuffer(c.body), Text(c.headers)), c.declares);
  }
}

TEST(HeaderCharset, TheLastContentTypeLineThatNamesOne) {
  const struct {
    const char* name;
    const char* headers;
    const char* want;
  } cases[] = {
      {"plain", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\n\r\n", "gbk"},
      {"any case, blanks and quotes", "content-TYPE: text/html; CharSet = \"GB2312\"\r\n", "GB2312"},
      {"the last line that names one",
       "Content-Type: a; charset=x\r\nContent-Type: b; charset=y\r\n"
       "Content-Type: c\r\n",
       "y"},
      {"another header line", "X-Content-Type: a; charset=x\r\n", ""},
      {"none", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HeaderCharset(c.headers), c.want);
  }
}

// Converting moves no ASCII byte later, so a body that declares itself
// still does once converted, whatever precedes the marker: Chinese, bytes
// that are not UTF-8, marks that compose, characters GBK lacks.
TEST(DeclaresUtf8Charset, ConvertedBodyAnswersAsTheOriginal) {
  const std::string pieces[] = {"\xE4\xB8\xAD", "\xFF", "\xE4\xB8", "e\xCC\x81", "\xF0\x9F\x98\x80", "<a>", "\x80"};
  std::mt19937 random(15);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 2000; ++round) {
    std::string body;
    while (body.size() < 498 - round % 300) body += pieces[pick(random)];
    body += kUtf8CharsetMarker;
    const ByteBuffer original(body);
    if (!DeclaresUtf8Charset(original, Text())) continue;
    ASSERT_TRUE(DeclaresUtf8Charset(Utf8ToGbkBytes(original), Text())) << ::testing::PrintToString(body);
  }
}

// At the end of a "301" chain cut by the bound, the answer handed back is
// converted exactly when its own headers say so, as for any answer.
TEST(DeclaresUtf8Charset, AnswerAtTheRedirectBoundIsConvertedAsItDeclares) {
  const CurlSettings quick{.connectTimeout = std::chrono::milliseconds(2000), .idleLimit = std::chrono::milliseconds(300)};
  for (const char* contentType : {"text/html; charset=utf-8", "text/html; charset=UTF-8"}) {
    SCOPED_TRACE(contentType);
    LoopbackServer server({{.bytes = std::string("HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1\r\n"
                                                 "Content-Type: ") +
                                     contentType + "\r\nContent-Length: 3\r\n\r\n\xE4\xB8\xAD"}});
    CurlHttpClient client(quick);
    Text raw;
    const ByteBuffer body =
        FetchPage({client, kFetchBodyLimit, 1}, Text(server.Address("/x")), {.noRedirect = 1, .rawHeaders = &raw});
    const bool declares = DeclaresUtf8Charset(body, raw);
    EXPECT_EQ(body, ByteBuffer(std::string(declares ? "\xD6\xD0" : "\xE4\xB8\xAD")));
    EXPECT_EQ(declares, std::string(contentType).ends_with("utf-8"));
  }
}

}  // namespace
}  // namespace zarvo
