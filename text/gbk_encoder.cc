#include "text/gbk_encoder.h"

#include <unicode/unorm2.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "text/byte_scan.h"
#include "text/icu_codec.h"

namespace zarvo::codec {
namespace {

using Convert = std::string (*)(std::string_view);

// A table entry for a character the table cannot answer for.
constexpr uint16_t kAskEngine = 0xFFFF;

bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (c & 0x3F));
}

// For every BMP character above ASCII, what `convert` makes of it alone:
// one byte (a value below 0x100) or two (first byte << 8 | second byte).
class EncodeTable {
 public:
  // Null when `convert` does something a table cannot say: changes an
  // ASCII byte, or gives a character no bytes or more than two.
  static std::unique_ptr<EncodeTable> Build(Convert convert, bool composed) {
    std::string ascii;
    for (int b = 0; b < 0x80; ++b) ascii += static_cast<char>(b);
    if (convert(ascii) != ascii) return nullptr;

    const UNormalizer2* nfc = nullptr;
    if (composed) {
      UErrorCode error = U_ZERO_ERROR;
      nfc = unorm2_getNFCInstance(&error);
      if (U_FAILURE(error)) return nullptr;
    }
    // Every character followed by a line feed, converted in one call; no
    // character converts to a line feed or to bytes holding one.
    std::string probe;
    probe.reserve(0x10000 * 4);
    for (uint32_t c = 0x80; c < 0x10000; ++c) {
      if (IsSurrogate(c)) continue;
      AppendUtf8(probe, c);
      probe += '\n';
    }
    const std::string converted = convert(probe);
    auto table = std::make_unique<EncodeTable>();
    table->entries_.fill(kAskEngine);
    size_t from = 0;
    for (uint32_t c = 0x80; c < 0x10000; ++c) {
      if (IsSurrogate(c)) continue;
      const size_t end = converted.find('\n', from);
      if (end == std::string::npos) return nullptr;
      const auto* bytes = reinterpret_cast<const unsigned char*>(converted.data() + from);
      const size_t length = end - from;
      from = end + 1;
      // A mark that may compose with the character before it converts
      // differently after a base; the engine decides those.
      if (composed && !unorm2_hasBoundaryBefore(nfc, static_cast<UChar32>(c))) continue;
      if (length == 1) table->entries_[c] = bytes[0];
      if (length == 2 && bytes[0] >= 0x80) table->entries_[c] = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    }
    if (from != converted.size()) return nullptr;
    return table;
  }

  // `utf8` through the table, in its own buffer: no BMP character takes
  // more bytes in GBK than in UTF-8, so what is written never overtakes
  // what is still to be read. Where the table cannot answer, `convert`
  // takes the rest of the text from the last character before that point
  // on: every character the table answers for starts a normalisation
  // segment, so the text splits there exactly as the engine would split it.
  std::string Encode(std::string utf8, Convert convert) const {
    char* const data = utf8.data();
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    const size_t n = utf8.size();
    size_t w = 0;
    size_t i = 0;
    // The last character above ASCII that was written: its UTF-8 bytes as
    // they were read (writing may have overwritten them since), and where
    // its GBK bytes start and end.
    Written last;
    while (i < n) {
      while (i + 16 <= n && byte_scan::AllAscii<16>(data + i)) {
        std::memmove(data + w, data + i, 16);
        i += 16;
        w += 16;
      }
      while (i < n && in[i] < 0x80) data[w++] = data[i++];
      if (i == n) break;

      // One well-formed sequence of two or three bytes, or the engine.
      const unsigned char b0 = in[i];
      uint32_t c;
      size_t length;
      if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (i + 1 >= n || !byte_scan::IsUtf8Continuation(in[i + 1])) return HandOver(std::move(utf8), i, w, last, convert);
        c = (b0 & 0x1Fu) << 6 | (in[i + 1] & 0x3Fu);
        length = 2;
      } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (i + 2 >= n || !byte_scan::IsUtf8Continuation(in[i + 1]) || !byte_scan::IsUtf8Continuation(in[i + 2])) {
          return HandOver(std::move(utf8), i, w, last, convert);
        }
        c = (b0 & 0x0Fu) << 12 | (in[i + 1] & 0x3Fu) << 6 | (in[i + 2] & 0x3Fu);
        // An overlong form, or a surrogate.
        if (c < 0x800 || IsSurrogate(c)) return HandOver(std::move(utf8), i, w, last, convert);
        length = 3;
      } else {
        return HandOver(std::move(utf8), i, w, last, convert);  // beyond U+FFFF, or not a lead byte
      }
      const uint16_t bytes = entries_[c];
      if (bytes == kAskEngine) return HandOver(std::move(utf8), i, w, last, convert);
      // Always three bytes, a fixed-size copy: after a two-byte character
      // at the very end the third is the string's terminating zero.
      std::memcpy(last.utf8, data + i, sizeof last.utf8);
      last.length = length;
      last.at = w;
      i += length;
      if (bytes < 0x100) {
        data[w++] = static_cast<char>(bytes);
      } else {
        data[w++] = static_cast<char>(bytes >> 8);
        data[w++] = static_cast<char>(bytes & 0xFF);
      }
      last.end = w;
    }
    utf8.resize(w);
    return utf8;
  }

 private:
  struct Written {
    char utf8[3] = {};
    size_t length = 0;
    size_t at = 0;
    size_t end = 0;
  };

  // The table cannot answer for the character at `i` of `text`, whose GBK
  // bytes so far end at `w`: the engine converts from the last character
  // written on. A last character that is ASCII is the byte before `w`, the
  // same in both encodings.
  static std::string HandOver(std::string text, size_t i, size_t w, const Written& last, Convert convert) {
    std::string rest;
    if (w > 0 && last.end == w) {
      rest.assign(last.utf8, last.length);
      w = last.at;
    } else if (w > 0) {
      rest.assign(1, text[--w]);
    }
    rest.append(text, i, std::string::npos);
    text.resize(w);
    text += convert(rest);
    return text;
  }

  std::array<uint16_t, 0x10000> entries_{};
};

std::string ByTable(std::string utf8, const EncodeTable* table, Convert convert) {
  if (table == nullptr) return convert(utf8);
  return table->Encode(std::move(utf8), convert);
}

}  // namespace

std::string Utf8ToGbkByTable(std::string utf8) {
  static const std::unique_ptr<EncodeTable> table = EncodeTable::Build(Utf8ToGbk, /*composed=*/false);
  return ByTable(std::move(utf8), table.get(), Utf8ToGbk);
}

std::string Utf8ToGbkComposedByTable(std::string utf8) {
  static const std::unique_ptr<EncodeTable> table = EncodeTable::Build(Utf8ToGbkComposed, /*composed=*/true);
  return ByTable(std::move(utf8), table.get(), Utf8ToGbkComposed);
}

}  // namespace zarvo::codec
