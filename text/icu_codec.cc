#include "text/icu_codec.h"

#include "text/byte_scan.h"
#include "text/gbk_model.h"
#include "text/icu_converters.h"

// The plain conversions of text/icu_codec.h; the composing one is in
// icu_compose.cc, the converters in icu_converters.cc.

namespace zarvo::codec {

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

}  // namespace zarvo::codec
