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
#include "web/resolve_location.h"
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
constexpr char kHttpScheme[] = "http://";
constexpr char kHttpsScheme[] = "https://";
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
  bool followed = false;  // a request of the chain after the first
};

// What one request of the chain brought: the body and whether it came
// whole, or the address of a "301" answer that is to be followed (its body
// is gone by then, so only one body is held at a time).
struct Answer {
  ByteBuffer body;
  bool whole = false;
  std::optional<Text> next;
};

// The handles of one request, closed innermost first by the destructor.
class Handles {
 public:
  explicit Handles(HttpClient& client) : client_(client) {}
  ~Handles() {
    for (HttpHandle handle : {request, connection, session}) {
      if (handle != kNoHandle) client_.CloseHandle(handle);
    }
  }
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;

  HttpHandle session = kNoHandle;
  HttpHandle connection = kNoHandle;
  HttpHandle request = kNoHandle;

 private:
  HttpClient& client_;
};

void AppendUnlessPresent(Text& headers, const char* name, const char* line) {
  if (FindText(headers, name) == -1) headers = ConcatText(headers, line);
}

// The agent: the value of a User-Agent line in `extraHeaders`, else the
// default one.
Text AgentFor(const Text& extraHeaders) {
  if (FindText(extraHeaders, kUserAgentMarker, std::nullopt, true) == -1) return kDefaultUserAgent;
  Text agent = TrimText(TextBetween(extraHeaders, kUserAgentMarker, kLineBreak));
  return agent.empty() ? ValueAfterColon(extraHeaders) : agent;
}

uint32_t RequestFlags(const Level& level, const Text& address, int32_t noRedirect) {
  uint32_t flags = kHttpReload | kHttpNeedFile;
  if (level.cookies != nullptr) flags |= kHttpNoCookies;
  if (noRedirect != 0) flags |= kHttpNoAutoRedirect;
  flags |= NamesHttps(address) ? kHttpSecure : kHttpIgnoreRedirectToHttps;
  return flags;
}

// Opens the session, the connection and the request; false when one of
// them cannot be opened (the destructor of `handles` closes the others).
// A typed address must not end or split the request line.
bool OpenHandles(const Call& c, const Level& level, const Text& address, uint32_t flags, Handles& handles) {
  HttpClient& client = c.setup.client;
  const Text verb = c.method == 1 ? "POST" : "GET";
  handles.session =
      client.Open(AgentFor(c.extraHeaders),
                  level.proxy ? std::optional<Text>(ConcatText(kProxyListPrefix, *level.proxy)) : std::nullopt);
  if (handles.session == kNoHandle) return false;
  handles.connection = client.Connect(handles.session, UrlHost(address), UrlPort(address));
  if (handles.connection == kNoHandle) return false;
  handles.request =
      client.OpenRequest(handles.connection, verb, EscapeRequestText(UrlPath(address)), kHttpVersion, flags);
  return handles.request != kNoHandle;
}

// The default lines missing from the caller's header text, and the Cookie
// line. Cookies may hold bytes a server sent; they must not split it.
void AppendDefaultLines(const Call& c, const Level& level, const Text& address) {
  if (FindText(c.extraHeaders, "Referer:") == -1) {
    Text referer = EscapeRequestText(address);
    c.extraHeaders = c.extraHeaders.empty() ? ConcatText(kRefererLine, referer)
                                            : ConcatText(c.extraHeaders, kLineBreak, kRefererLine, referer);
  }
  AppendUnlessPresent(c.extraHeaders, "Accept:", kAcceptLine);
  AppendUnlessPresent(c.extraHeaders, "Accept-Language:", kLanguageLine);
  AppendUnlessPresent(c.extraHeaders, "Content-Type:", kContentTypeLine);
  if (level.cookies != nullptr && !level.cookies->empty()) {
    c.extraHeaders = ConcatText(c.extraHeaders, kCookieLine, EscapeHeaderText(*level.cookies));
  }
}

// Sends the header text and, unless the verb is a plain GET, the body;
// true iff an answer came.
bool Send(const Call& c, HttpHandle request, HttpBudget& budget) {
  if (c.method == 0) return c.setup.client.SendRequest(request, c.extraHeaders, "", budget);
  if (c.postBytes.empty()) c.postBytes = TextToBytes(c.postText);
  return c.setup.client.SendRequest(request, c.extraHeaders, c.postBytes.view(), budget);
}

