/*
 * Converts text between UTF-8, GBK and little-endian UTF-16 held in byte buffers, mostly by
 * passing the work to the codec functions and the table encoder. Each entry point resolves its
 * optional code page to GBK, UTF-8 or unknown; UTF-8 is the default into UTF-16 and ANSI (GBK) the
 * default back out. UnitsToBytes and BytesToUnits move UTF-16 units into and out of byte strings.
 * Utf8ErrorCount scans UTF-8 on its own, skipping runs of ASCII between the sequences it checks.
 */
#include "text/encoding.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/byte_scan.h"
#include "text/gbk_encoder.h"
#include "text/gbk_model.h"
#include "text/icu_codec.h"

namespace zarvo {
namespace {

enum class CodePage { kGbk, kUtf8, kUnknown };

// An absent code page takes `fallback`. Both 0 and 936 mean GBK, and any other number gives
// kUnknown, which callers turn into an empty result.
CodePage Resolve(std::optional<int32_t> codePage, int32_t fallback) {
  switch (codePage.value_or(fallback)) {
    case kCodePageAnsi:
    case kCodePageGbk:
      return CodePage::kGbk;
    case kCodePageUtf8:
      return CodePage::kUtf8;
    default:
      return CodePage::kUnknown;
  }
}

// Little-endian bytes of `units`.
ByteBuffer UnitsToBytes(std::u16string_view units) {
  std::string bytes(units.size() * 2, '\0');
  if constexpr (std::endian::native == std::endian::little) {
    // The copy is skipped for empty input, where data() may be null.
    if (!units.empty()) std::memcpy(bytes.data(), units.data(), bytes.size());
  } else {
    for (size_t i = 0; i < units.size(); ++i) {
      bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
  }
  return ByteBuffer(std::move(bytes));
}

// The units of little-endian `bytes`; an odd last byte is ignored.
std::u16string BytesToUnits(std::string_view bytes) {
  // The division truncates, so five bytes give two units and the fifth byte is dropped.
  std::u16string units(bytes.size() / 2, u'\0');
  if constexpr (std::endian::native == std::endian::little) {
    if (!units.empty()) std::memcpy(units.data(), bytes.data(), units.size() * 2);
  } else {
    for (size_t i = 0; i < units.size(); ++i) {
      units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
  }
  return units;
}

}  // namespace

void PrepareEncodingTables() { GbkModel::Prepare(); }

ByteBuffer Utf8ToUtf16Bytes(const ByteBuffer& utf8) {
  return UnitsToBytes(codec::Utf8ToUtf16(utf8.view()));
}

ByteBuffer Utf8ToGbkBytes(ByteBuffer utf8) {
  // Release hands over the buffer's own string, so the GBK bytes are written over the UTF-8 bytes
  // without a second buffer.
  return ByteBuffer(codec::Utf8ToGbkComposedByTable(utf8.Release()));
}

ByteBuffer TextToUtf16Bytes(const Text& text, std::optional<int32_t> codePage) {
  std::u16string units;
  switch (Resolve(codePage, kCodePageUtf8)) {
    case CodePage::kGbk:
      units = codec::GbkToUtf16(text.view());
      break;
    case CodePage::kUtf8:
      units = codec::Utf8ToUtf16(text.view());
      break;
    case CodePage::kUnknown:
      return ByteBuffer();
  }
  // The zero unit is appended before packing, so an empty text gives the two bytes 00 00.
  units.push_back(u'\0');
  return UnitsToBytes(units);
}

Text Utf16BytesToText(const ByteBuffer& units, std::optional<int32_t> codePage) {
  std::u16string all = BytesToUnits(units.view());
  std::u16string_view upToZero(all);
  // With no zero unit, find returns npos, and substr then keeps every unit.
  upToZero = upToZero.substr(0, upToZero.find(u'\0'));
  switch (Resolve(codePage, kCodePageAnsi)) {
    case CodePage::kGbk:
      return Text(codec::Utf16ToGbk(upToZero));
    case CodePage::kUtf8:
      return Text(codec::Utf16ToUtf8(upToZero));
    case CodePage::kUnknown:
      break;
  }
  return Text();
}

Text Utf8TextToGbk(Text text) {
  // A Text holds no zero byte, so the round trip through UTF-16 and its
  // terminator comes down to one direct conversion.
  return Text(codec::Utf8ToGbkByTable(text.Release()));
}

size_t Utf8ErrorCount(std::string_view bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t errors = 0;
  size_t i = byte_scan::AsciiRunEnd(bytes, 0);
  while (i < n) {
    const int length = byte_scan::Utf8SequenceLength(in[i]);
    if (length <= 1) {
      // A byte that starts nothing (ASCII never reaches here).
      ++errors;
      i = byte_scan::AsciiRunEnd(bytes, i + 1);
      continue;
    }
    // The second byte's range rules out overlong forms (E0, F0), the
    // surrogates (ED) and code points above U+10FFFF (F4).
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // If the second byte falls outside low..high, taken stays 1 and the lead counts as one error.
    // For example, in ED A0 80 the A0 is above 9F, so the surrogate lead is an error and the scan
    // resumes at A0.
    if (in[i] == 0xE0) low = 0xA0;
    if (in[i] == 0xED) high = 0x9F;
    if (in[i] == 0xF0) low = 0x90;
    if (in[i] == 0xF4) high = 0x8F;
    size_t taken = 1;
    if (i + 1 < n && in[i + 1] >= low && in[i + 1] <= high) {
      taken = 2;
      while (taken < static_cast<size_t>(length) && i + taken < n && byte_scan::IsUtf8Continuation(in[i + taken])) {
        ++taken;
      }
    }
    // Example: for E4 B8 61, B8 is in range, so taken becomes 2. The byte 61 is no continuation,
    // so 2 != 3 gives one error, and the scan resumes at 61.
    if (taken != static_cast<size_t>(length)) ++errors;
    i = byte_scan::AsciiRunEnd(bytes, i + taken);
  }
  return errors;
}

size_t GbkErrorCount(std::string_view bytes) { return codec::GbkErrorCount(bytes); }

}  // namespace zarvo
