// The page fetch's charset probe: the one test by which FetchPage decides
// that a body is UTF-8 and converts it to GBK. It recognises a single exact
// form, "charset=utf-8" in lower case; anything else ("charset=UTF-8",
// quotes, a declaration further into the page) leaves the body as it came.
// The charset of the Content-Type header outranks the body's text: a body
// whose headers name another charset is not converted for what it says.
//
// With it, the reading of a charset declaration (the name after "charset=",
// the charset of the Content-Type header), which the search's choice of
// conversion uses too.
#ifndef ZARVO_WEB_CHARSET_PROBE_H_
#define ZARVO_WEB_CHARSET_PROBE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/byte_buffer.h"
#include "text/text_value.h"

namespace zarvo {

// The marker, compared byte for byte.
inline constexpr char kUtf8CharsetMarker[] = "charset=utf-8";

// A marker in the body counts only when it starts before this 1-based
// byte position.
inline constexpr int32_t kCharsetProbeEnd = 500;

// FindFolded()
//
// Offset of the first occurrence of `needle` in `hay` at or after `from`,
// with A to Z folded, byte by byte (a body may be UTF-8, so no GBK
// character stepping); npos when there is none.
//
// Example: FindFolded("<META charset=x>", "<meta", 0) == 0
size_t FindFolded(std::string_view hay, std::string_view needle, size_t from);

// CharsetNamedIn()
//
// The charset named in `text` after the word "charset" (any case): blanks,
// "=", blanks, an optional quote, then the name up to a quote, ";", ",",
// ">", "/", a blank, a line break or the end. The first "charset" followed
// by "=" counts. Empty when there is none.
//
// Example: CharsetNamedIn("text/html; Charset = \"GBK\"") == "GBK"
std::string_view CharsetNamedIn(std::string_view text);

// HeaderCharset()
//
// The charset that the Content-Type line of `rawHeaders` (CR LF separated;
// its name in any case) names: of several such lines, the last that names
// one. Empty when none does.
//
// Example: HeaderCharset("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\n") == "gbk"
std::string_view HeaderCharset(std::string_view rawHeaders);

// IsUtf8CharsetName()
//
// True iff `name` is a name of UTF-8 ("utf-8", "utf8", "unicode-1-1-utf-8"),
// compared with A to Z folded.
//
// Example: IsUtf8CharsetName("UTF-8") == true; IsUtf8CharsetName("gbk") == false
bool IsUtf8CharsetName(std::string_view name);

// DeclaresUtf8Charset()
//
// Returns true iff "charset=utf-8" occurs anywhere in `rawHeaders`, or
// starts in `body` at a 1-based position below 500 while the headers name
// no charset other than UTF-8 (HeaderCharset, IsUtf8CharsetName): a page
// sent as "charset=gbk" keeps its bytes whatever its first lines say
// (`<script charset=utf-8 src=...>`). "charset=utf-8" is compared with
// case respected.
// FetchPage converts the body it hands back exactly when this holds for
// that body and the raw headers of its answer (the answer at the end of a
// "301" chain, or at its bound). A caller that asks again with the body it
// received and those raw headers gets the same answer: the conversion
// moves no ASCII byte later (no UTF-8 sequence grows in GBK) and keeps the
// marker itself.
//
// Example:
//   DeclaresUtf8Charset(ByteBuffer("<meta charset=utf-8>"), "") == true
//   DeclaresUtf8Charset(ByteBuffer(""), "Content-Type: text/html; charset=UTF-8\r\n") == false
//   DeclaresUtf8Charset(ByteBuffer("<script charset=utf-8>"), "Content-Type: text/html; charset=gbk\r\n")
//       == false
bool DeclaresUtf8Charset(const ByteBuffer& body, const Text& rawHeaders);

}  // namespace zarvo

#endif  // ZARVO_WEB_CHARSET_PROBE_H_
