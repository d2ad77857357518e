#include "web/fetch_page.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "text/encoding.h"
#include "text/text.h"
#include "web/charset_probe.h"
#include "web/cookies.h"
#include "web/curl_http_client.h"
#include "web/request_escape.h"
#include "web/url_pieces.h"

namespace zarvo {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kHttpVersion[] = "HTTP/1.1";
constexpr char kProxyListPrefix[] = "http=";
constexpr char kUserAgentMarker[] = "User-Agent:";
constexpr char kLineBreak[] = "\r\n";
constexpr char kRefererLine[] = "Referer: ";
constexpr char kAcceptLine[] = "\r\nAccept: */*";
constexpr char kLanguageLine[] = "\r\nAccept-Language: zh-cn";
constexpr char kContentTypeLine[] = "\r\nContent-Type: application/x-www-form-urlencoded";
constexpr char kCookieLine[] = "\r\nCookie: ";
constexpr char kStatusStart[] = "HTTP/1.1 ";
constexpr char kStatusEnd[] = " Moved";
constexpr char kFollowedStatus[] = "301";
// A body this small gives back the rest of its reservation; a copy of it is cheap.
constexpr size_t kShrinkBodiesUpTo = 1 << 20;

// The caller's variables, the same for every request of a "301" chain: each
// output is a variable, the caller's own or a local standing in for an
// omitted one.
struct Call {
  const FetchSetup& setup;
  int32_t method;
  const Text& postText;
  Text& returnedCookies;
  Text& extraHeaders;
  Text& location;
  int32_t noRedirect;
  ByteBuffer& postBytes;
  Text& rawHeaders;
};

// What changes along a "301" chain. `cookies` and `proxy` stay unset when
// the first caller omitted them, because that changes the behaviour; every
// followed request has them supplied.
struct Level {
  Text address;
  Text* cookies;
  std::optional<Text> proxy;
};

void AppendUnlessPresent(Text& headers, const char* name, const char* line) {
  if (FindText(headers, name) == -1) headers = ConcatText(headers, line);
}

// True iff the first five characters of `address`, lower-cased, are "https".
bool NamesHttps(const Text& address) { return CompareText(ToLowerCase(TextLeft(address, 5)), "https") == 0; }

// The body as returned, converted from UTF-8 to GBK when it or the raw
// headers declare "charset=utf-8"; the conversion writes over the body in
// its own buffer.
ByteBuffer ConvertDeclaredUtf8(ByteBuffer body, const Text& rawHeaders) {
  if (DeclaresUtf8Charset(body, rawHeaders)) body = Utf8ToGbkBytes(std::move(body));
  return body;
}

// One request of the chain, up to the header scan and the cookie merge.
// Returns the body, or sets `*next` to the address of a "301" answer that
// is to be followed and returns nothing, so its body is gone before the next
// request starts.
ByteBuffer FetchOne(const Call& c, const Level& level, HttpBudget& budget, std::optional<Text>* next) {
  HttpClient& client = c.setup.client;

  // 1. Verb.
  Text verb = c.method == 1 ? "POST" : "GET";

  // 2. User agent.
  Text agent = kDefaultUserAgent;
  if (FindText(c.extraHeaders, kUserAgentMarker, std::nullopt, true) != -1) {
    agent = TrimText(TextBetween(c.extraHeaders, kUserAgentMarker, kLineBreak));
    if (agent.empty()) agent = ValueAfterColon(c.extraHeaders);
  }

  // 3. Session.
  HttpHandle session =
      client.Open(agent, level.proxy ? std::optional<Text>(ConcatText(kProxyListPrefix, *level.proxy)) : std::nullopt);
  if (session == kNoHandle) return ByteBuffer();

  // 4. Connection.
  HttpHandle connection = client.Connect(session, UrlHost(level.address), UrlPort(level.address));
  if (connection == kNoHandle) {
    client.CloseHandle(session);
    return ByteBuffer();
  }

  // 5. Request flags.
  uint32_t flags = kHttpReload | kHttpNeedFile;
  if (level.cookies != nullptr) flags |= kHttpNoCookies;
  if (c.noRedirect != 0) flags |= kHttpNoAutoRedirect;
  flags |= NamesHttps(level.address) ? kHttpSecure : kHttpIgnoreRedirectToHttps;

  // 6. Request. A typed address must not end or split the request line.
  HttpHandle request =
      client.OpenRequest(connection, verb, EscapeRequestText(UrlPath(level.address)), kHttpVersion, flags);
  if (request == kNoHandle) {
    client.CloseHandle(connection);
    client.CloseHandle(session);
    return ByteBuffer();
  }

  // 7. Header text, built in the caller's variable. Cookies may hold bytes
  // a server sent; they must not split the Cookie line.
  if (FindText(c.extraHeaders, "Referer:") == -1) {
    Text referer = EscapeRequestText(level.address);
    c.extraHeaders = c.extraHeaders.empty() ? ConcatText(kRefererLine, referer)
                                            : ConcatText(c.extraHeaders, kLineBreak, kRefererLine, referer);
  }
  AppendUnlessPresent(c.extraHeaders, "Accept:", kAcceptLine);
  AppendUnlessPresent(c.extraHeaders, "Accept-Language:", kLanguageLine);
  AppendUnlessPresent(c.extraHeaders, "Content-Type:", kContentTypeLine);
  if (level.cookies != nullptr && !level.cookies->empty()) {
    c.extraHeaders = ConcatText(c.extraHeaders, kCookieLine, EscapeHeaderText(*level.cookies));
  }

  // 8. Send.
  if (c.method != 0) {
    if (c.postBytes.empty()) c.postBytes = TextToBytes(c.postText);
    client.SendRequest(request, c.extraHeaders, c.postBytes.view(), budget);
  } else {
    client.SendRequest(request, c.extraHeaders, "", budget);
  }

  // 9. Body, piece by piece, up to the bound. The whole bound is reserved
  // at once: untouched pages cost no memory, and the body then grows
  // without ever being copied.
  std::string bytes;
  bytes.reserve(std::min(c.setup.bodyLimit, kFetchBodyLimit));
  char piece[kReadPieceBytes];
  while (bytes.size() < c.setup.bodyLimit) {
    uint32_t want = static_cast<uint32_t>(std::min<size_t>(kReadPieceBytes, c.setup.bodyLimit - bytes.size()));
    uint32_t count = 0;
    client.ReadFile(request, piece, want, &count);
    if (count == 0) break;
    bytes.append(piece, std::min(count, want));
  }
  if (bytes.size() <= kShrinkBodiesUpTo) bytes.shrink_to_fit();
  ByteBuffer body(std::move(bytes));

  // 10. Raw headers, through a buffer of blanks that a failed query leaves.
  std::string buffer = BlankText(kRawHeaderBufferBytes).Release();
  uint32_t length = kRawHeaderBufferBytes;
  client.QueryRawHeaders(request, buffer.data(), &length);
  c.rawHeaders = Text(std::move(buffer));

  // 11. Close, innermost first.
  client.CloseHandle(request);
  client.CloseHandle(connection);
  client.CloseHandle(session);

  // 12. Header scan.
  TextArray lines = SplitText(c.rawHeaders, kLineBreak);
  c.returnedCookies = Text();
  Text target;  // this answer's last Location value
  for (const Text& line : lines.elements()) {
    if (FindText(line, "Location:") != -1) c.location = target = ValueAfterColon(line);
    if (FindText(line, "Set-Cookie") != -1) {
      c.returnedCookies = ConcatText(c.returnedCookies, TrimText(TextBetween(line, "Set-Cookie:", ";")), "; ");
    }
  }

  // 13. Cookie merge.
  if (level.cookies != nullptr) MergeCookies(level.cookies, &c.returnedCookies);

  // 14. Location fallback.
  if (c.location.empty()) c.location = c.rawHeaders;

  // 15. A "301" answer is followed only to a Location it names, never down
  // from HTTPS, and only while the budget lasts.
  Text status = TextBetween(c.rawHeaders, kStatusStart, kStatusEnd);
  if (CompareText(status, kFollowedStatus) == 0 && !target.empty() && budget.requestsLeft > 0 &&
      !budget.timedOut && Clock::now() < budget.deadline) {
    Text address = ConcatText(target, UrlPath(level.address));
    if (MayRedirect((flags & kHttpSecure) != 0, NamesHttps(address), flags)) {
      *next = std::move(address);
      return ByteBuffer();
    }
  }
  return body;
}

ByteBuffer Fetch(const Call& c, Level level) {
  HttpBudget budget{.deadline = Clock::now() + c.setup.timeLimit, .requestsLeft = c.setup.requestLimit};
  Text cookiesStandIn;
  for (;;) {
    std::optional<Text> next;
    ByteBuffer body = FetchOne(c, level, budget, &next);
    // 16. Charset, on the answer that ends the chain.
    if (!next) return ConvertDeclaredUtf8(std::move(body), c.rawHeaders);
    // The next request has every parameter supplied: the same variables, a
    // cookie text even when the caller gave none, and a proxy list.
    c.location = Text();
    if (level.cookies == nullptr) level.cookies = &cookiesStandIn;
    if (!level.proxy) level.proxy = Text();
    level.address = std::move(*next);
  }
}

}  // namespace

