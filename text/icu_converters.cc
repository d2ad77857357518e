#include "text/icu_converters.h"

#include <unicode/ucnv_cb.h>

#include <array>
#include <cstdint>

#include "text/icu_codec.h"

namespace zarvo::codec {
namespace {

// ICU's name for the Windows code page 936 table. Opening it reports
// U_AMBIGUOUS_ALIAS_WARNING, which is only a warning.
constexpr char kGbkConverterName[] = "windows-936";
constexpr char kUtf8ConverterName[] = "UTF-8";

ConverterPtr OpenConverter(const char* name) {
  UErrorCode error = U_ZERO_ERROR;
  ConverterPtr c(ucnv_open(name, &error));
  if (U_FAILURE(error)) return nullptr;
  return c;
}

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

ConverterPtr OpenGbk() {
  ConverterPtr c = OpenConverter(kGbkConverterName);
  if (c) {
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setSubstChars(c.get(), &kGbkSubstitute, 1, &error);
    ucnv_setFromUCallBack(c.get(), SubstituteEvery, nullptr, nullptr, nullptr, &error);
  }
  return c;
}

}  // namespace

Converters::Converters() : utf8(OpenConverter(kUtf8ConverterName)), gbk(OpenGbk()), gbkWatchingMarks(OpenGbk()) {
  UErrorCode error = U_ZERO_ERROR;
  markWatch.nfc = unorm2_getNFCInstance(&error);
  if (U_FAILURE(error)) {
    gbkWatchingMarks.reset();
  } else if (gbkWatchingMarks) {
    ucnv_setFromUCallBack(gbkWatchingMarks.get(), SubstituteEvery, &markWatch, nullptr, nullptr, &error);
  }
}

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


}  // namespace zarvo::codec
