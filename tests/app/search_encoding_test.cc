// Every page keeps its names: the search converts the page to GBK exactly
// once, by what is known of it, end to end from a real index server on
// 127.0.0.1 to the cells of the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/search_fixture.h"

namespace zarvo::testing {
namespace {

const std::string kLinkA = "magnet:?xt=urn:btih:0123456789ABCDEF0123456789ABCDEF01234567&dn=a";
const std::string kLinkB = "magnet:?xt=urn:btih:89ABCDEF0123456789ABCDEF0123456789ABCDEF&dn=b";
const std::string kLinkC = "magnet:?xt=urn:btih:FEDCBA9876543210FEDCBA9876543210FEDCBA98";

// Characters whose GBK bytes are also valid UTF-8: 楼 C2 A5, 卢 C2 AC,
// 陆 C2 BD, 隆 C2 A1, 垄 C2 A2. Converted a second time, they become other
// characters or '?'.
const std::string kGbkLikeUtf8Names[] = {"楼卢陆", "隆垄", "卢楼"};

struct PageCase {
  const char* what;
  std::string body;
  std::string contentType;
  std::vector<ListRow> rows;
};

class SearchEncodingTest : public SearchWindowTest {
 protected:
  // Serves the page with its Content-Type, searches, and checks the list
  // cell by cell.
  void ExpectRows(const PageCase& c) {
    OpenWindow({{.bytes = HttpReply(c.body, c.contentType)}});
    Search("x");
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(window_->StatusText(1), Text(Gbk("状态:搜索完成.")));
  }
};

TEST_F(SearchEncodingTest, EveryPageReachesTheListConvertedOnce) {
  // A UTF-8 page as index sites serve it, with one stray byte in a name and
  // one name cut in the middle of a character: each costs one '?'.
  const std::string damagedUtf8 = ResultPage(Row("第一部 高清\xFF版 ABC-001", "1.2 GB", kLinkA) +
                                             Row("字幕组 测试\xE4\xB8", "700 MB", kLinkB) +
                                             Row("中文名称 完整", "3 GB", kLinkC));
  const std::vector<ListRow> damagedRows = {{Gbk("第一部 高清") + "?" + Gbk("版 ABC-001"), "1.2 GB", kLinkA},
                                            {Gbk("字幕组 测试") + "?", "700 MB", kLinkB},
                                            {Gbk("中文名称 完整"), "3 GB", kLinkC}};

  std::string gbkLikeRows;
  std::vector<ListRow> gbkLikeListed;
  for (const std::string& name : kGbkLikeUtf8Names) {
    gbkLikeRows += Row(name, "1 GB", kLinkA);
    gbkLikeListed.push_back({Gbk(name), "1 GB", kLinkA});
  }

  // UTF-8 names whose bytes also read as GBK without an error.
  const std::string bothReadings = ResultPage(Row("电影", "1 GB", kLinkA) + Row("高清 字幕", "2 GB", kLinkB));

  const PageCase cases[] = {
      {"UTF-8 declared in capitals, a stray byte and a cut character", damagedUtf8, "text/html; charset=UTF-8",
       damagedRows},
      {"the same page declaring nothing", damagedUtf8, "text/html", damagedRows},
      {"GBK declared charset=gbk, names that are valid UTF-8 too", Gbk(ResultPage(gbkLikeRows)),
       "text/html; charset=gbk", gbkLikeListed},
      {"nothing declared, valid UTF-8 that reads as GBK too", bothReadings, "text/html",
       {{Gbk("电影"), "1 GB", kLinkA}, {Gbk("高清 字幕"), "2 GB", kLinkB}}},
      {"charset=utf-8, names whose GBK is valid UTF-8 (the fetch converts)", ResultPage(gbkLikeRows),
       "text/html; charset=utf-8", gbkLikeListed},
      {"GBK declared only in a <meta> tag",
       Gbk("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">") +
           Gbk(ResultPage(gbkLikeRows)),
       "text/html", gbkLikeListed},
      {"<meta charset=\"UTF-8\"> only, which the fetch does not detect",
       "<meta charset=\"UTF-8\">" + ResultPage(gbkLikeRows), "text/html", gbkLikeListed},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRows(c);
  }
}

// Each character GBK lacks costs one '?' in the list, the invisible ones
// too, so no name silently loses a character.
TEST_F(SearchEncodingTest, CharactersGbkLacksShowAsOneQuestionMarkEach) {
  const std::string page = ResultPage(Row("\xEF\xBB\xBF" "a\xE2\x80\x8B" "b", "1 GB", kLinkA) +
                                      Row("caf" "e\xCC\x81 na\xCC\x88ve", "2 GB", kLinkB));
  for (const char* contentType : {"text/html; charset=utf-8", "text/html"}) {
    // The fetch composes e + U+0301 into the é of GBK; the search's own
    // conversion does not compose. Neither drops a character.
    const bool fetchConverts = std::string(contentType).ends_with("utf-8");
    SCOPED_TRACE(contentType);
    ExpectRows({contentType, page, contentType,
                       {{"?a?b", "1 GB", kLinkA},
                        {fetchConverts ? "caf\xA8\xA6 na?ve" : "cafe? na?ve", "2 GB", kLinkB}}});
  }
}

}  // namespace
}  // namespace zarvo::testing
