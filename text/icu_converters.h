// The ICU converters behind text/icu_codec.h, shared by the plain
// conversions (icu_codec.cc) and the composing one (icu_compose.cc):
// opened once per thread, with GBK's substitution of one '?' for every
// character it lacks. Internal to those two files.
#ifndef ZARVO_TEXT_ICU_CONVERTERS_H_
#define ZARVO_TEXT_ICU_CONVERTERS_H_

#include <unicode/ucnv.h>
#include <unicode/unorm2.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zarvo::codec {

// Intermediate UTF-16 buffer of the direct byte-to-byte conversions.
inline constexpr size_t kPivotUnits = 16 * 1024;

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Whether a combining mark that may compose with the character before it
// turned up during a conversion.
struct MarkWatch {
  const UNormalizer2* nfc = nullptr;
  bool seen = false;
};

// The converters of the calling thread, opened on first use. A converter
// carries state between calls, so each thread needs its own. A converter
// that could not be opened is null.
struct Converters {
  Converters();
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;

  ConverterPtr utf8;
  ConverterPtr gbk;
  MarkWatch markWatch;  // the context of gbkWatchingMarks' callback
  ConverterPtr gbkWatchingMarks;  // gbk, also noting marks in markWatch
};

Converters& ThreadConverters();

// Decodes all of `in` with `c`, growing the output when it runs short.
// `estimate` is a first guess of the unit count. Empty when `c` is null.
std::u16string Decode(UConverter* c, std::string_view in, size_t estimate);

// Encodes all of `in` with `c`, growing the output when it runs short.
std::string Encode(UConverter* c, std::u16string_view in, size_t estimate);

// Converts all of `in` from `from` to `to` through a small UTF-16 pivot.
std::string Convert(UConverter* to, UConverter* from, std::string_view in, size_t estimate);

}  // namespace zarvo::codec

#endif  // ZARVO_TEXT_ICU_CONVERTERS_H_
