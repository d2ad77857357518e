// UTF-8 to GBK by the encode table of text/gbk_model.h: the same bytes as
// codec::Utf8ToGbk() and codec::Utf8ToGbkComposed(), some times faster on
// web pages (ASCII markup around Chinese text), where the engine spends its
// time on the way through UTF-16. Internal to text/; other code uses
// text/encoding.h.
//
// The table holds, for every character of the Basic Multilingual Plane,
// the bytes the engine gives for that character alone. Where it cannot
// answer exactly (a malformed sequence, whose substitution depends on what
// follows; a character beyond U+FFFF; for the composed form, a combining
// mark that may compose with the character before it) the engine converts
// only that stretch: from the character before it up to the next character
// the table answers for. So one odd character costs one short call of the
// engine, wherever it stands. Without the model, the engine converts all.
//
// Example: Utf8ToGbkByTable("<b>\xE4\xB8\xAD</b>") == "<b>\xD6\xD0</b>"
#ifndef ZARVO_TEXT_GBK_ENCODER_H_
#define ZARVO_TEXT_GBK_ENCODER_H_

#include <string>
#include <string_view>

namespace zarvo::codec {

// Exactly codec::Utf8ToGbk(utf8). The result is written over `utf8` in its
// own buffer: a caller that moves its text in needs no second one (only
// without the model does the engine convert it into a new one).
std::string Utf8ToGbkByTable(std::string utf8);

// Exactly codec::Utf8ToGbkComposed(utf8), written over `utf8` in the same way.
std::string Utf8ToGbkComposedByTable(std::string utf8);

}  // namespace zarvo::codec

#endif  // ZARVO_TEXT_GBK_ENCODER_H_
