// The page text a search scrapes: converted from UTF-8 only when it is UTF-8,
// with every line break written as CR LF.
#include <gtest/gtest.h>

#include <string>

#include "app/search_command.h"
#include "text/byte_buffer.h"

namespace zarvo {
namespace {

TEST(PageText, ConvertsOnlyUtf8AndStopsAtTheFirstZeroByte) {
  const struct {
    const char* what;
    std::string body;
    std::string page;
  } cases[] = {
      {"UTF-8", "<td>\xE4\xB8\xAD</td>", "<td>\xD6\xD0</td>"},
      {"GBK stays as it is", "<td>\xD6\xD0\xCE\xC4</td>", "<td>\xD6\xD0\xCE\xC4</td>"},
      {"ASCII", "<td>x</td>", "<td>x</td>"},
      {"a zero byte ends the page", std::string("ab\0\xE4\xB8\xAD", 5), "ab"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PageText(ByteBuffer(c.body)).str(), c.page);
  }
}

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
    EXPECT_EQ(WithCrLfLineBreaks(Text(c.page)).str(), c.subject);
  }
}

}  // namespace
}  // namespace zarvo
