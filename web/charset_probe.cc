/*
 * Reads charset declarations and decides whether a fetched body declares UTF-8.
 * DeclaresUtf8Charset first looks for the exact marker anywhere in the raw headers. Failing that,
 * a Content-Type charset other than UTF-8 vetoes the body. Otherwise it searches only the start of
 * the body. HeaderCharset splits the headers at CR LF and hands each Content-Type value to
 * CharsetNamedIn, which finds the word "charset" through FindFolded.
 */
#include "web/charset_probe.h"

#include "text/byte_scan.h"
#include "text/text.h"

namespace zarvo {

namespace {

constexpr std::string_view kContentTypeName = "content-type";
constexpr std::string_view kCharsetName = "charset";
constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kUtf8Names[] = {"utf-8", "utf8", "unicode-1-1-utf-8"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EndsCharsetName(char c) {
  return c == '"' || c == '\'' || c == ';' || c == ',' || c == '>' || c == '/' || IsBlank(c) || c == '\r' || c == '\n';
}

}  // namespace

size_t FindFolded(std::string_view hay, std::string_view needle, size_t from) {
  for (size_t at = from; at + needle.size() <= hay.size(); ++at) {
    if (byte_scan::EqualFolded(hay.data() + at, needle.data(), needle.size())) return at;
  }
  return std::string_view::npos;
}

std::string_view CharsetNamedIn(std::string_view text) {
  for (size_t at = FindFolded(text, kCharsetName, 0); at != std::string_view::npos;
       at = FindFolded(text, kCharsetName, at + 1)) {
    size_t i = at + kCharsetName.size();
    while (i < text.size() && IsBlank(text[i])) ++i;
    // A "charset" with no "=" after it is skipped, and the search resumes one byte later: "charset
    // charset=gbk" gives "gbk".
    if (i == text.size() || text[i] != '=') continue;
    ++i;
    while (i < text.size() && IsBlank(text[i])) ++i;
    // Only an opening quote is stepped over; the closing one stops the name through
    // EndsCharsetName, so "\"GBK\"" gives "GBK".
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) ++i;
    const size_t start = i;
    while (i < text.size() && !EndsCharsetName(text[i])) ++i;
    return text.substr(start, i - start);
  }
  return {};
}

std::string_view HeaderCharset(std::string_view rawHeaders) {
  std::string_view named;
  size_t at = 0;
  while (at < rawHeaders.size()) {
    size_t end = rawHeaders.find(kLineBreak, at);
    if (end == std::string_view::npos) end = rawHeaders.size();
    const std::string_view line = rawHeaders.substr(at, end - at);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && byte_scan::EqualFolded(line.substr(0, colon), kContentTypeName)) {
      const std::string_view here = CharsetNamedIn(line.substr(colon + 1));
      // A later Content-Type line that names a charset replaces an earlier one, while one that
      // names none leaves the earlier name in place.
      if (!here.empty()) named = here;
    }
    // On a last line without CR LF this passes the size, which ends the loop.
    at = end + kLineBreak.size();
  }
  return named;
}

bool IsUtf8CharsetName(std::string_view name) {
  for (std::string_view utf8Name : kUtf8Names) {
    if (byte_scan::EqualFolded(name, utf8Name)) return true;
  }
  return false;
}

bool DeclaresUtf8Charset(const ByteBuffer& body, const Text& rawHeaders) {
  const Text marker = kUtf8CharsetMarker;
  if (FindText(rawHeaders, marker) != -1) return true;
  const std::string_view headerCharset = HeaderCharset(rawHeaders.view());
  if (!headerCharset.empty() && !IsUtf8CharsetName(headerCharset)) return false;
  // Only a marker that starts before the probe's end can count, so no more
  // of the body than that is searched.
  const int32_t probeBytes = kCharsetProbeEnd - 1 + TextLength(marker) - 1;
  const int32_t at = FindBytes(BytesLeft(body, probeBytes), TextToBytes(marker));
  return at != -1 && at < kCharsetProbeEnd;
}

}  // namespace zarvo
