// The page text a search scrapes: converted to GBK exactly once, and cut at
// the first zero byte.
#include <gtest/gtest.h>

#include <string>

#include "app/search_command.h"
#include "text/byte_buffer.h"

namespace zarvo {
namespace {

TEST(PageText, ConvertsOnceAndStopsAtTheFirstZeroByte) {
  const std::string kConvertedByTheFetch = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n";
  const std::string kGbkDeclared = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\n\r\n";
  const std::string kNothingDeclared = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
  const struct {
    const char* what;
    std::string body;
    std::string headers;
    std::string page;
  } cases[] = {
      {"UTF-8", "<td>\xE4\xB8\xAD</td>", kNothingDeclared, "<td>\xD6\xD0</td>"},
      {"GBK stays as it is", "<td>\xD6\xD0\xCE\xC4</td>", kNothingDeclared, "<td>\xD6\xD0\xCE\xC4</td>"},
      // 楼卢 in GBK is also valid UTF-8 (U+00A5, U+00AC): a second
      // conversion would turn the names into other characters.
      {"converted by the fetch, valid UTF-8 by chance", "<td>\xC2\xA5\xC2\xAC</td>", kConvertedByTheFetch,
       "<td>\xC2\xA5\xC2\xAC</td>"},
      {"declared GBK, valid UTF-8 by chance", "<td>\xC2\xA5\xC2\xAC</td>", kGbkDeclared, "<td>\xC2\xA5\xC2\xAC</td>"},
      {"ASCII", "<td>x</td>", kNothingDeclared, "<td>x</td>"},
      {"a zero byte ends the page", std::string("ab\0\xE4\xB8\xAD", 5), kNothingDeclared, "ab"},
      {"empty, no answer at all", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PageText(ByteBuffer(c.body), Text(c.headers)).str(), c.page);
  }
}

}  // namespace
}  // namespace zarvo
