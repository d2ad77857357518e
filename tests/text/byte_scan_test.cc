// ASCII case folding and the UTF-8 writer of text/byte_scan.h.
#include "text/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "text/icu_codec.h"

namespace zarvo::byte_scan {
namespace {

// Guards the word-at-a-time compare: a difference in any place of a word,
// in the tail, or one that is only the 0x20 bit of a byte that is no letter.
TEST(EqualFolded, FoldsAsciiLettersOnly) {
  const struct {
    std::string a;
    std::string b;
    bool equal;
  } cases[] = {
      {"", "", true},
      {"Charset", "charSET", true},
      {"content-type: TEXT/html", "Content-Type: text/HTML", true},
      {"abcdefgh", "abcdefgi", false},
      {"abcdefghijklmnoP", "ABCDEFGHIJKLMNOq", false},
      {"@", "`", false},        // 40 and 60: one bit apart, no letters
      {"[abcdefgh", "{ABCDEFGH", false},
      {"\xC1\xD6", "\xE1\xD6", false},  // bytes above ASCII are never folded
      {"\x81" "A", "\x81" "a", true},    // a GBK second byte in A..Z is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    ASSERT_EQ(c.a.size(), c.b.size());
    EXPECT_EQ(EqualFolded(c.a.data(), c.b.data(), c.a.size()), c.equal);
  }
}

// Every scalar value, written by WriteUtf8, gives the engine's UTF-8.
TEST(WriteUtf8, EveryScalarAsTheEngineWritesIt) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (IsSurrogate(c)) continue;
    std::u16string units;
    if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    } else {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    char bytes[4];
    const std::string written(bytes, WriteUtf8(c, bytes));
    ASSERT_EQ(written, codec::Utf16ToUtf8(units)) << std::hex << static_cast<uint32_t>(c);
  }
  EXPECT_EQ(Utf8Of(kKelvinSign), "\xE2\x84\xAA");
  EXPECT_EQ(Utf8Of(kLongS), "\xC5\xBF");
}

}  // namespace
}  // namespace zarvo::byte_scan
