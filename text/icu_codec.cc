#include "text/icu_codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "text/byte_scan.h"
#include "text/gbk_model.h"

namespace zarvo::codec {
namespace {

// ICU's name for the Windows code page 936 table. Opening it reports
// U_AMBIGUOUS_ALIAS_WARNING, which is only a warning.
constexpr char kGbkConverterName[] = "windows-936";
constexpr char kUtf8ConverterName[] = "UTF-8";
constexpr char kGbkSubstitute[] = "?";

// Intermediate UTF-16 buffer of the direct byte-to-byte conversions.
constexpr size_t kPivotUnits = 16 * 1024;

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverter(const char* name) {
  UErrorCode error = U_ZERO_ERROR;
  ConverterPtr c(ucnv_open(name, &error));
  if (U_FAILURE(error)) return nullptr;
  return c;
}

// Whether a combining mark that may compose with the character before it
// turned up during a conversion.
struct MarkWatch {
  const UNormalizer2* nfc = nullptr;
  bool seen = false;
};

// What the GBK encoder does with a character that GBK lacks: it writes one
// '?' for every such character. ICU's own substitution skips the
// "default-ignorable" ones (a byte-order mark, zero-width space and joiner,
// soft hyphen, variation selectors), which would lose a character without
// a trace.
//
// With a MarkWatch as context it also notes whether such a character is a
// combining mark that may compose. No such mark is in GBK (the tests check
// this), so every one reaches here.

void SubstituteEvery(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                     UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  if (context != nullptr) {
    auto* watch = static_cast<MarkWatch*>(const_cast<void*>(context));
    if (!unorm2_hasBoundaryBefore(watch->nfc, codePoint)) watch->seen = true;
  }
  *error = U_ZERO_ERROR;
  ucnv_cbFromUWriteSub(args, 0, error);
}

// The converters of the calling thread, opened on first use. A converter
// carries state between calls, so each thread needs its own.
struct Converters {
  Converters()
      : utf8(OpenConverter(kUtf8ConverterName)),
        gbk(OpenGbk()),
        gbkWatchingMarks(OpenGbk()) {
    UErrorCode error = U_ZERO_ERROR;
    markWatch.nfc = unorm2_getNFCInstance(&error);
    if (U_FAILURE(error)) {
      gbkWatchingMarks.reset();
    } else if (gbkWatchingMarks) {
      ucnv_setFromUCallBack(gbkWatchingMarks.get(), SubstituteEvery, &markWatch, nullptr, nullptr, &error);
    }
  }
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;

  static ConverterPtr OpenGbk() {
    ConverterPtr c = OpenConverter(kGbkConverterName);
    if (c) {
      UErrorCode error = U_ZERO_ERROR;
      ucnv_setSubstChars(c.get(), kGbkSubstitute, 1, &error);
      ucnv_setFromUCallBack(c.get(), SubstituteEvery, nullptr, nullptr, nullptr, &error);
    }
    return c;
  }

