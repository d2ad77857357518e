#include "text/gbk_encoder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "text/byte_scan.h"
#include "text/gbk_model.h"
#include "text/icu_codec.h"

namespace zarvo::codec {
namespace {

using Convert = std::string (*)(std::string_view);

// The table's answer for the character at `i` of `in` (`n` bytes): sets
// `bytes` to its GBK bytes as GbkModel::Encoded gives them and returns the
// length of its UTF-8 sequence; 0 where the table cannot answer: an ASCII
// byte is left to the caller, and a malformed sequence, one beyond U+FFFF,
// a character the table lacks or (when `composed`) a mark that may compose
// with the character before it go to the engine.
size_t TableAnswer(const GbkModel& model, bool composed, const unsigned char* in, size_t i, size_t n,
                   uint16_t* bytes) {
  const unsigned char b0 = in[i];
  char32_t c;
  size_t length;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (i + 1 >= n || !byte_scan::IsUtf8Continuation(in[i + 1])) return 0;
    c = (b0 & 0x1Fu) << 6 | (in[i + 1] & 0x3Fu);
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (i + 2 >= n || !byte_scan::IsUtf8Continuation(in[i + 1]) || !byte_scan::IsUtf8Continuation(in[i + 2])) {
      return 0;
    }
    c = (b0 & 0x0Fu) << 12 | (in[i + 1] & 0x3Fu) << 6 | (in[i + 2] & 0x3Fu);
    // An overlong form, or a surrogate.
    if (c < 0x800 || byte_scan::IsSurrogate(c)) return 0;
    length = 3;
  } else {
    return 0;
  }
  if (composed && model.MayCompose(static_cast<char16_t>(c))) return 0;
  *bytes = model.Encoded(static_cast<char16_t>(c));
  return *bytes == GbkModel::kNoEntry ? 0 : length;
}

// `utf8` through the table, in its own buffer: no BMP character takes more
// bytes in GBK than in UTF-8, so what is written never overtakes what is
// still to be read. Where the table cannot answer, the engine converts a
// short stretch: from the last character written (which a mark may compose
// with) up to the next character the table answers for. Every such
// character, and every ASCII byte, starts a normalisation segment and
// cannot continue a malformed sequence, so the engine splits the text there
// exactly as it would split the whole.
std::string Encode(const GbkModel& model, bool composed, std::string utf8, Convert convert) {
  char* const data = utf8.data();
  const auto* in = reinterpret_cast<const unsigned char*>(data);
  const size_t n = utf8.size();
  size_t w = 0;
  size_t i = 0;
  // The last character above ASCII that the table wrote: its UTF-8 bytes
  // as they were read (writing may have overwritten them since), and where
  // its GBK bytes start and end.
  struct {
    char utf8[3] = {};
    size_t length = 0;
    size_t at = 0;
    size_t end = SIZE_MAX;
  } last;
  std::string stretch;
  while (i < n) {
    while (i + 16 <= n && byte_scan::AllAscii<16>(data + i)) {
      std::memmove(data + w, data + i, 16);
      i += 16;
      w += 16;
    }
    while (i < n && in[i] < 0x80) data[w++] = data[i++];
    if (i == n) break;

    uint16_t bytes = 0;
    const size_t length = TableAnswer(model, composed, in, i, n, &bytes);
    if (length > 0) {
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
      continue;
    }

    // The stretch for the engine. A last character that is ASCII is the
    // byte before `w`, the same in both encodings.
    size_t end = i + 1;
    while (end < n && in[end] >= 0x80 && TableAnswer(model, composed, in, end, n, &bytes) == 0) ++end;
    stretch.clear();
    size_t at = w;
    if (w > 0 && last.end == w) {
      stretch.assign(last.utf8, last.length);
      at = last.at;
    } else if (w > 0) {
      stretch.assign(1, data[--at]);
    }
    stretch.append(data + i, end - i);
    const std::string converted = convert(stretch);
    // No UTF-8 sequence becomes longer in GBK, so this always fits; were it
    // not to, the engine takes the whole rest instead.
    if (converted.size() > end - at) {
      std::string rest = stretch;
      rest.append(data + end, n - end);
      utf8.resize(at);
      utf8 += convert(rest);
      return utf8;
    }
    std::memcpy(data + at, converted.data(), converted.size());
    w = at + converted.size();
    last.end = SIZE_MAX;
    i = end;
  }
  utf8.resize(w);
  return utf8;
}

std::string ByTable(std::string utf8, bool composed, Convert convert) {
  const GbkModel* model = GbkModel::Get();
  if (model == nullptr) return convert(utf8);
  return Encode(*model, composed, std::move(utf8), convert);
}

}  // namespace

std::string Utf8ToGbkByTable(std::string utf8) { return ByTable(std::move(utf8), /*composed=*/false, Utf8ToGbk); }

std::string Utf8ToGbkComposedByTable(std::string utf8) {
  return ByTable(std::move(utf8), /*composed=*/true, Utf8ToGbkComposed);
}

}  // namespace zarvo::codec
