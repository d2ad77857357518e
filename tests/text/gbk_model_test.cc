#include "text/gbk_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo {
namespace {

// The engine's GBK decoding on this system has what working on GBK bytes
// needs; without it every search would decode its page a second time.
TEST(GbkModel, AvailableWithTheEnginesGbk) { ASSERT_NE(GbkModel::Get(), nullptr); }

// Guards the character starts, counts and round trips against the
// stepping rule of the text primitives, which differs: 80 and FF stand
// alone, and a lead byte takes the next byte only where they are one
// character.
TEST(GbkModel, SplitsAsTheEngineDecodes) {
  const GbkModel* gbk = GbkModel::Get();
  ASSERT_NE(gbk, nullptr);
  struct Case {
    const char* name;
    std::string text;
    std::vector<size_t> starts;  // every byte offset that starts a character
    size_t count;
    bool roundTrips;
  };
  const Case kCases[] = {
      {"ASCII", "a<b", {0, 1, 2}, 3, true},
      {"a pair", "a\xD6\xD0<", {0, 1, 3}, 3, true},
      {"a lead byte alone before <", "\x81<", {0, 1}, 2, false},
      {"a lead byte that takes a letter", "\x81" "D", {0}, 1, true},
      {"two lead-range bytes are one character", "\x81\x81" "D", {0, 2}, 2, true},
      {"three: the third takes the letter", "\x81\x81\x81" "D", {0, 2}, 2, true},
      {"80 and FF stand alone", "\x80" "D\xFF" "D", {0, 1, 2, 3}, 4, true},
      {"a lead byte in the last place", "a\xB0", {0, 1}, 2, false},
      {"a line feed after a lead byte", "\xB0\n", {0, 1}, 2, false},
      {"empty", "", {}, 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<size_t> starts;
    for (size_t at = 0; at < c.text.size(); ++at) {
      if (gbk->IsStart(c.text, at)) starts.push_back(at);
    }
    EXPECT_EQ(starts, c.starts);
    EXPECT_TRUE(gbk->IsStart(c.text, c.text.size()));
    EXPECT_EQ(gbk->Count(c.text), c.count);
    EXPECT_EQ(gbk->RoundTrips(c.text), c.roundTrips);
  }
}

}  // namespace
}  // namespace zarvo