  ConverterPtr utf8;
  ConverterPtr gbk;
  MarkWatch markWatch;  // the context of gbkWatchingMarks' callback
  ConverterPtr gbkWatchingMarks;
};

Converters& ThreadConverters() {
  thread_local Converters converters;
  return converters;
}

// Decodes all of `in` with `c`, growing the output when it runs short.
// `estimate` is a first guess of the unit count.
std::u16string Decode(UConverter* c, std::string_view in, size_t estimate) {
  std::u16string out;
  if (c == nullptr || in.empty()) return out;
  ucnv_resetToUnicode(c);
  out.resize(estimate + 16);
  const char* source = in.data();
  const char* sourceLimit = in.data() + in.size();
  size_t written = 0;
  for (;;) {
    UChar* target = reinterpret_cast<UChar*>(out.data()) + written;
    UChar* targetLimit = reinterpret_cast<UChar*>(out.data()) + out.size();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_toUnicode(c, &target, targetLimit, &source, sourceLimit, nullptr, true, &error);
    written = static_cast<size_t>(target - reinterpret_cast<UChar*>(out.data()));
    if (error != U_BUFFER_OVERFLOW_ERROR) break;
    out.resize(out.size() * 2);
  }
  out.resize(written);
  return out;
}

// Encodes all of `in` with `c`, growing the output when it runs short.
std::string Encode(UConverter* c, std::u16string_view in, size_t estimate) {
  std::string out;
  if (c == nullptr || in.empty()) return out;
  ucnv_resetFromUnicode(c);
  out.resize(estimate + 16);
  const UChar* source = reinterpret_cast<const UChar*>(in.data());
  const UChar* sourceLimit = source + in.size();
  size_t written = 0;
  for (;;) {
    char* target = out.data() + written;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_fromUnicode(c, &target, out.data() + out.size(), &source, sourceLimit, nullptr, true, &error);
    written = static_cast<size_t>(target - out.data());
    if (error != U_BUFFER_OVERFLOW_ERROR) break;
    out.resize(out.size() * 2);
  }
  out.resize(written);
  return out;
}

// Converts all of `in` from `from` to `to` through a small UTF-16 pivot.
std::string Convert(UConverter* to, UConverter* from, std::string_view in, size_t estimate) {
  std::string out;
  if (to == nullptr || from == nullptr || in.empty()) return out;
  std::array<UChar, kPivotUnits> pivot;
  UChar* pivotSource = pivot.data();
  UChar* pivotTarget = pivot.data();
  out.resize(estimate + 16);
  const char* source = in.data();
  const char* sourceLimit = in.data() + in.size();
  size_t written = 0;
  bool reset = true;
  for (;;) {
    char* target = out.data() + written;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_convertEx(to, from, &target, out.data() + out.size(), &source, sourceLimit, pivot.data(), &pivotSource,
                   &pivotTarget, pivot.data() + pivot.size(), reset, true, &error);
    reset = false;
    written = static_cast<size_t>(target - out.data());
    if (error != U_BUFFER_OVERFLOW_ERROR) break;
    out.resize(out.size() * 2);
  }
  out.resize(written);
  return out;
}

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

std::u16string Utf8ToUtf16(std::string_view utf8) {
  // One UTF-8 byte never yields more than one unit.
  return Decode(ThreadConverters().utf8.get(), utf8, utf8.size());
}

std::string Utf16ToUtf8(std::u16string_view units) {
  return Encode(ThreadConverters().utf8.get(), units, units.size() * 3);
}

std::u16string GbkToUtf16(std::string_view gbk) {
  return Decode(ThreadConverters().gbk.get(), gbk, gbk.size());
}

std::string Utf16ToGbk(std::u16string_view units) {
  return Encode(ThreadConverters().gbk.get(), units, units.size() * 2);
}

std::string GbkToUtf8(std::string_view gbk) {
  if (byte_scan::IsAscii(gbk)) return std::string(gbk);
  if (const GbkModel* model = GbkModel::Get()) return model->ToUtf8(gbk);
  Converters& c = ThreadConverters();
  // Mostly ASCII markup with some two-byte characters that become three.
  return Convert(c.utf8.get(), c.gbk.get(), gbk, gbk.size() + gbk.size() / 2);
}

size_t GbkErrorCount(std::string_view gbk) {
  if (const GbkModel* model = GbkModel::Get()) return model->ErrorCount(gbk);
  // Without the model, what the engine decodes to no character.
  size_t errors = 0;
  for (char16_t unit : GbkToUtf16(gbk)) errors += unit == GbkModel::kReplacement;
  return errors;
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (byte_scan::IsAscii(utf8)) return std::string(utf8);
  Converters& c = ThreadConverters();
  // No UTF-8 sequence becomes longer in GBK.
  return Convert(c.gbk.get(), c.utf8.get(), utf8, utf8.size());
}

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
