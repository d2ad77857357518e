// Line breaks of a text, rewritten at the byte level: CR and LF are never
// part of a two-byte GBK character (nor of a UTF-8 sequence), so the bytes
// are scanned as they are.
#ifndef ZARVO_TEXT_LINE_BREAKS_H_
#define ZARVO_TEXT_LINE_BREAKS_H_

#include <string_view>

#include "text/text_value.h"

namespace zarvo {

// WithCrLfLineBreaks()
//
// `text` with every line break (CR LF, a lone LF or a lone CR) written as
// CR LF: the form a rich-text control gives its content back in. A text
// whose breaks are all CR LF already is returned untouched. Memory: the
// text is rewritten in its own buffer when that has room for the added
// bytes (a fetched page usually has); otherwise it is copied into a buffer
// of the exact new size, and the old one's memory is given back to the
// system as the copy passes it, so the peak stays near the larger of the
// two texts, not their sum.
//
// Example: "a\nb\rc\r\nd" gives "a\r\nb\r\nc\r\nd"; "a\n\rb" gives
// "a\r\n\r\nb".
Text WithCrLfLineBreaks(Text text);

// HasLoneCr()
//
// True iff `text` holds a CR that no LF follows: the one line break that
// a reader taking only LF as a line's end would not see.
//
// Example: HasLoneCr("a\r\nb\n") == false; HasLoneCr("a\rb") == true;
// HasLoneCr("a\r") == true
bool HasLoneCr(std::string_view text);

}  // namespace zarvo

#endif  // ZARVO_TEXT_LINE_BREAKS_H_
