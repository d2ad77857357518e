// The shape rule of GBK text: character stepping for the character-aligned
// text primitives (FindText, SplitText, ReplaceText, TrimText, ...).
// Reading from a character start, a byte of 0x80 or more and the byte after
// it form one character, whatever that byte is; a lead byte in the last
// place is a lone lead byte and forms a character by itself.
//
// This is deliberately not GBK's real repertoire, which lives in
// text/gbk_model.h together with how the two rules relate and where each
// is used.
#ifndef ZARVO_TEXT_GBK_SCAN_H_
#define ZARVO_TEXT_GBK_SCAN_H_

#include <cstddef>
#include <string_view>

namespace zarvo::gbk {

// True iff `c` starts a two-byte character by the shape rule (0x80 or more).
inline bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Offset of the first occurrence of `needle` (not empty) in `hay` that
// begins at a character start, scanning characters from `from`, which
// counts as a character start. Compares byte for byte, or with A to Z folded
// on every compared byte when `foldCase`. Returns npos when there is none.
//
// Runs in time linear in the scanned bytes for a fixed needle: candidates
// come from memmem/memchr, and each is checked for alignment by looking back
// only as far as the last point known to start a character.
//
// Example: FindAligned("\xB0\xA1\xA1\xA1", 0, "\xA1\xA1", false) == 2.
size_t FindAligned(std::string_view hay, size_t from, std::string_view needle, bool foldCase);

}  // namespace zarvo::gbk

#endif  // ZARVO_TEXT_GBK_SCAN_H_
