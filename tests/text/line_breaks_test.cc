// WithCrLfLineBreaks: every line break of a text written as CR LF.
#include "text/line_breaks.h"

#include <gtest/gtest.h>

#include <string>

namespace zarvo {
namespace {

// Guards the subject of the row pattern against a line break left as it
// was, or a CR LF doubled, wherever the break stands.
TEST(WithCrLfLineBreaks, WritesEveryLineBreakAsCrLf) {
  const struct {
    std::string page;
    std::string subject;
  } cases[] = {
      {"", ""},
      {"a\nb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"a\n\rb", "a\r\n\r\nb"},
      {"\r\r\n\n", "\r\n\r\n\r\n"},
      {"\n\n\n", "\r\n\r\n\r\n"},
      {"end\n", "end\r\n"},
      {"end\r", "end\r\n"},
      {"\nstart", "\r\nstart"},
      {"\rstart", "\r\nstart"},
      {"one\r\ntwo\nthree\r\n", "one\r\ntwo\r\nthree\r\n"},
      {"\xC3\xFB\xB3\xC6\n\xB4\xF3\xD0\xA1", "\xC3\xFB\xB3\xC6\r\n\xB4\xF3\xD0\xA1"},  // 名称, 大小
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.page));
    // In a buffer of exactly its size, and in one with room to spare.
    EXPECT_EQ(WithCrLfLineBreaks(Text(c.page)).str(), c.subject);
    std::string roomy = c.page;
    roomy.reserve(2 * c.page.size() + 16);
    EXPECT_EQ(WithCrLfLineBreaks(Text(std::move(roomy))).str(), c.subject);
  }
}

// A text of several megabytes in a buffer of its exact size is copied, and
// the copy gives the old buffer's pages back behind it: no byte still to be
// copied may be lost, wherever a step of the release ends (in a line, on a
// break, between the CR and LF of a pair).
TEST(WithCrLfLineBreaks, CopiesALargeTextWhole) {
  std::string text;
  std::string expected;
  for (int i = 0; text.size() < (size_t{5} << 20); ++i) {
    const std::string line = "<tr><td>" + std::to_string(i) + "\xD6\xD0</td></tr>" + std::string(i % 97, 'x');
    static const char* const kBreaks[] = {"\n", "\r", "\r\n"};
    text += line + kBreaks[i % 3];
    expected += line + "\r\n";
  }
  text.shrink_to_fit();
  EXPECT_EQ(WithCrLfLineBreaks(Text(text)).str(), expected);
}

// Guards the search's choice to match a page with LF breaks as it came:
// only a CR without an LF after it, anywhere, asks for the rewrite.
TEST(HasLoneCr, FindsACrWithoutLfAnywhere) {
  const struct {
    std::string text;
    bool lone;
  } cases[] = {
      {"", false},
      {"a\nb\n", false},
      {"a\r\nb\r\n", false},
      {"a\rb", true},
      {"end\r", true},
      {"\r", true},
      {"a\r\nb\r\r\n", true},
      {"a\n\rb", true},
      {"\xC3\xFB\r\n\xB4\xF3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(HasLoneCr(c.text), c.lone);
  }
}

}  // namespace
}  // namespace zarvo
