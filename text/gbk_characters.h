// GbkCharacters: the characters of GBK bytes exactly as the encoding engine
// decodes them (codec::GbkToUtf8), for code that works on the GBK bytes
// themselves instead of decoding them first. Internal to text/; the pattern
// matcher uses it to run literal patterns on a GBK subject and to hand out
// group texts without a round through UTF-8.
//
// The engine's decoding differs from the stepping rule of text/gbk_scan.h:
// 80 and FF are characters of one byte, and a lead byte (81..FE) takes the
// byte after it only where the pair is one character; elsewhere the lead
// alone decodes to U+FFFD and the next byte starts a character.
//
// Everything here is read off the engine once per process. Get() is null
// when the engine's decoding lacks a property the direct work relies on
// (ASCII only from ASCII bytes, no line break inside a character, every
// character one UTF-16 unit, ...); callers then decode as before.
//
// Example, for the bytes 61 D6 D0 81 3C:
//   IsStart at 0, 1, 3 and 4 (81 3C is a lead alone, then "<"), not at 2;
//   Count() == 4; RoundTrips() is false (the lead alone comes back as "?").
#ifndef ZARVO_TEXT_GBK_CHARACTERS_H_
#define ZARVO_TEXT_GBK_CHARACTERS_H_

#include <array>
#include <bitset>
#include <cstddef>
#include <memory>
#include <string_view>

namespace zarvo {

class GbkCharacters {
 public:
  // The process's instance, built on first use; null as said above.
  static const GbkCharacters* Get();

  // True iff a character starts at byte `at` of `text` (0 and text.size()
  // included). Looks back only over the lead-range bytes right before `at`.
  bool IsStart(std::string_view text, size_t at) const;

  // The number of characters, which is also the number of UTF-16 units, in
  // `text` read from its start.
  size_t Count(std::string_view text) const;

  // True iff `text`, decoded from its start and encoded back to GBK
  // (codec::Utf8ToGbk), gives the same bytes.
  bool RoundTrips(std::string_view text) const;

  // True iff lead byte `lead` (81..FE) and `second` form one character.
  bool IsPair(unsigned char lead, unsigned char second) const { return pairs_[Index(lead, second)]; }

 private:
  static constexpr unsigned kFirstLead = 0x81;
  static constexpr unsigned kLastLead = 0xFE;
  static constexpr size_t kPairs = (kLastLead - kFirstLead + 1) * 256;

  static bool IsLeadRange(unsigned char b) { return b >= kFirstLead && b <= kLastLead; }
  static size_t Index(unsigned char lead, unsigned char second) { return (lead - kFirstLead) * 256u + second; }
  static std::unique_ptr<GbkCharacters> Build();

  std::bitset<kPairs> pairs_;       // lead + second byte is one character
  std::bitset<kPairs> pairsBack_;   // ... and it comes back as the same pair
  std::array<bool, 2> singlesBack_{};  // 80, FF come back as themselves
};

}  // namespace zarvo

#endif  // ZARVO_TEXT_GBK_CHARACTERS_H_