// The body, piece by piece, up to `limit` bytes, and whether it ended where
// its answer said: a body cut by the client, or that reaches the limit, is
// not whole. The whole bound is reserved at once: untouched pages cost no
// memory, and the body then grows without ever being copied.
Answer ReadBody(HttpClient& client, HttpHandle request, size_t limit) {
  std::string bytes;
  bytes.reserve(std::min(limit, kFetchBodyLimit));
  char piece[kReadPieceBytes];
  bool ended = false;
  while (bytes.size() < limit) {
    uint32_t want = static_cast<uint32_t>(std::min<size_t>(kReadPieceBytes, limit - bytes.size()));
    uint32_t count = 0;
    const bool read = client.ReadFile(request, piece, want, &count);
    if (count == 0) {
      ended = read;
      break;
    }
    bytes.append(piece, std::min(count, want));
  }
  if (bytes.size() <= kShrinkBodiesUpTo) bytes.shrink_to_fit();
  return Answer{.body = ByteBuffer(std::move(bytes)), .whole = ended, .next = std::nullopt};
}

// The raw headers, through a buffer of blanks that a failed query leaves.
void QueryRawHeaders(const Call& c, HttpHandle request) {
  std::string buffer = BlankText(kRawHeaderBufferBytes).Release();
  uint32_t length = kRawHeaderBufferBytes;
  c.setup.client.QueryRawHeaders(request, buffer.data(), &length);
  c.rawHeaders = Text(std::move(buffer));
}

// The header scan: the returned cookies and `location`. Returns this
// answer's last Location value. A followed request's `location` starts
// empty here, so until its answer is in, it holds the Location that led
// to it.
Text ScanHeaders(const Call& c, const Level& level) {
  if (level.followed) c.location = Text();
  TextArray lines = SplitText(c.rawHeaders, kLineBreak);
  c.returnedCookies = Text();
  Text target;
  for (const Text& line : lines.elements()) {
    if (FindText(line, "Location:") != -1) c.location = target = ValueAfterColon(line);
    if (FindText(line, "Set-Cookie") != -1) {
      c.returnedCookies = ConcatText(c.returnedCookies, TrimText(TextBetween(line, "Set-Cookie:", ";")), "; ");
    }
  }
  return target;
}

bool StartsWith(const Text& text, const char* lowerPrefix) {
  return CompareText(ToLowerCase(TextLeft(text, TextLength(lowerPrefix))), lowerPrefix) == 0;
}

// Where a "301" answer's Location `target` leads from `current`, or nullopt
// when it is not followed. An absolute HTTP or HTTPS Location gets the
// current path after it (a Location of a scheme and host alone thus keeps
// the path; callers rely on that form). Any other Location is a reference,
// resolved against the address that answered; one that leads to another
// scheme is not followed.
std::optional<Text> NextAddress(const Text& current, const Text& target) {
  if (StartsWith(target, kHttpScheme) || StartsWith(target, kHttpsScheme)) {
    return ConcatText(target, UrlPath(current));
  }
  const Text answered = ConcatText(NamesHttps(current) ? kHttpsScheme : kHttpScheme, UrlHost(current), ":",
                                   IntToText(UrlPort(current)), EscapeRequestText(UrlPath(current)));
  std::optional<RedirectTarget> resolved = ResolveLocation(answered, target);
  if (!resolved) return std::nullopt;
  return std::move(resolved->address);
}

// The body as returned, converted from UTF-8 to GBK when it or the raw
// headers declare "charset=utf-8"; the conversion writes over the body in
// its own buffer.
ByteBuffer ConvertDeclaredUtf8(ByteBuffer body, const Text& rawHeaders) {
  if (DeclaresUtf8Charset(body, rawHeaders)) body = Utf8ToGbkBytes(std::move(body));
  return body;
}

