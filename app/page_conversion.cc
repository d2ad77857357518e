#include "app/page_conversion.h"

#include <string_view>

#include "text/encoding.h"
#include "text/byte_scan.h"
#include "web/charset_probe.h"

namespace zarvo {
namespace {

enum class Declared { kNothing, kGbk, kUtf8 };

constexpr std::string_view kMetaTag = "<meta";

// The names under which pages declare GBK or its relatives (GB18030 is a
// superset; GB2312 a subset), and UTF-8. Compared with ASCII case folded.
constexpr std::string_view kGbkNames[] = {
    "gbk",   "gb2312", "gb_2312", "gb_2312-80",  "gb18030",  "x-gbk",     "cp936",
    "ms936", "chinese", "csgb2312", "windows-936", "iso-ir-58", "csiso58gb231280",
};

Declared Classify(std::string_view name) {
  for (std::string_view gbkName : kGbkNames) {
    if (byte_scan::EqualFolded(name, gbkName)) return Declared::kGbk;
  }
  return IsUtf8CharsetName(name) ? Declared::kUtf8 : Declared::kNothing;
}

// What the first <meta> tag with a charset we know declares, among the tags
// that start within the first kMetaCharsetSearchBytes bytes.
Declared DeclaredInMeta(std::string_view body) {
  // A tag is read no further than this, so a page of any size costs the same.
  const std::string_view head = body.substr(0, 2 * kMetaCharsetSearchBytes);
  for (size_t at = FindFolded(head, kMetaTag, 0); at != std::string_view::npos && at < kMetaCharsetSearchBytes;
       at = FindFolded(head, kMetaTag, at + 1)) {
    size_t close = head.find('>', at);
    if (close == std::string_view::npos) close = head.size();
    const Declared here = Classify(CharsetNamedIn(head.substr(at, close - at)));
    if (here != Declared::kNothing) return here;
  }
  return Declared::kNothing;
}

}  // namespace

PageConversion ChoosePageConversion(const ByteBuffer& body, const Text& rawHeaders) {
  if (DeclaresUtf8Charset(body, rawHeaders)) return PageConversion::kUseAsIs;

  Declared declared = Classify(HeaderCharset(rawHeaders.view()));
  if (declared == Declared::kNothing) declared = DeclaredInMeta(body.view());
  if (declared == Declared::kGbk) return PageConversion::kUseAsIs;
  if (declared == Declared::kUtf8) return PageConversion::kConvertFromUtf8;

  const size_t utf8Errors = Utf8ErrorCount(body.view());
  if (utf8Errors == 0) return PageConversion::kConvertFromUtf8;
  return GbkErrorCount(body.view()) < utf8Errors ? PageConversion::kUseAsIs : PageConversion::kConvertFromUtf8;
}

}  // namespace zarvo
