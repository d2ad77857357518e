// UTF-8 to GBK by a table read off the encoding engine once per process:
// the same bytes as codec::Utf8ToGbk() and codec::Utf8ToGbkComposed(), some
// times faster on web pages (ASCII markup around Chinese text), where the
// engine spends its time on the way through UTF-16. Internal to text/;
// other code uses text/encoding.h.
//
// The table holds, for every character of the Basic Multilingual Plane,
// the bytes the engine gives for that character alone. A text the table
// cannot answer for exactly is handed to the engine whole: a malformed
// sequence (the engine's substitution depends on what follows), a character
// beyond U+FFFF, and, for the composed form, a combining mark that may
// compose with the character before it.
//
// Example: Utf8ToGbkByTable("<b>\xE4\xB8\xAD</b>") == "<b>\xD6\xD0</b>"
#ifndef ZARVO_TEXT_GBK_ENCODER_H_
#define ZARVO_TEXT_GBK_ENCODER_H_

#include <string>
#include <string_view>

namespace zarvo::codec {

// Exactly codec::Utf8ToGbk(utf8). The result is written over `utf8` in its
// own buffer: a caller that moves its text in needs no second one.
std::string Utf8ToGbkByTable(std::string utf8);

// Exactly codec::Utf8ToGbkComposed(utf8), written over `utf8` in the same way.
std::string Utf8ToGbkComposedByTable(std::string utf8);

}  // namespace zarvo::codec

#endif  // ZARVO_TEXT_GBK_ENCODER_H_
