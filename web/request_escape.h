// Making a text safe for the request line and the header lines: a byte that
// would end or split such a line is percent-encoded, every other byte stays
// as it is. Whatever a caller types or a server answers reaches a request
// only through these.
#ifndef ZARVO_WEB_REQUEST_ESCAPE_H_
#define ZARVO_WEB_REQUEST_ESCAPE_H_

#include "text/text_value.h"

namespace zarvo {

// SplitsHeaderLine() and SplitsRequestLine()
//
// True iff byte `c` would end or split a header line: a control byte
// (0x00-0x1F, so CR, LF and TAB too) or DEL (0x7F). The request line is
// split by those and by the space as well.
// Example: SplitsHeaderLine('\r') == true; SplitsHeaderLine(' ') == false;
//          SplitsRequestLine(' ') == true; SplitsRequestLine('%') == false
inline bool SplitsHeaderLine(char c) {
  auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

inline bool SplitsRequestLine(char c) { return SplitsHeaderLine(c) || c == ' '; }

// EndsPathSegment()
//
// True iff byte `c`, inside one path segment of a request target, would end
// that segment or change what the target names: "/" (a further segment),
// "\" (a further segment to servers and parsers that read it as "/"), "?"
// (a query), "#" (a fragment), "%" (an escape of its own, which a server
// would decode), and every byte for which SplitsRequestLine holds. No
// other byte can: an authority is only read after "//", which needs "/".
// Example: EndsPathSegment('?') == true; EndsPathSegment(':') == false
inline bool EndsPathSegment(char c) {
  return c == '/' || c == '\\' || c == '?' || c == '#' || c == '%' || SplitsRequestLine(c);
}

// EscapeRequestText() and EscapeHeaderText()
//
// `text` with every byte for which SplitsRequestLine (SplitsHeaderLine,
// respectively) holds written as "%" and two upper-case hex digits. Works on
// raw bytes; no GBK byte is a control byte or a space, so two-byte
// characters pass whole. "%" itself is not encoded, so escaping twice
// changes nothing.
//
// Example:
//   EscapeRequestText("/search/A B\r\n/") == "/search/A%20B%0D%0A/"
//   EscapeRequestText("/\xB0\xA1%41") == "/\xB0\xA1%41"
//   EscapeHeaderText("a=1\rX: y; b=2") == "a=1%0DX: y; b=2"
Text EscapeRequestText(const Text& text);
Text EscapeHeaderText(const Text& text);

// EscapePathSegment()
//
// `text` as exactly one path segment: every byte for which EndsPathSegment
// holds written as "%" and two upper-case hex digits, every other byte as
// it is (letters, digits, "-", "_", "." and every byte of 0x80 or more, so
// GBK characters pass byte for byte; a GBK trail byte 0x5C is escaped like
// any "\", which a server decodes to the same byte). A text that is "." or
// ".." as a whole becomes "%2E" or "%2E%2E", so it is no dot segment that
// a server would resolve. What a server decodes from the result is `text`.
// The result holds no byte that EscapeRequestText changes.
//
// Example:
//   EscapePathSegment("A-1 x") == "A-1%20x"
//   EscapePathSegment("x?u=http://h/p") == "x%3Fu=http:%2F%2Fh%2Fp"
//   EscapePathSegment("..") == "%2E%2E"
Text EscapePathSegment(const Text& text);

}  // namespace zarvo

#endif  // ZARVO_WEB_REQUEST_ESCAPE_H_
