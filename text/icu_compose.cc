#include "text/icu_codec.h"

#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "text/byte_scan.h"
#include "text/gbk_model.h"
#include "text/icu_converters.h"

// The composing conversion of text/icu_codec.h: UTF-8 to GBK where a base
// character and the combining marks after it convert as their precomposed
// character when GBK has one.

namespace zarvo::codec {
namespace {

// Writes `c` at `at`, returning the index after it.
size_t Put(UChar* units, size_t at, UChar32 c) {
  if (U_IS_BMP(c)) {
    units[at] = static_cast<UChar>(c);
    return at + 1;
  }
  units[at] = U16_LEAD(c);
  units[at + 1] = U16_TRAIL(c);
  return at + 2;
}

// Composes base + mark pairs within units[0, n) in place and returns the
// new length. A pair composes only when GBK has the composite; otherwise
// base and mark stay apart, so the base letter survives and the mark alone
// becomes '?'. A composite is never longer than its two parts, so writing
// never overtakes reading.
size_t ComposeInPlace(const UNormalizer2* nfc, const GbkModel& gbk, UChar* units, size_t n) {
  size_t first = 1;
  while (first < n && !gbk.MayCompose(units[first])) ++first;
  if (first >= n) return n;

  // Start at the character before the first candidate (a whole character:
  // the scan stops at any surrogate).
  size_t read = first - 1;
  size_t written = read;
  size_t baseStart = SIZE_MAX;
  UChar32 base = 0;
  while (read < n) {
    if (!gbk.MayCompose(units[read])) {
      baseStart = written;
      base = units[read];
      units[written++] = units[read++];
      continue;
    }
    UChar32 c;
    U16_NEXT(units, read, n, c);
    if (baseStart != SIZE_MAX && !unorm2_hasBoundaryBefore(nfc, c)) {
      const UChar32 composite = unorm2_composePair(nfc, base, c);
      if (composite >= 0 && gbk.Encodes(static_cast<char32_t>(composite))) {
        base = composite;
        written = Put(units, baseStart, composite);
        continue;
      }
    }
    baseStart = written;
    base = c;
    written = Put(units, written, c);
  }
  return written;
}


}  // namespace

std::string Utf8ToGbkComposed(std::string_view utf8) {
  if (byte_scan::IsAscii(utf8)) return std::string(utf8);
  Converters& c = ThreadConverters();
  if (c.utf8 == nullptr || c.gbkWatchingMarks == nullptr) return std::string();

  // Nearly every text holds no combining mark: convert directly, and only
  // when a mark turned up do it again composing.
  c.markWatch.seen = false;
  std::string direct = Convert(c.gbkWatchingMarks.get(), c.utf8.get(), utf8, utf8.size());
  if (!c.markWatch.seen) return direct;

  // Without the model, no composite counts as one GBK has, and marks stay
  // apart.
  const GbkModel* model = GbkModel::Get();
  if (model == nullptr) return direct;
  const UNormalizer2* nfc = c.markWatch.nfc;
  ucnv_resetToUnicode(c.utf8.get());
  ucnv_resetFromUnicode(c.gbk.get());
  // No UTF-8 sequence becomes longer in GBK, composed or not.
  std::string out(utf8.size() + 16, '\0');
  char* target = out.data();
  std::array<UChar, kPivotUnits> pivot;
  size_t carried = 0;  // units kept from the last round at the pivot's start
  const char* source = utf8.data();
  const char* sourceLimit = utf8.data() + utf8.size();
  for (;;) {
    UChar* decoded = pivot.data() + carried;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_toUnicode(c.utf8.get(), &decoded, pivot.data() + pivot.size(), &source, sourceLimit, nullptr, true, &error);
    const bool last = error != U_BUFFER_OVERFLOW_ERROR;
    size_t n = ComposeInPlace(nfc, *model, pivot.data(), static_cast<size_t>(decoded - pivot.data()));
    // The last character may take a mark that has not been decoded yet.
    size_t keep = 0;
    if (!last && n > 0) keep = (n >= 2 && U16_IS_SURROGATE_TRAIL(pivot[n - 1]) && U16_IS_LEAD(pivot[n - 2])) ? 2 : 1;
    const UChar* encoded = pivot.data();
    error = U_ZERO_ERROR;
    ucnv_fromUnicode(c.gbk.get(), &target, out.data() + out.size(), &encoded, pivot.data() + n - keep, nullptr, last,
                     &error);
    if (last) break;
    std::copy(pivot.data() + n - keep, pivot.data() + n, pivot.data());
    carried = keep;
  }
  out.resize(static_cast<size_t>(target - out.data()));
  return out;
}


}  // namespace zarvo::codec
