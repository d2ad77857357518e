// Text encoding conversion between UTF-8, UTF-16 and GBK. Pages arrive in
// UTF-8 while every Text is GBK (code page 936), so these conversions sit
// at the two edges: web pages coming in, and the window's UTF-16 strings.
//
// UTF-16 travels in a ByteBuffer as little-endian 16-bit units without a
// byte-order mark; a unit count is the length divided by two, and an odd
// last byte is ignored. Code pages go by their Windows numbers:
//   936    GBK
//   65001  UTF-8
//   0      the ANSI code page, which is GBK here
// Any other number converts nothing and gives an empty result.
//
// No conversion rejects its input: a malformed UTF-8 or GBK sequence
// decodes to U+FFFD (one per maximal malformed piece, so a stray byte or a
// character cut short costs one '?' in GBK and nothing around it), and a
// character that GBK lacks (or an unpaired surrogate) encodes to one '?'
// (to U+FFFD in UTF-8). That includes the characters that show nothing: a
// byte-order mark, a zero-width space or joiner, a soft hyphen, a variation
// selector each become one '?', never nothing. Every result is a new value;
// the functions keep no state and may run on any thread.
#ifndef ZARVO_TEXT_ENCODING_H_
#define ZARVO_TEXT_ENCODING_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/byte_buffer.h"
#include "text/text_value.h"

namespace zarvo {

// Windows numbers of the code pages we convert.
inline constexpr int32_t kCodePageAnsi = 0;
inline constexpr int32_t kCodePageGbk = 936;
inline constexpr int32_t kCodePageUtf8 = 65001;

// PrepareEncodingTables()
//
// Starts reading the tables that the conversions and the pattern matcher
// take off the encoding engine (GBK's repertoire, a few milliseconds of
// work) on a thread of its own, and returns at once, so that the first
// search after start-up does not wait for them; a conversion that needs
// them before they are ready waits only for the rest. Calling it again does
// nothing. Without it, the first conversion that needs them builds them.
void PrepareEncodingTables();

// Utf8ToUtf16Bytes()
//
// The UTF-16 units of all the bytes of `utf8`, zero bytes included, with no
// terminating unit. Empty input gives an empty buffer.
//
// Example: Utf8ToUtf16Bytes(E4 B8 AD) holds 2D 4E
ByteBuffer Utf8ToUtf16Bytes(const ByteBuffer& utf8);

// Utf8ToGbkBytes()
//
// The GBK bytes of all the bytes of `utf8`, zero bytes included, with no
// terminating zero. A base letter followed by a combining mark converts as
// their precomposed character when GBK has it; when GBK lacks it, the base
// stays and the mark becomes '?'. Only this conversion composes. The GBK
// bytes are written over the UTF-8 ones: moving a page in costs no second
// buffer of its size.
//
// Example:
//   Utf8ToGbkBytes(E4 B8 AD) holds D6 D0
//   Utf8ToGbkBytes("e" CC 81) holds A8 A6        // e + U+0301 as é
//   Utf8ToGbkBytes("a" CC 88) holds 61 3F        // a + U+0308: GBK has no ä
//   Utf8ToGbkBytes("a" E2 80 8B "b") holds 61 3F 62   // zero-width space
ByteBuffer Utf8ToGbkBytes(ByteBuffer utf8);

// TextToUtf16Bytes()
//
// The UTF-16 units of `text` read in `codePage` (omitted: 65001), followed
// by one zero unit. Empty for a code page we do not know.
//
// Example:
//   TextToUtf16Bytes("") holds 00 00
//   TextToUtf16Bytes("\xD6\xD0", 936) holds 2D 4E 00 00
ByteBuffer TextToUtf16Bytes(const Text& text, std::optional<int32_t> codePage = std::nullopt);

// Utf16BytesToText()
//
// The units of `units` up to the first zero unit (or all of them when there
// is none), encoded in `codePage` (omitted: 0, the ANSI code page, GBK).
// Empty for a code page we do not know.
//
// Example:
//   Utf16BytesToText(2D 4E 00 00 41 00) == "\xD6\xD0"
//   Utf16BytesToText(2D 4E, 65001) == "\xE4\xB8\xAD"
//   Utf16BytesToText(61 00 0B 20 62 00) == "a?b"      // U+200B
Text Utf16BytesToText(const ByteBuffer& units, std::optional<int32_t> codePage = std::nullopt);

// Utf8TextToGbk()
//
// `text`, whose bytes are UTF-8, in GBK; the same as
// Utf16BytesToText(TextToUtf16Bytes(text), 936). No composition here. As
// with Utf8ToGbkBytes, the GBK bytes are written over the UTF-8 ones.
//
// Example:
//   Utf8TextToGbk("\xE4\xB8\xAD") == "\xD6\xD0"
//   Utf8TextToGbk("e\xCC\x81") == "e?"
//   Utf8TextToGbk("\xEF\xBB\xBFa") == "?a"          // byte-order mark
Text Utf8TextToGbk(Text text);

// Utf8ErrorCount()
// GbkErrorCount()
//
// How many malformed pieces `bytes` holds when read as UTF-8, or as GBK;
// zero iff the bytes are well-formed in that encoding. Both step over runs
// of ASCII quickly.
//
// UTF-8: as many as the U+FFFD that Utf8ToUtf16Bytes puts in for them.
// Each maximal piece that cannot be completed counts once: a stray
// continuation byte, a lead byte cut short (by the end or by a byte that
// cannot follow), an overlong form, a surrogate, a code point above
// U+10FFFF, a byte C0, C1 or F5..FF.
//
// GBK: a byte 80 or FF, a lead byte 81..FE not followed by a trail byte
// 40..7E or 80..FE (the lead counts once, the byte after it is read
// afresh), a lead byte at the end, and a pair that is no character: one the
// code page lacks, or one in GBK's user-defined areas (AAA1..AFFE,
// F8A1..FEFE, A140..A7A0), which no font shows. UTF-8 read as GBK often
// pairs a continuation byte AA..AF with the next lead byte (AD E6).
//
// Example:
//   Utf8ErrorCount("\xE4\xB8\xAD") == 0    Utf8ErrorCount("\xD6\xD0") == 2
//   Utf8ErrorCount("\xE4\xB8" "a") == 1     // cut short: one piece
//   GbkErrorCount("\xD6\xD0") == 0          GbkErrorCount("a\xD6") == 1
//   GbkErrorCount("\xAD\xE6") == 1          // user-defined area
//   GbkErrorCount("\xE7\x94\xB5\xE5\xBD\xB1") == 0   // 电影 in UTF-8 reads as GBK
size_t Utf8ErrorCount(std::string_view bytes);
size_t GbkErrorCount(std::string_view bytes);

}  // namespace zarvo

#endif  // ZARVO_TEXT_ENCODING_H_
