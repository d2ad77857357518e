/*
 * Tests FindText and FindTextReverse from text/find.h. Both return a 1-based byte position or -1,
 * and they treat a byte of 0x80 or above as the lead of a two-byte character, so a match must
 * begin on a character start. Tables cover start positions, case folding and alignment, and
 * static_asserts fix the argument lists that compile. An exhaustive test compares FindText with a
 * plain character walk over every short text made from four bytes.
 */
#include "text/find.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

struct FindCase {
  const char* name;
  const char* text;
  const char* find;
  // nullopt means no start is given; the rows show that 0, 1 and negative starts all search from
  // the first byte, just as nullopt does.
  std::optional<int32_t> start;
  bool ignoreCase;
  int32_t want;
};

// Starts are 1-based. In "abcabc", a start of 2 skips the match at 1 and finds the one at 4, while
// a start of 5 leaves only "bc" and finds nothing.
TEST(FindText, Table) {
  static const FindCase kCases[] = {
      {"colon", "a:b:c", ":", std::nullopt, false, 2},
      {"case counts", "ABC", "b", std::nullopt, false, -1},
      {"case ignored", "ABC", "b", std::nullopt, true, 2},
      {"start omitted", "abcabc", "abc", std::nullopt, false, 1},
      {"start 0", "abcabc", "abc", 0, false, 1},
      {"start 1", "abcabc", "abc", 1, false, 1},
      {"start negative", "abcabc", "abc", -5, false, 1},
      {"start 2", "abcabc", "abc", 2, false, 4},
      {"start 4", "abcabc", "abc", 4, false, 4},
      {"start 5", "abcabc", "abc", 5, false, -1},
      {"start past end", "abcabc", "abc", 7, false, -1},
      {"empty find", "abcdef", "", 3, false, 1},
      {"empty find on empty text", "", "", std::nullopt, false, -1},
      {"empty find past end", "abc", "", 4, false, -1},
      {"needle longer than text", "ab", "abc", std::nullopt, false, -1},
      // B0 A1 is one character, so the A1 A1 starting at byte 2 is no match.
      {"aligned over two-byte char", "\xB0\xA1\xA1\xA1", "\xA1\xA1", std::nullopt, false, 3},
      {"trail byte looks like A", "\x81\x41", "A", std::nullopt, false, -1},
      // Folding applies to the second byte of a two-byte character too.
      {"folding reaches trail bytes", "\x81\x41", "\x81\x61", std::nullopt, true, 1},
      {"start inside a character counts as a start", "\xB0\xA1\xA1\xA1", "\xA1\xA1", 2, false, 2},
      {"lone lead byte found as itself", "ab\xB0", "\xB0", std::nullopt, false, 3},
      {"long run of two-byte chars", "\xB0\xA1\xB0\xA1\xB0\xA1\xB0", "\xA1\xB0", std::nullopt, false, -1},
      {"after a run of two-byte chars", "\xB0\xA1\xB0\xA1x\xA1\xB0", "\xA1\xB0", std::nullopt, false, 6},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindText(c.text, c.find, c.start, c.ignoreCase), c.want);
  }
}

// FindText(t, f, true) once compiled and meant "from position 1, case
// respected". A flag where the start belongs must not compile; every
// correct form still must.
template <typename... Args>
concept FindTextAccepts = requires(Args... args) { FindText(Text(), Text(), args...); };
static_assert(!FindTextAccepts<bool>);
static_assert(!FindTextAccepts<bool, bool>);
static_assert(!FindTextAccepts<std::optional<bool>>);
static_assert(FindTextAccepts<int>);
static_assert(FindTextAccepts<int32_t, bool>);
static_assert(FindTextAccepts<std::nullopt_t, bool>);
static_assert(FindTextAccepts<std::optional<int32_t>, bool>);
static_assert(FindTextAccepts<>);

// Reuses FindCase, and its start field is ignored here. For "aaaa" and "aa" the result is 3, the
// last aligned start, even though the matches overlap.
TEST(FindTextReverse, LastAlignedOccurrence) {
  static const FindCase kCases[] = {
      {"colon", "a:b:c", ":", std::nullopt, false, 4},
      {"overlapping candidates", "aaaa", "aa", std::nullopt, false, 3},
      {"case ignored", "xAxa", "A", std::nullopt, true, 4},
      {"aligned only", "\xA1\xA1\xA1", "\xA1\xA1", std::nullopt, false, 1},
      {"empty find", "abc", "", std::nullopt, false, 1},
      {"empty find on empty text", "", "", std::nullopt, false, -1},
      {"absent", "abc", "d", std::nullopt, false, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindTextReverse(c.text, c.find, c.ignoreCase), c.want);
  }
}

// The alignment check looks back only to the last known character start;
// compare it with a plain character walk over every short byte string made
// of a few interesting bytes.
TEST(FindText, AgreesWithCharacterWalkOnAllShortTexts) {
  const char alphabet[] = {'a', 'A', '\xA1', '\xB0'};
  auto walk = [](const std::string& s, const std::string& f, bool fold) {
    // Steps one byte over ASCII and two over a lead byte, so i lands only on character starts. A
    // lead byte in the last position is still compared as itself when the needle is one byte long.
    for (size_t i = 0; i + f.size() <= s.size(); i += (static_cast<unsigned char>(s[i]) >= 0x80 ? 2 : 1)) {
      bool eq = true;
      for (size_t k = 0; k < f.size() && eq; ++k) {
        // Only A to Z are folded, by adding 32, so bytes above ASCII are compared unchanged even
        // when folding is on.
        auto lo = [&](char ch) { return (ch >= 'A' && ch <= 'Z' && fold) ? ch + 32 : ch; };
        eq = lo(s[i + k]) == lo(f[k]);
      }
      if (eq) return static_cast<int32_t>(i + 1);
    }
    return -1;
  };
  for (int len = 0; len <= 6; ++len) {
    // There are 4^len texts of each length, from 1 at length 0 up to 4096 at length 6, which gives
    // 5461 texts in all.
    int total = 1;
    for (int i = 0; i < len; ++i) total *= 4;
    for (int code = 0; code < total; ++code) {
      std::string s;
      // code is read as base-4 digits, lowest first, and each digit picks one byte of alphabet.
      // For example, code 6 at length 2 has digits 2 then 1, which give byte A1 followed by 'A'.
      for (int i = 0, c = code; i < len; ++i, c /= 4) s.push_back(alphabet[c % 4]);
      for (const std::string f : {"\xA1\xA1", "\xA1", "a", "\xB0\xA1", "Aa"}) {
        for (bool fold : {false, true}) {
          SCOPED_TRACE(testing::Message() << "len " << len << " code " << code << " find " << f);
          EXPECT_EQ(FindText(Text(s), Text(f), std::nullopt, fold), walk(s, f, fold));
        }
      }
    }
  }
}

}  // namespace
}  // namespace zarvo
