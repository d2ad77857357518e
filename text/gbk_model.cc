#include "text/gbk_model.h"

#include <unicode/unorm2.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <mutex>

#include "text/byte_scan.h"
#include "text/icu_codec.h"

namespace zarvo {
namespace {

// A noncharacter, never a decoding: marks a lead byte decoded alone.
constexpr char16_t kLeadAlone = 0xFFFF;
// GBK's user-defined areas decode into the private-use area, which no font
// shows.
constexpr char16_t kFirstPrivateUse = 0xE000;
constexpr char16_t kLastPrivateUse = 0xF8FF;

// A byte that cannot be part of a character after `second`: it ends every
// probe piece. A line feed, or a carriage return after a line feed.
char Separator(unsigned second) { return second == '\n' ? '\r' : '\n'; }

// True iff `unit` may be what a non-ASCII byte sequence decodes to: no
// ASCII (a pattern's markup must only match ASCII bytes), no surrogate, no
// character that folding case takes for an ASCII letter.
bool IsPlainUnit(char16_t unit) {
  return unit >= 0x80 && !byte_scan::IsSurrogate(unit) && unit != kLeadAlone && unit != byte_scan::kKelvinSign &&
         unit != byte_scan::kLongS;
}

}  // namespace

const GbkModel* GbkModel::Get() {
  static const std::unique_ptr<GbkModel> model = Build();
  return model.get();
}

void GbkModel::Prepare() {
  // Held until the process ends, whose exit waits for the build to finish.
  static std::once_flag once;
  static std::future<void> building;
  std::call_once(once, [] { building = std::async(std::launch::async, [] { Get(); }); });
}

std::unique_ptr<GbkModel> GbkModel::Build() {
  auto model = std::make_unique<GbkModel>();
  if (!model->ReadDecoding() || !model->ReadEncoding()) return nullptr;
  // What comes back through the engine as the same bytes follows from the
  // two tables: each character decodes to one unit, which encodes alone.
  for (int i = 0; i < 2; ++i) model->singlesBack_[i] = model->encoded_[model->singles_[i]] == (i == 0 ? 0x80 : 0xFF);
  for (size_t k = 0; k < kPairs; ++k) {
    if (model->isPair_[k]) model->pairsBack_[k] = model->encoded_[model->pairs_[k]] == kFirstLead * 256 + k;
  }
  return model;
}

// Decodes every ASCII byte, then 80 and FF and each lead byte followed by
// every byte and a separator, in one call, and reads the decoding off the
// result.
bool GbkModel::ReadDecoding() {
  std::string probe;
  for (unsigned b = 0; b < 0x80; ++b) probe += static_cast<char>(b);
  auto addPieces = [&probe](unsigned first) {
    for (unsigned second = 0; second < 256; ++second) {
      probe += static_cast<char>(first);
      probe += static_cast<char>(second);
      probe += Separator(second);
    }
  };
  addPieces(0x80);
  addPieces(0xFF);
  for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) addPieces(lead);

  const std::u16string units = codec::GbkToUtf16(probe);
  size_t at = 0;
  // Everything below 80 must stand for itself.
  for (char16_t b = 0; b < 0x80; ++b) {
    if (at >= units.size() || units[at++] != b) return false;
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
      const std::u16string_view p = piece(second);
      if (p.size() < 2 || !IsPlainUnit(p[0])) return false;
      if (second == 0) singles_[single] = p[0];
      if (p[0] != singles_[single]) return false;
    }
  }
  for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
    for (unsigned second = 0; second < 256; ++second) {
      const std::u16string_view p = piece(second);
      const bool pair = p.size() == 1;
      if (pair && !IsPlainUnit(p[0])) return false;
      if (!pair && (p.size() != 2 || p[0] != kReplacement)) return false;
      // No line break inside a character; and any two lead-range bytes are
      // one character, which the look-back of IsStart relies on.
      if (pair && (second == '\n' || second == '\r')) return false;
      if (!pair && IsLeadRange(static_cast<unsigned char>(second))) return false;
      const size_t k = Index(static_cast<unsigned char>(lead), static_cast<unsigned char>(second));
      isPair_[k] = pair;
      pairs_[k] = pair ? p[0] : kLeadAlone;
    }
  }
  return at == units.size();
}

