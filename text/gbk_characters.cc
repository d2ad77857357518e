#include "text/gbk_characters.h"

#include <cstdint>
#include <string>

#include "text/byte_scan.h"
#include "text/icu_codec.h"

namespace zarvo {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
// What the engine lets an ASCII letter match besides its two cases
// (U+212A KELVIN SIGN for k, U+017F LONG S for s): no character may decode
// to them, or a pattern folding case would see more than ASCII letters.
constexpr char16_t kKelvinSign = 0x212A;
constexpr char16_t kLongS = 0x017F;

// A byte that cannot be part of a character: it ends every probe piece.
char Separator(unsigned second) { return second == '\n' ? '\r' : '\n'; }

// True iff `unit` may be what a non-ASCII byte sequence decodes to.
bool IsPlainUnit(char16_t unit) {
  return unit >= 0x80 && !(unit >= 0xD800 && unit <= 0xDFFF) && unit != kKelvinSign && unit != kLongS;
}

}  // namespace

const GbkCharacters* GbkCharacters::Get() {
  static const std::unique_ptr<GbkCharacters> characters = Build();
  return characters.get();
}

std::unique_ptr<GbkCharacters> GbkCharacters::Build() {
  auto built = std::make_unique<GbkCharacters>();
  // 1. How every lead byte and every byte after it decode: each probe is the
  // two bytes and a separator, all decoded in one call.
  std::string probe;
  for (unsigned b = 0; b < 0x80; ++b) probe += static_cast<char>(b);
  for (unsigned single : {0x80u, 0xFFu}) {
    for (unsigned second = 0; second < 256; ++second) {
      probe += static_cast<char>(single);
      probe += static_cast<char>(second);
      probe += Separator(second);
    }
  }
  for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
    for (unsigned second = 0; second < 256; ++second) {
      probe += static_cast<char>(lead);
      probe += static_cast<char>(second);
      probe += Separator(second);
    }
  }
  const std::u16string units = codec::GbkToUtf16(probe);
  size_t at = 0;
  for (char16_t b = 0; b < 0x80; ++b) {
    if (at >= units.size() || units[at++] != b) return nullptr;
  }
  // The units of the next piece, up to its separator.
  auto piece = [&](unsigned second) -> std::u16string_view {
    const size_t end = units.find(static_cast<char16_t>(Separator(second)), at);
    if (end == std::u16string::npos) return {};
    std::u16string_view found(units.data() + at, end - at);
    at = end + 1;
    return found;
  };
  // 80 and FF are characters of their own, whatever follows.
  for (int single = 0; single < 2; ++single) {
    for (unsigned second = 0; second < 256; ++second) {
      std::u16string_view p = piece(second);
      if (p.size() < 2 || !IsPlainUnit(p[0])) return nullptr;
    }
  }
  for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
    for (unsigned second = 0; second < 256; ++second) {
      std::u16string_view p = piece(second);
      const bool pair = p.size() == 1;
      if (pair && !IsPlainUnit(p[0])) return nullptr;
      if (!pair && (p.size() != 2 || p[0] != kReplacement)) return nullptr;
      // No line break inside a character; and any two lead-range bytes are
      // one character, which the look-back of IsStart relies on.
      if (pair && (second == '\n' || second == '\r')) return nullptr;
      if (!pair && IsLeadRange(static_cast<unsigned char>(second))) return nullptr;
      built->pairs_[Index(static_cast<unsigned char>(lead), static_cast<unsigned char>(second))] = pair;
    }
  }
  if (at != units.size()) return nullptr;

  // 2. Which characters come back as the same bytes: every ASCII byte,
  // 80, FF and every pair, each followed by a line feed, decoded and encoded
  // back the way the matcher did before it worked on GBK.
  std::string characters;
  for (unsigned b = 0; b < 0x80; ++b) {
    if (b == '\n') continue;
    characters += static_cast<char>(b);
    characters += '\n';
  }
  characters += "\x80\n\xFF\n";
  for (size_t k = 0; k < kPairs; ++k) {
    if (!built->pairs_[k]) continue;
    characters += static_cast<char>(kFirstLead + k / 256);
    characters += static_cast<char>(k % 256);
    characters += '\n';
  }
  const std::string back = codec::Utf8ToGbk(codec::GbkToUtf8(characters));
  size_t from = 0;
  size_t read = 0;
  auto cameBack = [&](size_t length) {
    const size_t end = back.find('\n', from);
    if (end == std::string::npos) return false;
    const bool same = back.compare(from, end - from, characters, read, length) == 0;
    from = end + 1;
    read += length + 1;
    return same;
  };
  for (unsigned b = 0; b < 0x80; ++b) {
    if (b != '\n' && !cameBack(1)) return nullptr;  // ASCII is taken as coming back
  }
  built->singlesBack_[0] = cameBack(1);
  built->singlesBack_[1] = cameBack(1);
  for (size_t k = 0; k < kPairs; ++k) {
    if (built->pairs_[k]) built->pairsBack_[k] = cameBack(2);
  }
  if (from != back.size()) return nullptr;
  return built;
}

bool GbkCharacters::IsStart(std::string_view text, size_t at) const {
  if (at == 0 || at >= text.size()) return true;
  // The byte before a run of lead-range bytes ends a character, and within
  // the run every two bytes are one character.
  size_t runStart = at;
  while (runStart > 0 && IsLeadRange(static_cast<unsigned char>(text[runStart - 1]))) --runStart;
  if ((at - runStart) % 2 == 0) return true;
  return !IsPair(static_cast<unsigned char>(text[at - 1]), static_cast<unsigned char>(text[at]));
}

size_t GbkCharacters::Count(std::string_view text) const {
  const char* bytes = text.data();
  const size_t n = text.size();
  size_t count = 0;
  size_t i = 0;
  while (i < n) {
    if (i + 8 <= n && byte_scan::AllAscii<8>(bytes + i)) {
      count += 8;
      i += 8;
      continue;
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    const bool pair = IsLeadRange(b) && i + 1 < n && IsPair(b, static_cast<unsigned char>(bytes[i + 1]));
    i += pair ? 2 : 1;
    ++count;
  }
  return count;
}

bool GbkCharacters::RoundTrips(std::string_view text) const {
  const char* bytes = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (i + 8 <= n && byte_scan::AllAscii<8>(bytes + i)) {
      i += 8;
      continue;
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
    } else if (!IsLeadRange(b)) {
      if (!singlesBack_[b == 0x80 ? 0 : 1]) return false;
      ++i;
    } else {
      // A lead byte alone comes back as something else.
      if (i + 1 >= n) return false;
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      if (!IsPair(b, second) || !pairsBack_[Index(b, second)]) return false;
      i += 2;
    }
  }
  return true;
}

}  // namespace zarvo
