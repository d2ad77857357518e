#include "text/gbk_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/icu_codec.h"

namespace zarvo::codec {
namespace {

// The table must give the engine's bytes for every text, also where the
// engine looks beyond one character: combining marks after a letter, after
// a Chinese character or at the start (composed or not), malformed and cut
// sequences, surrogates and overlong forms written in UTF-8, characters
// beyond U+FFFF and ones GBK lacks, zero bytes and long ASCII stretches.
TEST(Utf8ToGbkByTable, GivesTheEnginesBytes) {
  const std::vector<std::string> kPieces = {
      "<td>",
      "e",
      "\xCC\x81",          // U+0301, composes with e
      "\xE4\xB8\xAD",      // 中
      "\xE3\x80\x90",      // 【
      "\xC3\xA9",          // é
      "\xE2\x82\xAC",      // €
      "\xE0\xB8\x81",      // Thai, not in GBK
      "\xF0\x9F\x98\x80",  // beyond U+FFFF
      "\xED\xA0\x80",      // a surrogate in UTF-8
      "\xC0\xAF",          // overlong
      "\xE2\x82",          // cut
      "\x80",              // stray continuation
      "\xE1\x84\x80\xE1\x85\xA1",  // conjoining jamo, which compose
      "\n",
      "\r\n",
      std::string(1, '\0'),
      std::string(20, 'x'),
  };
  std::mt19937 random(14);
  std::uniform_int_distribution<size_t> piece(0, kPieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 40);
  // Mostly texts the table answers for by itself, some that go to the
  // engine: only well-formed BMP pieces, or any piece.
  const size_t wellFormed = 7;
  for (int round = 0; round < 6000; ++round) {
    const bool any = round % 4 == 0;
    std::uniform_int_distribution<size_t> pick(0, any ? kPieces.size() - 1 : wellFormed - 1);
    std::string in;
    for (int n = length(random); n > 0; --n) in += any ? kPieces[piece(random)] : kPieces[pick(random)];
    ASSERT_EQ(Utf8ToGbkByTable(in), Utf8ToGbk(in)) << in;
    ASSERT_EQ(Utf8ToGbkComposedByTable(in), Utf8ToGbkComposed(in)) << in;
  }
  EXPECT_EQ(Utf8ToGbkByTable("<b>\xE4\xB8\xAD</b>"), "<b>\xD6\xD0</b>");
  EXPECT_EQ(Utf8ToGbkComposedByTable("<td>e\xCC\x81</td>"), "<td>\xA8\xA6</td>");
  EXPECT_EQ(Utf8ToGbkByTable("<td>e\xCC\x81</td>"), "<td>e?</td>");
}

// The GBK bytes are written over the UTF-8 ones, so when the engine takes
// over it must still get the last character's UTF-8 bytes, also where its
// GBK bytes (as long as its UTF-8 ones) have overwritten them: ü at the
// very start, then a macron that composes with it into ǖ.
TEST(Utf8ToGbkByTable, EngineTakesOverAfterBytesWrittenInPlace) {
  static const char* const kTexts[] = {
      "\xC3\xBC\xCC\x84",                   // ü + U+0304
      "\xC3\xBC\xC3\xBC\xCC\x84x",          // the same after another ü
      "\xE4\xB8\xAD\xC3\xBC\xCC\x84",       // after 中, which shrinks
      "0123456789abcdefe\xCC\x81",          // after a block of ASCII
      "\xCC\x84" "abc",                     // a mark first
      "\xC3\xBC\xFF\xC3\xBC",               // a byte that is no UTF-8
      "\xC3\xBC\xF0\x9F\x98\x80\xC3\xBC",   // beyond U+FFFF
      "\xF0\x9F\x98\x80\xCC\x81\xC3\xBC",   // a mark after a character beyond U+FFFF
      "\xFF\xCC\x81" "e\xCC\x81",             // a mark after a stray byte, then one that composes
      "\xE4\xB8\xE4\xB8\xAD",                 // a sequence cut short, then a whole one
      "\xE4\xB8\xAD\xFF\xFF\xFF\xE4\xB8\xAD\xC3\xBC\xCC\x84",  // odd bytes, then the table again
  };
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Utf8ToGbkComposedByTable(text), Utf8ToGbkComposed(text));
    EXPECT_EQ(Utf8ToGbkByTable(text), Utf8ToGbk(text));
  }
  EXPECT_EQ(Utf8ToGbkComposedByTable("\xC3\xBC\xCC\x84"), "\xA8\xB5");
}

// Every character of the Basic Multilingual Plane, each in a text of its
// own between ASCII letters.
TEST(Utf8ToGbkByTable, EveryBmpCharacter) {
  for (uint32_t c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string in = "a";
    if (c < 0x800) {
      in += static_cast<char>(0xC0 | (c >> 6));
    } else {
      in += static_cast<char>(0xE0 | (c >> 12));
      in += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    in += static_cast<char>(0x80 | (c & 0x3F));
    in += "b";
    ASSERT_EQ(Utf8ToGbkByTable(in), Utf8ToGbk(in)) << std::hex << c;
    ASSERT_EQ(Utf8ToGbkComposedByTable(in), Utf8ToGbkComposed(in)) << std::hex << c;
  }
}

// Every character beyond U+FFFF (GBK has none), in texts of a few thousand
// between ASCII letters and Chinese text: each odd character is left to the
// engine, and the table takes over again right after it.
TEST(Utf8ToGbkByTable, EveryCharacterBeyondTheBmp) {
  std::string in;
  auto check = [&in](uint32_t last) {
    ASSERT_EQ(Utf8ToGbkByTable(in), Utf8ToGbk(in)) << "up to " << std::hex << last;
    ASSERT_EQ(Utf8ToGbkComposedByTable(in), Utf8ToGbkComposed(in)) << "up to " << std::hex << last;
    in.clear();
  };
  for (uint32_t c = 0x10000; c <= 0x10FFFF; ++c) {
    in += (c % 3 == 0) ? "\xE4\xB8\xAD" : "a";
    in += static_cast<char>(0xF0 | (c >> 18));
    in += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    in += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    in += static_cast<char>(0x80 | (c & 0x3F));
    if (c % 4096 == 4095) check(c);
  }
  check(0x10FFFF);
}

}  // namespace
}  // namespace zarvo::codec