// Encodes every BMP character above ASCII, each followed by a line feed, in
// one call, and reads the encoding off the result; no character encodes to
// a line feed or to bytes holding one.
bool GbkModel::ReadEncoding() {
  std::string ascii;
  for (int b = 0; b < 0x80; ++b) ascii += static_cast<char>(b);
  if (codec::Utf8ToGbk(ascii) != ascii) return false;

  UErrorCode error = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&error);
  if (U_FAILURE(error)) return false;

  std::string probe;
  probe.reserve(0x10000 * 4);
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (byte_scan::IsSurrogate(c)) continue;
    char bytes[4];
    probe.append(bytes, byte_scan::WriteUtf8(c, bytes));
    probe += '\n';
  }
  const std::string converted = codec::Utf8ToGbk(probe);
  encoded_.fill(kNoEntry);
  size_t from = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (byte_scan::IsSurrogate(c) || !unorm2_hasBoundaryBefore(nfc, static_cast<UChar32>(c))) {
      marks_[c >> 6] |= uint64_t{1} << (c & 63);
    }
    if (c < 0x80) {
      encoded_[c] = static_cast<uint16_t>(c);
      continue;
    }
    if (byte_scan::IsSurrogate(c)) continue;
    const size_t end = converted.find('\n', from);
    if (end == std::string::npos) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(converted.data() + from);
    const size_t length = end - from;
    from = end + 1;
    if (length == 1) encoded_[c] = bytes[0];
    if (length == 2 && bytes[0] >= 0x80) encoded_[c] = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
  }
  return from == converted.size();
}

bool GbkModel::Encodes(char32_t c) const {
  if (c >= 0x10000) return false;  // GBK has nothing beyond the BMP
  const uint16_t bytes = encoded_[c];
  return bytes != kNoEntry &&
         (bytes != static_cast<unsigned char>(codec::kGbkSubstitute) || c == static_cast<char32_t>(codec::kGbkSubstitute));
}

bool GbkModel::IsStart(std::string_view text, size_t at) const {
  if (at == 0 || at >= text.size()) return true;
  // The byte before a run of lead-range bytes ends a character, and within
  // the run every two bytes are one character.
  size_t runStart = at;
  while (runStart > 0 && IsLeadRange(static_cast<unsigned char>(text[runStart - 1]))) --runStart;
  if ((at - runStart) % 2 == 0) return true;
  return !IsPair(static_cast<unsigned char>(text[at - 1]), static_cast<unsigned char>(text[at]));
}

size_t GbkModel::Count(std::string_view text) const {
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

bool GbkModel::RoundTrips(std::string_view text) const {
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
      if (!pairsBack_[Index(b, second)]) return false;
      i += 2;
    }
  }
  return true;
}

size_t GbkModel::ErrorCount(std::string_view gbk) const {
  const auto* in = reinterpret_cast<const unsigned char*>(gbk.data());
  const size_t n = gbk.size();
  size_t errors = 0;
  size_t i = byte_scan::AsciiRunEnd(gbk, 0);
  while (i < n) {
    const unsigned char b = in[i];
    size_t length = 1;
    if (!IsLeadRange(b) || i + 1 == n || !IsPair(b, in[i + 1])) {
      ++errors;
    } else {
      length = 2;
      const char16_t c = pairs_[Index(b, in[i + 1])];
      if (c == kReplacement || (c >= kFirstPrivateUse && c <= kLastPrivateUse)) ++errors;
    }
    i = byte_scan::AsciiRunEnd(gbk, i + length);
  }
  return errors;
}

std::string GbkModel::ToUtf8(std::string_view gbk) const {
  const auto* in = reinterpret_cast<const unsigned char*>(gbk.data());
  const size_t n = gbk.size();
  // Grown on demand; markup is mostly ASCII.
  std::string out(n + n / 2 + 16, '\0');
  size_t w = 0;
  size_t i = 0;
  while (i < n) {
    const size_t j = byte_scan::AsciiRunEnd(gbk, i);
    if (out.size() < w + (j - i) + 4) out.resize(std::max(out.size() * 2, w + (j - i) + 4));
    std::memcpy(out.data() + w, in + i, j - i);
    w += j - i;
    i = j;
    if (i == n) break;

    const unsigned char b = in[i];
    char16_t c;
    if (!IsLeadRange(b)) {
      c = singles_[b == 0x80 ? 0 : 1];
      i += 1;
    } else if (i + 1 == n || !IsPair(b, in[i + 1])) {
      c = kReplacement;
      i += 1;
    } else {
      c = pairs_[Index(b, in[i + 1])];
      i += 2;
    }
    w += byte_scan::WriteUtf8(c, out.data() + w);
  }
  out.resize(w);
  return out;
}

}  // namespace zarvo
