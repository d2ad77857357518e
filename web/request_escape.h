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

}  // namespace zarvo

#endif  // ZARVO_WEB_REQUEST_ESCAPE_H_
