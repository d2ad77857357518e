#include "text/gbk_model.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/uset.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/icu_codec.h"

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

// The round trips and the encode table are derived from the two tables, not
// probed: every pair, 80 and FF must come back through the engine exactly
// when the model says so, and the model's own characters must encode as the
// engine encodes them.
TEST(GbkModel, DerivedRoundTripsAgreeWithTheEngine) {
  const GbkModel* gbk = GbkModel::Get();
  ASSERT_NE(gbk, nullptr);
  std::vector<std::string> pieces = {"\x80", "\xFF"};
  for (unsigned lead = GbkModel::kFirstLead; lead <= GbkModel::kLastLead; ++lead) {
    for (unsigned second = 0x40; second <= 0xFE; ++second) {
      if (gbk->IsPair(static_cast<unsigned char>(lead), static_cast<unsigned char>(second))) {
        pieces.push_back(std::string{static_cast<char>(lead), static_cast<char>(second)});
      }
    }
  }
  for (const std::string& piece : pieces) {
    const std::string utf8 = codec::GbkToUtf8(piece);
    ASSERT_EQ(gbk->RoundTrips(piece), codec::Utf8ToGbk(utf8) == piece) << testing::PrintToString(piece);
    const std::u16string units = codec::Utf8ToUtf16(utf8);
    ASSERT_EQ(units.size(), 1u);
    const std::string engine = codec::Utf8ToGbk(utf8);
    const uint16_t table = gbk->Encoded(units[0]);
    const std::string fromTable =
        table < 0x100 ? std::string(1, static_cast<char>(table))
                      : std::string{static_cast<char>(table >> 8), static_cast<char>(table & 0xFF)};
    ASSERT_EQ(fromTable, engine) << testing::PrintToString(piece);
  }
  EXPECT_TRUE(gbk->Encodes(0x4E2D));   // 中
  EXPECT_FALSE(gbk->Encodes(0x0E01));  // a Thai letter: '?'
  EXPECT_FALSE(gbk->Encodes(0x1F600));  // beyond the BMP
  EXPECT_TRUE(gbk->Encodes('?'));
}

// Whether GBK has a character (which decides whether a base and a mark
// compose) is derived from the encode table; the converter's own list of
// the characters it maps both ways must say the same for every one.
TEST(GbkModel, EncodesWhatTheConverterMapsBothWays) {
  const GbkModel* gbk = GbkModel::Get();
  ASSERT_NE(gbk, nullptr);
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("windows-936", &error);
  ASSERT_TRUE(U_SUCCESS(error));
  USet* set = uset_openEmpty();
  ucnv_getUnicodeSet(converter, set, UCNV_ROUNDTRIP_SET, &error);
  ASSERT_TRUE(U_SUCCESS(error));
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    ASSERT_EQ(gbk->Encodes(c), uset_contains(set, static_cast<UChar32>(c)) != 0) << std::hex << static_cast<uint32_t>(c);
  }
  uset_close(set);
  ucnv_close(converter);
}

}  // namespace
}  // namespace zarvo
