/*
 * Checks TextBetween and ValueAfterColon from text/between.h with tables of texts and expected
 * results. It also checks at compile time which argument lists TextBetween accepts after its text
 * and two markers.
 */
#include "text/between.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// TextBetween(t, a, b, true) would read the flag as start position 1.
template <typename... Args>
concept TextBetweenAccepts = requires(Args... args) { TextBetween(Text(), Text(), Text(), args...); };
// One or two bools must not compile in place of the start. An int start, nullopt followed by a
// case flag, or no extra arguments must compile.
static_assert(!TextBetweenAccepts<bool>);
static_assert(!TextBetweenAccepts<bool, bool>);
static_assert(TextBetweenAccepts<int>);
static_assert(TextBetweenAccepts<std::nullopt_t, bool>);
static_assert(TextBetweenAccepts<int32_t, std::optional<bool>>);
static_assert(TextBetweenAccepts<>);

TEST(TextBetween, Table) {
  static const struct {
    const char* name;
    const char* text;
    const char* startMarker;
    const char* endMarker;
    // nullopt leaves case sensitivity to TextBetween's default; the first row shows that the
    // default ignores case.
    std::optional<bool> caseSensitive;
    const char* want;
  } kCases[] = {
      {"header value keeps its space", "User-Agent: X\r\nAccept: */*\r\n", "user-agent:", "\r\n", std::nullopt, " X"},
      {"case sensitive misses", "User-Agent: X\r\n", "user-agent:", "\r\n", true, ""},
      {"no start marker", "abc", "x", "c", std::nullopt, ""},
      {"no end marker after it", "abc", "b", "a", std::nullopt, ""},
      {"start marker ends the text", "abc", "c", "", std::nullopt, ""},
      {"markers adjacent", "a[]b", "[", "]", std::nullopt, ""},
      {"placeholder stands for a quote", "href=\"v\" x", "href=#\xD2\xFD\xBA\xC5", "#\xD2\xFD\xBA\xC5", std::nullopt, "v"},
      {"end looked for after the start marker", "]a[b]", "[", "]", std::nullopt, "b"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextBetween(c.text, c.startMarker, c.endMarker, std::nullopt, c.caseSensitive), Text(c.want));
  }
  // With start 2 the "[" at the first byte is passed over, so the start marker is the "[" at byte
  // 4 and the text up to the next "]" is "b".
  EXPECT_EQ(TextBetween("[a][b]", "[", "]", 2), Text("b"));
}

TEST(ValueAfterColon, Table) {
  EXPECT_EQ(ValueAfterColon("Location: a:b"), Text("a:b"));
  EXPECT_EQ(ValueAfterColon("no colon"), Text());
  EXPECT_EQ(ValueAfterColon("a:"), Text());
  EXPECT_EQ(ValueAfterColon("a:\xA1\xA1v\xA1\xA1"), Text("v"));
}

}  // namespace
}  // namespace zarvo
