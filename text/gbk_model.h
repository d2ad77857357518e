// GbkModel: GBK's real repertoire, read off the encoding engine (ICU's
// "windows-936", text/icu_codec.h) once per process, and everything that
// derives from it: the decode table (GBK to UTF-8), the encode table (UTF-8
// to GBK, text/gbk_encoder.h) and the character test the pattern matcher
// uses to work on GBK bytes directly. Internal to text/; other code uses
// text/encoding.h.
//
// Two rules say where a GBK character ends, on purpose:
//   - The shape rule (text/gbk_scan.h, gbk::IsLeadByte): a byte of 0x80 or
//     more and the byte after it are one character, whatever that byte is.
//     The text primitives (FindText, SplitText, TrimText, ...) step by it,
//     because that is their documented behaviour on any bytes, GBK or not.
//   - The real-character rule (here, IsPair): 80 and FF are characters of
//     one byte; a lead byte 81..FE takes the byte after it only where the
//     engine decodes the two as one character; elsewhere the lead alone
//     decodes to U+FFFD and the next byte starts a character. Everything
//     that must agree with the engine's decoding uses it: GBK to UTF-8, the
//     error count that guesses a page's charset, and the matcher, whose
//     engine sees the decoded text.
// On well-formed GBK the two agree. They differ on malformed bytes: the
// bytes 81 3C are one character by shape but a lone lead and "<" here.
//
// Get() is null when the engine's GBK lacks a property the tables rely on
// (ASCII only from ASCII bytes, no line break inside a character, every
// character one UTF-16 unit, no character that case folding takes for an
// ASCII letter, ...); callers then ask the engine directly.
//
// Example, for the bytes 61 D6 D0 81 3C:
//   IsStart at 0, 1, 3 and 4 (81 3C is a lead alone, then "<"), not at 2;
//   Count() == 4; RoundTrips() is false (the lead alone comes back as "?");
//   ToUtf8() == "a\xE4\xB8\xAD\xEF\xBF\xBD<"; ErrorCount() == 1.
#ifndef ZARVO_TEXT_GBK_MODEL_H_
#define ZARVO_TEXT_GBK_MODEL_H_

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zarvo {

class GbkModel {
 public:
  // The lead-byte range of two-byte characters.
  static constexpr unsigned char kFirstLead = 0x81;
  static constexpr unsigned char kLastLead = 0xFE;
  // What the engine decodes a byte sequence to that GBK does not define.
  static constexpr char16_t kReplacement = 0xFFFD;
  // An encode table entry for a character the table cannot answer for.
  static constexpr uint16_t kNoEntry = 0xFFFF;

  // The process's model, built on first use (or by Prepare()); null as said
  // above. Safe to call from any thread.
  static const GbkModel* Get();

  // Starts building the model on a thread of its own and returns at once,
  // so that its first user does not wait the whole build; a later Get()
  // waits for the rest. Calling it again does nothing.
  static void Prepare();

  static bool IsLeadRange(unsigned char b) { return b >= kFirstLead && b <= kLastLead; }

  // --- The character test (the real-character rule) ---

  // True iff lead byte `lead` (81..FE) and `second` form one character.
  bool IsPair(unsigned char lead, unsigned char second) const { return isPair_[Index(lead, second)]; }

  // True iff a character starts at byte `at` of `text` (0 and text.size()
  // included). Looks back only over the lead-range bytes right before `at`.
  bool IsStart(std::string_view text, size_t at) const;

  // The number of characters, which is also the number of UTF-16 units, in
  // `text` read from its start.
  size_t Count(std::string_view text) const;

  // True iff `text`, decoded from its start and encoded back to GBK, gives
  // the same bytes.
  bool RoundTrips(std::string_view text) const;

  // --- The decode table ---

  // The UTF-8 bytes of the GBK bytes `gbk`, exactly as the engine decodes
  // them (see codec::GbkToUtf8).
  std::string ToUtf8(std::string_view gbk) const;

  // How many pieces of `gbk` read as no character (see codec::GbkErrorCount).
  size_t ErrorCount(std::string_view gbk) const;

  // --- The encode table ---

  // What the engine makes of the BMP character `c` (above ASCII) alone: one
  // byte (a value below 0x100), two (first byte << 8 | second byte), or
  // kNoEntry. Example: Encoded(0x4E2D) == 0xD6D0; Encoded(0x0E01) == '?'.
  uint16_t Encoded(char16_t c) const { return encoded_[c]; }

  // True iff `c` may compose with the character before it (a combining mark
  // with no normalisation boundary before it). Surrogates, and so every
  // character beyond the BMP, answer true.
  bool MayCompose(char16_t c) const { return (marks_[c >> 6] >> (c & 63)) & 1; }

  // True iff GBK has a character of its own for the code point `c`: the
  // engine encodes it alone to something other than the substitute.
  bool Encodes(char32_t c) const;

 private:
  static constexpr size_t kPairs = (kLastLead - kFirstLead + 1) * 256;

  static size_t Index(unsigned char lead, unsigned char second) { return (lead - kFirstLead) * 256u + second; }
  static std::unique_ptr<GbkModel> Build();
  bool ReadDecoding();
  bool ReadEncoding();

  std::array<char16_t, 2> singles_{};      // what 80 and FF decode to
  std::array<char16_t, kPairs> pairs_{};   // what each pair decodes to, if one character
  std::bitset<kPairs> isPair_;             // lead + second byte is one character
  std::bitset<kPairs> pairsBack_;          // ... and it comes back as the same pair
  std::array<bool, 2> singlesBack_{};      // 80, FF come back as themselves
  std::array<uint16_t, 0x10000> encoded_{};
  std::array<uint64_t, 0x10000 / 64> marks_{};
};

}  // namespace zarvo

#endif  // ZARVO_TEXT_GBK_MODEL_H_
