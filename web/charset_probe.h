// The page fetch's charset probe: the one test by which FetchPage decides
// that a body is UTF-8 and converts it to GBK. It recognises a single exact
// form, "charset=utf-8" in lower case; anything else ("charset=UTF-8",
// quotes, a declaration further into the page) leaves the body as it came.
#ifndef ZARVO_WEB_CHARSET_PROBE_H_
#define ZARVO_WEB_CHARSET_PROBE_H_

#include <cstdint>

#include "text/byte_buffer.h"
#include "text/text_value.h"

namespace zarvo {

// The marker, compared byte for byte.
inline constexpr char kUtf8CharsetMarker[] = "charset=utf-8";

// A marker in the body counts only when it starts before this 1-based
// byte position.
inline constexpr int32_t kCharsetProbeEnd = 500;

// DeclaresUtf8Charset()
//
// Returns true iff "charset=utf-8" starts in `body` at a 1-based position
// below 500, or occurs anywhere in `rawHeaders` (case respected in both).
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
bool DeclaresUtf8Charset(const ByteBuffer& body, const Text& rawHeaders);

}  // namespace zarvo

#endif  // ZARVO_WEB_CHARSET_PROBE_H_
