// Converts arbitrary bytes between UTF-8, UTF-16 and GBK and checks sizes
// and round trips.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "text/text.h"
#include "text/encoding.h"

namespace {

size_t ReplacementCount(const zarvo::ByteBuffer& units) {
  const std::string_view u = units.view();
  size_t count = 0;
  for (size_t i = 0; i + 1 < u.size(); i += 2) {
    count += static_cast<unsigned char>(u[i]) == 0xFD && static_cast<unsigned char>(u[i + 1]) == 0xFF;
  }
  return count;
}

bool HasReplacementCharacter(const zarvo::ByteBuffer& units) { return ReplacementCount(units) != 0; }

// Code points in the little-endian units up to the first zero unit; a
// surrogate pair counts once.
size_t CodePointCount(const zarvo::ByteBuffer& units) {
  const std::string_view u = units.view();
  size_t count = 0;
  bool afterLead = false;
  for (size_t i = 0; i + 1 < u.size(); i += 2) {
    const unsigned unit = static_cast<unsigned char>(u[i]) | static_cast<unsigned char>(u[i + 1]) << 8;
    if (unit == 0) break;
    const bool trail = unit >= 0xDC00 && unit <= 0xDFFF;
    count += !(trail && afterLead);
    afterLead = unit >= 0xD800 && unit <= 0xDBFF;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
  using fuzz::Check;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const ByteBuffer bytes(in);

  // GBK needs at most two bytes per UTF-16 unit ('?' takes one).
  const ByteBuffer units = Utf8ToUtf16Bytes(bytes);
  const ByteBuffer gbk = Utf8ToGbkBytes(bytes);
  Check(gbk.size() <= units.size(), "GBK at most two bytes per unit");
  Check(units.size() % 2 == 0, "whole units");

  // One error per U+FFFD the decoder puts in (unless the input holds one).
  if (in.find("\xEF\xBF\xBD") == std::string_view::npos) {
    Check(Utf8ErrorCount(in) == ReplacementCount(units), "Utf8ErrorCount agrees with the decoder");
  }
  Check(GbkErrorCount(in) <= in.size(), "GbkErrorCount at most one per byte");
  // The text path stops at the first zero byte and never grows past that.
  const Text text(in);
  const Text converted = Utf8TextToGbk(text);
  Check(converted.size() <= 2 * text.size(), "Utf8TextToGbk size");
  // No character is dropped: each code point gives at least one GBK byte
  // (the invisible ones a '?').
  Check(converted.size() >= CodePointCount(TextToUtf16Bytes(text)), "every character converted");

  // Valid GBK comes back byte for byte through UTF-16.
  const ByteBuffer fromGbk = TextToUtf16Bytes(text, 936);
  if (!HasReplacementCharacter(fromGbk)) {
    Check(Utf16BytesToText(fromGbk, 936) == text, "GBK round trip");
  }
  // Valid UTF-8 too.
  const ByteBuffer fromUtf8 = TextToUtf16Bytes(text);
  if (!HasReplacementCharacter(fromUtf8)) {
    Check(Utf16BytesToText(fromUtf8, 65001) == text, "UTF-8 round trip");
  }
  return 0;
}
