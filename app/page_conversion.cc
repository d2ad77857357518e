#include "app/page_conversion.h"

#include <string_view>

#include "text/encoding.h"
#include "text/byte_scan.h"
#include "web/charset_probe.h"

namespace zarvo {
namespace {

enum class Declared { kNothing, kGbk, kUtf8 };

constexpr std::string_view kContentTypeName = "content-type";
constexpr std::string_view kCharsetName = "charset";
constexpr std::string_view kMetaTag = "<meta";
constexpr std::string_view kLineBreak = "\r\n";

// The names under which pages declare GBK or its relatives (GB18030 is a
// superset; GB2312 a subset), and UTF-8. Compared with ASCII case folded.
constexpr std::string_view kGbkNames[] = {
    "gbk",   "gb2312", "gb_2312", "gb_2312-80",  "gb18030",  "x-gbk",     "cp936",
    "ms936", "chinese", "csgb2312", "windows-936", "iso-ir-58", "csiso58gb231280",
};
constexpr std::string_view kUtf8Names[] = {"utf-8", "utf8", "unicode-1-1-utf-8"};

bool EqualFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && byte_scan::EqualFolded(a.data(), b.data(), a.size());
}

// Offset of the first occurrence of `needle` in `hay` at or after `from`,
// with ASCII case folded, byte by byte (the body may be UTF-8, so no GBK
// character stepping); npos when there is none.
size_t FindFolded(std::string_view hay, std::string_view needle, size_t from) {
  for (size_t at = from; at + needle.size() <= hay.size(); ++at) {
    if (byte_scan::EqualFolded(hay.data() + at, needle.data(), needle.size())) return at;
  }
  return std::string_view::npos;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The charset named in `text` after the word "charset": blanks, "=",
// blanks, an optional quote, then the name up to a quote, ";", ",", ">",
// "/", a blank, a line break or the end. Empty when there is none.
std::string_view CharsetIn(std::string_view text) {
  for (size_t at = FindFolded(text, kCharsetName, 0); at != std::string_view::npos;
       at = FindFolded(text, kCharsetName, at + 1)) {
    size_t i = at + kCharsetName.size();
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size() || text[i] != '=') continue;
    ++i;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != '"' && text[i] != '\'' && text[i] != ';' && text[i] != ',' &&
           text[i] != '>' && text[i] != '/' && !IsBlank(text[i]) && text[i] != '\r' && text[i] != '\n') {
      ++i;
    }
    return text.substr(start, i - start);
  }
  return {};
}

Declared Classify(std::string_view name) {
  for (std::string_view gbkName : kGbkNames) {
    if (EqualFolded(name, gbkName)) return Declared::kGbk;
  }
  for (std::string_view utf8Name : kUtf8Names) {
    if (EqualFolded(name, utf8Name)) return Declared::kUtf8;
  }
  return Declared::kNothing;
}

// What the Content-Type header line declares (the last such line with a
// charset we know).
Declared DeclaredInHeaders(std::string_view headers) {
  Declared declared = Declared::kNothing;
  size_t at = 0;
  while (at < headers.size()) {
    size_t end = headers.find(kLineBreak, at);
    if (end == std::string_view::npos) end = headers.size();
    const std::string_view line = headers.substr(at, end - at);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && EqualFolded(line.substr(0, colon), kContentTypeName)) {
      const Declared here = Classify(CharsetIn(line.substr(colon + 1)));
      if (here != Declared::kNothing) declared = here;
    }
    at = end + kLineBreak.size();
  }
  return declared;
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
    const Declared here = Classify(CharsetIn(head.substr(at, close - at)));
    if (here != Declared::kNothing) return here;
  }
  return Declared::kNothing;
}

}  // namespace

PageConversion ChoosePageConversion(const ByteBuffer& body, const Text& rawHeaders) {
  if (DeclaresUtf8Charset(body, rawHeaders)) return PageConversion::kUseAsIs;

  Declared declared = DeclaredInHeaders(rawHeaders.view());
  if (declared == Declared::kNothing) declared = DeclaredInMeta(body.view());
  if (declared == Declared::kGbk) return PageConversion::kUseAsIs;
  if (declared == Declared::kUtf8) return PageConversion::kConvertFromUtf8;

  const size_t utf8Errors = Utf8ErrorCount(body.view());
  if (utf8Errors == 0) return PageConversion::kConvertFromUtf8;
  return GbkErrorCount(body.view()) < utf8Errors ? PageConversion::kUseAsIs : PageConversion::kConvertFromUtf8;
}

}  // namespace zarvo