ByteBuffer FetchPage(const FetchSetup& setup, const Text& address, std::optional<int32_t> method,
                     std::optional<Text> postText, Text* cookies, Text* returnedCookies, Text* extraHeaders,
                     Text* location, std::optional<int32_t> noRedirect, ByteBuffer* postBytes,
                     std::optional<Text> proxy, Text* rawHeaders) {
  Text returnedCookiesStandIn, extraHeadersStandIn, locationStandIn, rawHeadersStandIn;
  ByteBuffer postBytesStandIn;
  Text postTextValue = postText.value_or(Text());
  return Fetch(Call{setup, method.value_or(0), postTextValue,
                    returnedCookies != nullptr ? *returnedCookies : returnedCookiesStandIn,
                    extraHeaders != nullptr ? *extraHeaders : extraHeadersStandIn,
                    location != nullptr ? *location : locationStandIn, noRedirect.value_or(0),
                    postBytes != nullptr ? *postBytes : postBytesStandIn,
                    rawHeaders != nullptr ? *rawHeaders : rawHeadersStandIn},
               Level{address, cookies, std::move(proxy)});
}

ByteBuffer FetchPage(const Text& address, std::optional<int32_t> method, std::optional<Text> postText, Text* cookies,
                     Text* returnedCookies, Text* extraHeaders, Text* location, std::optional<int32_t> noRedirect,
                     ByteBuffer* postBytes, std::optional<Text> proxy, Text* rawHeaders) {
  CurlHttpClient client;
  return FetchPage(FetchSetup{client}, address, method, std::move(postText), cookies, returnedCookies, extraHeaders,
                   location, noRedirect, postBytes, std::move(proxy), rawHeaders);
}

}  // namespace zarvo
