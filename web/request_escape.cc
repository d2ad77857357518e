/*
 * Percent-encodes the bytes of a text that would split a request or header line, or end one path
 * segment. One template walks the bytes and encodes each that a predicate picks; the three public
 * functions differ only in that predicate.
 */
#include "web/request_escape.h"

#include <string>

namespace zarvo {

namespace {

void AppendEscaped(std::string& out, char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Unsigned, so a byte of 0x80 or more gives digits 8 to F; CR (0x0D) becomes "%0D".
  auto b = static_cast<unsigned char>(c);
  out += '%';
  out += kHex[b >> 4];
  out += kHex[b & 0x0F];
}

template <typename Splits>
Text EscapeBytes(const Text& text, Splits splits) {
  std::string out;
  out.reserve(text.size());
  for (char c : text.view()) {
    if (splits(c)) {
      AppendEscaped(out, c);
    } else {
      out += c;
    }
  }
  return Text(std::move(out));
}

}  // namespace

Text EscapeRequestText(const Text& text) { return EscapeBytes(text, SplitsRequestLine); }

Text EscapeHeaderText(const Text& text) { return EscapeBytes(text, SplitsHeaderLine); }

Text EscapePathSegment(const Text& text) {
  // A dot segment names the segment itself or its parent; escaped, its dots
  // are an ordinary name.
  if (text.view() == "." || text.view() == "..") {
    std::string out;
    for (char c : text.view()) AppendEscaped(out, c);
    return Text(std::move(out));
  }
  // A "." inside a longer segment stays as it is.
  return EscapeBytes(text, EndsPathSegment);
}

}  // namespace zarvo