// One request of the chain, up to the header scan and the cookie merge. A
// fragment never leaves the call.
Answer FetchOne(const Call& c, const Level& level, HttpBudget& budget) {
  const Text address = WithoutFragment(level.address);
  const uint32_t flags = RequestFlags(level, address, c.noRedirect);
  Answer answer;
  {
    Handles handles(c.setup.client);
    if (!OpenHandles(c, level, address, flags, handles)) return answer;
    AppendDefaultLines(c, level, address);
    const bool answered = Send(c, handles.request, budget);
    answer = ReadBody(c.setup.client, handles.request, c.setup.bodyLimit);
    answer.whole = answer.whole && answered && !budget.timedOut;
    QueryRawHeaders(c, handles.request);
  }  // every handle is closed before the headers are looked at

  const Text target = ScanHeaders(c, level);
  if (level.cookies != nullptr) MergeCookies(level.cookies, &c.returnedCookies);
  if (c.location.empty()) c.location = c.rawHeaders;

  // A "301" answer is followed only to a Location it names, never down
  // from HTTPS, and only while the budget lasts.
  Text status = TextBetween(c.rawHeaders, kStatusStart, kStatusEnd);
  if (CompareText(status, kFollowedStatus) != 0 || target.empty() || budget.requestsLeft <= 0 || budget.timedOut ||
      Clock::now() >= budget.deadline) {
    return answer;
  }
  std::optional<Text> next = NextAddress(address, target);
  if (next && MayRedirect((flags & kHttpSecure) != 0, NamesHttps(*next), flags)) {
    answer = Answer{.body = ByteBuffer(), .whole = false, .next = std::move(next)};
  }
  return answer;
}

ByteBuffer Fetch(const Call& c, Level level, bool* whole) {
  HttpBudget budget{.deadline = Clock::now() + c.setup.timeLimit, .requestsLeft = c.setup.requestLimit};
  Text cookiesStandIn;
  for (;;) {
    Answer answer = FetchOne(c, level, budget);
    if (!answer.next) {
      if (whole != nullptr) *whole = answer.whole;
      // The charset, on the answer that ends the chain.
      return ConvertDeclaredUtf8(std::move(answer.body), c.rawHeaders);
    }
    // The next request has every parameter supplied: the same variables, a
    // cookie text even when the caller gave none, and a proxy list.
    if (level.cookies == nullptr) level.cookies = &cookiesStandIn;
    if (!level.proxy) level.proxy = Text();
    level.address = std::move(*answer.next);
    level.followed = true;
  }
}

}  // namespace

ByteBuffer FetchPage(const FetchSetup& setup, const Text& address, const FetchOptions& options) {
  Text returnedCookiesStandIn, extraHeadersStandIn, locationStandIn, rawHeadersStandIn;
  ByteBuffer postBytesStandIn;
  const Text postText = options.postText.value_or(Text());
  auto orStandIn = [](auto* variable, auto& standIn) -> auto& { return variable != nullptr ? *variable : standIn; };
  return Fetch(Call{.setup = setup,
                    .method = options.method.value_or(0),
                    .postText = postText,
                    .returnedCookies = orStandIn(options.returnedCookies, returnedCookiesStandIn),
                    .extraHeaders = orStandIn(options.extraHeaders, extraHeadersStandIn),
                    .location = orStandIn(options.location, locationStandIn),
                    .noRedirect = options.noRedirect.value_or(0),
                    .postBytes = orStandIn(options.postBytes, postBytesStandIn),
                    .rawHeaders = orStandIn(options.rawHeaders, rawHeadersStandIn)},
               Level{.address = address, .cookies = options.cookies, .proxy = options.proxy}, options.whole);
}

ByteBuffer FetchPage(const FetchSetup& setup, const Text& address, std::optional<int32_t> method,
                     std::optional<Text> postText, Text* cookies, Text* returnedCookies, Text* extraHeaders,
                     Text* location, std::optional<int32_t> noRedirect, ByteBuffer* postBytes,
                     std::optional<Text> proxy, Text* rawHeaders, bool* whole) {
  return FetchPage(setup, address,
                   FetchOptions{.method = method,
                                .postText = std::move(postText),
                                .cookies = cookies,
                                .returnedCookies = returnedCookies,
                                .extraHeaders = extraHeaders,
                                .location = location,
                                .noRedirect = noRedirect,
                                .postBytes = postBytes,
                                .proxy = std::move(proxy),
                                .rawHeaders = rawHeaders,
                                .whole = whole});
}

ByteBuffer FetchPage(const Text& address, std::optional<int32_t> method, std::optional<Text> postText, Text* cookies,
                     Text* returnedCookies, Text* extraHeaders, Text* location, std::optional<int32_t> noRedirect,
                     ByteBuffer* postBytes, std::optional<Text> proxy, Text* rawHeaders, bool* whole) {
  CurlHttpClient client;
  return FetchPage(FetchSetup{client}, address, method, std::move(postText), cookies, returnedCookies, extraHeaders,
                   location, noRedirect, postBytes, std::move(proxy), rawHeaders, whole);
}

}  // namespace zarvo
