/*
 * Tests the byte-buffer and text helpers of text/bytes.h. Compile-time checks refuse views and
 * data pointers taken from temporaries, while str() must still return an owning std::string.
 * Tables and direct checks then cover converting between bytes and text, byte search, blank
 * buffers, cutting, joining and comparing. Positions from FindBytes count from 1, and -1 means no
 * match.
 */
#include "text/bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "text/join.h"

namespace zarvo {
namespace {

// Wraps a string_view so that table rows can be written as literals; string_views built with an
// explicit length keep their embedded zero bytes.
ByteBuffer B(std::string_view s) { return ByteBuffer(s); }

// A view of a temporary dangles once the statement ends
// (`for (char c : m.MatchText(1).view())`): refused. A view of a variable,
// and the bytes of a temporary handed over by str(), are fine.
template <typename T>
concept ViewableAsTemporary = requires { std::declval<T>().view(); };
template <typename T>
concept PointerOfTemporary = requires { std::declval<T>().data(); };
static_assert(!ViewableAsTemporary<Text> && !ViewableAsTemporary<const Text>);
static_assert(!ViewableAsTemporary<ByteBuffer> && !ViewableAsTemporary<const ByteBuffer>);
static_assert(!PointerOfTemporary<Text> && !PointerOfTemporary<ByteBuffer>);
static_assert(ViewableAsTemporary<Text&> && ViewableAsTemporary<const ByteBuffer&>);
static_assert(std::is_same_v<decltype(std::declval<Text>().str()), std::string>);

TEST(Text, StrOfATemporaryOwnsItsBytes) {
  // str() on a temporary returns a std::string by value, as the static_assert above requires, so
  // this const reference extends that string's life to the end of the test.
  const std::string& bytes = ConcatText("ab", "cd").str();  // kept alive by the reference
  EXPECT_EQ(bytes, "abcd");
}

TEST(BytesToText, StopsAtFirstZero) {
  EXPECT_EQ(BytesToText(B(std::string_view("ab\0c", 4))), Text("ab"));
  EXPECT_EQ(BytesToText(B(std::string_view("\0c", 2))), Text());
  EXPECT_EQ(BytesToText(ByteBuffer()), Text());
  EXPECT_EQ(TextToBytes("ab").str(), "ab");
}

TEST(FindBytes, Table) {
  static const struct {
    const char* name;
    std::string_view hay, needle;
    int32_t want;
  } kCases[] = {
      {"empty needle", "abc", "", -1},
      {"longer needle", "ab", "abc", -1},
      {"inside a two-byte character", "\xB0\x41\x42", "AB", 2},
      {"zero bytes inside", std::string_view("a\0b\0c", 5), std::string_view("b\0c", 3), 3},
      {"absent", "abc", "d", -1},
      {"whole", "abc", "abc", 1},
  };
  // FindBytes matches raw bytes with no regard to two-byte characters: "AB" is found at byte 2
  // even though byte 1 is a lead byte above 0x7F.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindBytes(B(c.hay), B(c.needle)), c.want);
  }
}

TEST(Bytes, BlankLeftConcatCompare) {
  EXPECT_EQ(BlankBytes(2).str(), std::string_view("\0\0", 2));
  EXPECT_TRUE(BlankBytes(0).empty());
  EXPECT_TRUE(BlankBytes(-1).empty());
  EXPECT_TRUE(BytesLeft(B("abc"), 0).empty());
  EXPECT_EQ(BytesLeft(B("abc"), 2).str(), "ab");
  EXPECT_EQ(BytesLeft(B("abc"), 9).str(), "abc");
  EXPECT_TRUE(ConcatBytes(ByteBuffer(), ByteBuffer()).empty());
  EXPECT_EQ(ConcatBytes(B("a"), ByteBuffer(), B(std::string_view("\0b", 2))).str(), std::string_view("a\0b", 3));
  EXPECT_EQ(CompareBytes(ByteBuffer(), B("")), 0);
  // A trailing zero byte counts, so "a" and "a" plus a zero compare unequal; the comparison takes
  // length into account as well as content.
  EXPECT_NE(CompareBytes(B("a"), B(std::string_view("a\0", 2))), 0);
  EXPECT_EQ(BytesLength(B("abc")), 3);
}

TEST(Text, ConcatAndCompare) {
  EXPECT_EQ(ConcatText(Text(), ""), Text());
  EXPECT_EQ(ConcatText("a", Text("b"), "c"), Text("abc"));
  EXPECT_EQ(CompareText(Text(), ""), 0);
  EXPECT_EQ(CompareText("ab", "abc"), -1);
  EXPECT_EQ(CompareText("b", "a"), 1);
  EXPECT_EQ(CompareText("\xB0", "a"), 1);  // bytes compare unsigned
}

}  // namespace
}  // namespace zarvo
