// FetchPage: one complete HTTP exchange. It opens a session, connects,
// sends one request with its default header lines, reads the whole body and
// the raw response headers, closes every handle, and only then looks at the
// headers: it gathers the returned cookies, picks the Location, follows a
// "301" answer with a further exchange of its own, and converts a body that
// declares "charset=utf-8" from UTF-8 to GBK.
//
// The call blocks until it is done. It keeps nothing between calls. No
// failure is reported but one: a request that cannot be opened gives an
// empty body, and a send, read or header query that fails leaves what it
// left; a caller that asks (`whole`) learns whether the body came whole.
#ifndef ZARVO_WEB_FETCH_PAGE_H_
#define ZARVO_WEB_FETCH_PAGE_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "text/byte_buffer.h"
#include "text/text_value.h"
#include "web/http_client.h"

namespace zarvo {

// The user agent when the extra headers name none.
inline constexpr char kDefaultUserAgent[] =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; KQ9ZT; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; "
    ".NET CLR 3.5.21022)";

// The body is read in pieces of this many bytes.
inline constexpr uint32_t kReadPieceBytes = 1024;

// The raw headers are queried through a buffer of this many bytes; headers
// that do not fit with their terminating zero leave it as blanks.
inline constexpr uint32_t kRawHeaderBufferBytes = 5000;

// The bounds of one call, redirects included. A call holds at most one body
// at a time (the body of a "301" answer is released before the next request
// goes out), so its memory stays near one body whatever the chain.
//
// kFetchBodyLimit: reading stops after this many body bytes, and the call
//   goes on with them (a body cut there is not whole).
// kFetchRequestLimit: the requests of one call, the client's own redirects
//   and the "301" answers the call follows together. When it is reached the
//   last answer is handed back as it is: its body, `location` holding its
//   target, `rawHeaders` its headers.
// kFetchTimeLimit: every request of the call, connecting included, ends by
//   this time after the call began. Within it the client's own limits hold:
//   connecting gives up after 15 s, and a transfer ends after 30 s in which
//   no byte moved either way (see CurlHttpClient), so a silent server ends
//   the call within 45 s.
//
// A transfer ended by a time limit ends the call: the answer in hand is
// handed back with the body bytes that had arrived (not whole), and a
// "301" among them is not followed.
inline constexpr size_t kFetchBodyLimit = 64 * 1024 * 1024;
inline constexpr int32_t kFetchRequestLimit = 11;
inline constexpr std::chrono::milliseconds kFetchTimeLimit{120'000};

// What a fetch runs on: the HTTP client, and the bounds above (tests shorten
// them).
struct FetchSetup {
  HttpClient& client;
  size_t bodyLimit = kFetchBodyLimit;
  int32_t requestLimit = kFetchRequestLimit;
  std::chrono::milliseconds timeLimit = kFetchTimeLimit;
};

// FetchPage()
//
// Fetches `address` ([http:// or https://] host [:port] [path]) and returns
// the body, converted to GBK when "charset=utf-8" (exactly so, lower case)
// occurs in the raw headers, or starts within the body's first 499 bytes
// while the headers name no other charset (DeclaresUtf8Charset in
// web/charset_probe.h, which a caller can ask with the body and
// `rawHeaders` to learn whether this call converted). Empty when the
// session, connection or request cannot be opened; when that happens to
// the first request, no argument but `whole` is written. Optional inputs
// read as 0 or empty when omitted; omitted outputs (null pointers) are not
// written.
//
//   method           1: POST; anything else: GET. Non-zero sends a body.
//   postText         the body when `postBytes` is empty.
//   cookies          in/out. Non-empty: sent in a Cookie line. Supplied
//                    (non-null, even empty): no cookie store is used, and
//                    afterwards it holds its merge with the returned cookies.
//   returnedCookies  out: "name=value; " for each Set-Cookie line.
//   extraHeaders     in/out: header lines separated by CR LF; the default
//                    lines (Referer, Accept, Accept-Language, Content-Type)
//                    missing from it are appended, so it ends as the header
//                    text that was sent. A User-Agent line there is the agent.
//   location         out: the last "Location:" value, else the raw headers.
//   noRedirect       non-zero: the client follows no redirect itself.
//   postBytes        in/out: the body; when empty and `method` is non-zero,
//                    it is set to the bytes of `postText` first.
//   proxy            supplied: the proxy list "http=" + proxy (an empty
//                    value means direct access); omitted: direct access.
//   rawHeaders       out: the raw response headers, CR LF separated.
//   whole            out, always written: true iff the body handed back is
//                    the whole body of its answer: it ended where the answer
//                    said (its length, its last chunk or, with neither, the
//                    server's orderly close), no time limit ended it, and it
//                    stayed below the body bound (a body of exactly the
//                    bound counts as cut). False when no answer came.
//
// A "301" answer is followed when it has a non-empty Location line. An
// absolute "http://" or "https://" Location gets the path of the current
// address after it (a Location of a scheme and host alone thus keeps the
// path, and one with a path of its own gets the current path appended);
// any other Location ("/x", "x", "//host/x") is resolved against the
// address that answered (ResolveLocation). A Location that leads to
// another scheme is not followed: the "301" is handed back like any other
// answer, as one without a Location is. The next request has every
// optional parameter supplied. A step from HTTPS down to plain HTTP is
// never taken (MayRedirect), by the client or here. When a later request
// of the chain cannot be opened, the call ends with an empty body and the
// outputs hold what the "301" before it left: `location` its Location
// value, `rawHeaders` its headers, the cookies merged with its own.
//
// A "#" and what follows it in an address never reach a server: not in the
// request line, not in the Referer line. The rest of the address reaches
// them with each control byte and space percent-encoded (see
// EscapeRequestText); the cookies reach the Cookie line with each control
// byte percent-encoded (EscapeHeaderText), wherever they came from.
//
// Example:
//   ByteBuffer page = FetchPage("index.example/search/ABC/");
//   Text raw;
//   FetchPage("h/", std::nullopt, std::nullopt, nullptr, nullptr, nullptr, nullptr, std::nullopt,
//             nullptr, std::nullopt, &raw);   // raw == "HTTP/1.1 200 OK\r\n...\r\n\r\n"
ByteBuffer FetchPage(const Text& address, std::optional<int32_t> method = std::nullopt,
                     std::optional<Text> postText = std::nullopt, Text* cookies = nullptr,
                     Text* returnedCookies = nullptr, Text* extraHeaders = nullptr, Text* location = nullptr,
                     std::optional<int32_t> noRedirect = std::nullopt, ByteBuffer* postBytes = nullptr,
                     std::optional<Text> proxy = std::nullopt, Text* rawHeaders = nullptr, bool* whole = nullptr);

// The same on the client and bounds of `setup`; the form above runs on a
// fresh libcurl client with the standard limits.
ByteBuffer FetchPage(const FetchSetup& setup, const Text& address, std::optional<int32_t> method = std::nullopt,
                     std::optional<Text> postText = std::nullopt, Text* cookies = nullptr,
                     Text* returnedCookies = nullptr, Text* extraHeaders = nullptr, Text* location = nullptr,
                     std::optional<int32_t> noRedirect = std::nullopt, ByteBuffer* postBytes = nullptr,
                     std::optional<Text> proxy = std::nullopt, Text* rawHeaders = nullptr, bool* whole = nullptr);

// FetchPage's optional parameters by name; what is not named is omitted.
struct FetchOptions {
  std::optional<int32_t> method = std::nullopt;
  std::optional<Text> postText = std::nullopt;
  Text* cookies = nullptr;
  Text* returnedCookies = nullptr;
  Text* extraHeaders = nullptr;
  Text* location = nullptr;
  std::optional<int32_t> noRedirect = std::nullopt;
  ByteBuffer* postBytes = nullptr;
  std::optional<Text> proxy = std::nullopt;
  Text* rawHeaders = nullptr;
  bool* whole = nullptr;
};

// The same with the optional parameters named.
//
// Example:
//   Text raw;
//   bool whole = false;
//   ByteBuffer body = FetchPage(setup, "h/x", {.rawHeaders = &raw, .whole = &whole});
ByteBuffer FetchPage(const FetchSetup& setup, const Text& address, const FetchOptions& options);

}  // namespace zarvo

#endif  // ZARVO_WEB_FETCH_PAGE_H_
