// What the request line and header lines are protected by, and the code's
// path segment: what each escape changes, and what it leaves alone.
#include "web/request_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace zarvo {
namespace {

// A code typed into the search box must stay one segment: nothing in it may
// end the segment, start a query, a fragment or another authority, or be a
// dot segment a server resolves.
TEST(EscapePathSegment, KeepsTheTextOneSegment) {
  static const struct {
    const char* name;
    std::string text;
    std::string want;
  } kCases[] = {
      {"letters, digits and signs kept", "abc-XYZ_0.9", "abc-XYZ_0.9"},
      {"GBK characters byte for byte", "\xB0\xA1\xD6\xD0", "\xB0\xA1\xD6\xD0"},
      {"a GBK trail byte 0x5C is escaped like a backslash", "\x95\x5C", "\x95%5C"},
      {"slash, backslash, query and fragment", "a/b\\c?d#e", "a%2Fb%5Cc%3Fd%23e"},
      {"a percent sign, so a typed escape stays as typed", "50%41", "50%2541"},
      {"another host after a scheme", "x?u=http://h:81/p", "x%3Fu=http:%2F%2Fh:81%2Fp"},
      {"space, CR, LF, control bytes and DEL", " \r\n\x01\x1F\x7F", "%20%0D%0A%01%1F%7F"},
      {"a dot alone", ".", "%2E"},
      {"two dots alone", "..", "%2E%2E"},
      {"three dots are a name", "...", "..."},
      {"dots inside a name", "a..b", "a..b"},
      {"empty", "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Text escaped = EscapePathSegment(Text(c.text));
    EXPECT_EQ(escaped.str(), c.want);
    // Nothing that the request line's own escape would change is left.
    EXPECT_EQ(EscapeRequestText(escaped), escaped);
  }
}

}  // namespace
}  // namespace zarvo
