// What the search does with a fetched page: each rule of the decision, and
// the order in which they apply.
#include "app/page_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "text/encoding.h"

namespace zarvo {
namespace {

constexpr PageConversion kAsIs = PageConversion::kUseAsIs;
constexpr PageConversion kFromUtf8 = PageConversion::kConvertFromUtf8;

std::string Headers(const std::string& contentType) {
  return "HTTP/1.1 200 OK\r\nServer: t\r\nContent-Type: " + contentType + "\r\nContent-Length: 9\r\n\r\n";
}

std::string Gbk(const char* utf8) { return Utf8TextToGbk(utf8).str(); }

TEST(ChoosePageConversion, ConvertsOnceByWhatIsKnown) {
  // Names whose GBK bytes are valid UTF-8 (楼 C2 A5, 卢 C2 AC, 陆 C2 BD),
  // and UTF-8 names whose bytes are valid GBK.
  const std::string gbkLikeUtf8 = "<td>" + Gbk("楼卢陆") + "</td>";
  const std::string utf8LikeGbk = "<td>电影 高清 字幕</td>";
  const std::string gbkPage = "<td>" + Gbk("的确是中文的名字") + "</td>";
  const std::string cutUtf8 = "<td>中文\xE4\xB8</td><td>a\xFF" "b 名字</td><td>名称</td>";
  const std::string plain = Headers("text/html");
  const struct {
    const char* rule;
    std::string headers;
    std::string body;
    PageConversion want;
  } cases[] = {
      {"the fetch converted it (header)", Headers("text/html; charset=utf-8"), gbkLikeUtf8, kAsIs},
      {"the fetch converted it (body)", plain, "<meta charset=utf-8>" + gbkLikeUtf8, kAsIs},
      {"header gbk", Headers("text/html; charset=gbk"), gbkLikeUtf8, kAsIs},
      {"header GB2312", Headers("text/html; charset=GB2312"), gbkLikeUtf8, kAsIs},
      {"header gb18030, quoted", Headers("text/html; charset=\"gb18030\""), gbkLikeUtf8, kAsIs},
      {"header x-gbk, spaced", Headers("text/html; charset = x-gbk"), gbkLikeUtf8, kAsIs},
      {"header UTF-8 in capitals", Headers("text/html; charset=UTF-8"), gbkPage, kFromUtf8},
      {"header utf-8 quoted", Headers("text/html; charset=\"utf-8\""), gbkPage, kFromUtf8},
      {"header name in capitals", "HTTP/1.1 200 OK\r\nCONTENT-TYPE: text/html; Charset=Utf8\r\n\r\n", gbkPage,
       kFromUtf8},
      {"meta charset UTF-8", plain, "<html><head><meta charset=\"UTF-8\"></head>" + gbkPage, kFromUtf8},
      {"meta http-equiv gb2312", plain,
       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">" + gbkLikeUtf8, kAsIs},
      {"meta charset gbk, single quotes", plain, "<meta charset='GBK'/>" + gbkLikeUtf8, kAsIs},
      {"header before meta", Headers("text/html; charset=gbk"), "<meta charset=\"UTF-8\">" + gbkLikeUtf8, kAsIs},
      // The fetch did not convert it either: the header's charset outranks
      // the text near the top of the page.
      {"header gbk, \"charset=utf-8\" in a script tag", Headers("text/html; charset=gbk"),
       "<script charset=utf-8 src=\"a.js\"></script>" + gbkPage, kAsIs},
      {"meta beyond the first 1024 bytes is not read", plain,
       std::string(1100, ' ') + "<meta charset=\"gbk\">" + utf8LikeGbk, kFromUtf8},
      {"another charset counts as none", Headers("text/html; charset=iso-8859-1"), gbkPage, kAsIs},
      {"nothing declared, valid UTF-8 that is valid GBK too: a tie", plain, utf8LikeGbk, kFromUtf8},
      {"nothing declared, GBK", plain, gbkPage, kAsIs},
      {"nothing declared, UTF-8 with a stray byte and a cut character", plain, cutUtf8, kFromUtf8},
      {"nothing declared, ASCII", plain, "<td>abc</td>", kFromUtf8},
      {"headers lost (blanks), GBK", std::string(5000, ' '), gbkPage, kAsIs},
      {"no answer", "", "", kFromUtf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(ChoosePageConversion(ByteBuffer(c.body), Text(c.headers)), c.want);
  }
}

}  // namespace
}  // namespace zarvo
