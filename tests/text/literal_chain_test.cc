/*
 * Tests a parser that takes a pattern made only of literal runs joined by lazy "(.*?)" groups, and
 * the matcher it returns, against RE2. Parse gives an optional chain, which is empty when the
 * pattern has any other syntax. GroupCount, UsableOn and FindAll are then called on that chain.
 * FindAll hands a callback one array per match, holding GroupCount() + 1 spans with the whole
 * match first. Random texts check that these spans equal the spans RE2 reports.
 */
#include "text/literal_chain.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace zarvo {
namespace {

using Span = LiteralChain::Span;

// Literal runs joined by four lazy groups, so Parse accepts it with four groups.
constexpr char kRowPattern[] =
    "<tr><td class=\"name\">(.*?)</td><td class=\"size\">(.*?)<(.*?)Detail</a><a href=\"(.*?)\" title=\"";

// With case ignored, these patterns give no chain: a leading group, an empty pattern, a greedy or
// one-or-more group, and any metacharacter or escape. A raw tab or a non-ASCII byte also gives
// none.
TEST(LiteralChain, ParsesOnlyLiteralRunsAndLazyGroups) {
  struct Case {
    const char* pattern;
    bool chain;
    size_t groups;
  };
  static const Case kCases[] = {
      {kRowPattern, true, 4},      {"a", true, 0},          {"a(.*?)(.*?)b(.*?)", true, 3},
      {"(.*?)a", false, 0},        {"", false, 0},          {"a(.*)b", false, 0},
      {"a(.+?)b", false, 0},       {"a.b", false, 0},       {"a\\.b", false, 0},
      {"^a", false, 0},            {"a|b", false, 0},       {"a{2}", false, 0},
      {"a\tb", false, 0},          {"\xE4\xB8\xAD", false, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pattern);
    auto chain = LiteralChain::Parse(c.pattern, true);
    ASSERT_EQ(chain.has_value(), c.chain);
    if (chain) {
      EXPECT_EQ(chain->GroupCount(), c.groups);
    }
  }
}

// With case ignored, RE2's Unicode folding matches the Kelvin sign to k and the long s to s. A
// chain whose pattern holds such a letter is therefore not usable on a text containing them.
TEST(LiteralChain, NotUsableWhereTheEngineFoldsMore) {
  struct Case {
    const char* name;
    const char* pattern;
    bool ignoreCase;
    const char* text;
    bool usable;
  };
  static const Case kCases[] = {
      {"kelvin sign against k", "k(.*?)x", true, "\xE2\x84\xAA", false},
      {"long s against s", "s(.*?)x", true, "a\xC5\xBF", false},
      {"kelvin sign, no k in the pattern", "a(.*?)x", true, "\xE2\x84\xAA", true},
      {"case counts", "k(.*?)x", false, "\xE2\x84\xAA", true},
      {"plain text", kRowPattern, true, "<tr>", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Parse's result is dereferenced unchecked, since every pattern in the list parses.
    EXPECT_EQ(LiteralChain::Parse(c.pattern, c.ignoreCase)->UsableOn(c.text), c.usable);
  }
}

// The engine's answer: every match and all its groups, as spans.
std::vector<std::vector<Span>> EngineMatches(const RE2& re, std::string_view text) {
  std::vector<std::vector<Span>> out;
  // Index 0 receives the whole match and each capturing group follows it.
  std::vector<re2::StringPiece> groups(static_cast<size_t>(re.NumberOfCapturingGroups()) + 1);
  size_t from = 0;
  // The <= lets an empty match at the very end of the text be found.
  while (from <= text.size() &&
         re.Match(text, from, text.size(), RE2::UNANCHORED, groups.data(), static_cast<int>(groups.size()))) {
    std::vector<Span> spans;
    for (const auto& g : groups) spans.push_back({static_cast<size_t>(g.data() - text.data()), g.size()});
    out.push_back(spans);
    // Each span's begin is an offset from the text's start, and the next search resumes where the
    // whole match ended.
    from = spans[0].begin + spans[0].size;
  }
  return out;
}

std::vector<std::vector<Span>> ChainMatches(const LiteralChain& chain, std::string_view text) {
  std::vector<std::vector<Span>> out;
  // Passing true asks for every match rather than the first.
  chain.FindAll(text, true, nullptr, [&](const Span* groups) {
    out.emplace_back(groups, groups + chain.GroupCount() + 1);
  });
  return out;
}

// Texts built at random: half of the time the pattern's next literal run
// (in either case), otherwise a piece from the case's list (other case,
// line breaks, fragments, Chinese characters). The chain must agree with the
// engine on every one.
TEST(LiteralChain, AgreesWithTheEngine) {
  struct Case {
    const char* pattern;
    bool ignoreCase;
    std::vector<std::string> pieces;
  };
  const Case kCases[] = {
      {kRowPattern,
       true,
       {"<tr>", "<td class=\"name\">", "</td>", "<", "Detail</a>", "<a href=\"", "\" title=\"", "x", "\xE4\xB8\xAD",
        "\n", "\r", "\"", "\xE4\xB8\xAD\n"}},
      {"a(.*?)b(.*?)(.*?)ab", true, {"a", "A", "b", "B", "ab", "\n", "\xE4\xB8\xAD", "c"}},
      {"aa(.*?)a", false, {"a", "A", "aa", "\n", "b"}},
      {"<b>(.*?)</B>", true, {"<b>", "</b>", "<B>", "</B>", "<", ">", "b", "/", "\n"}},
  };
  std::mt19937 random(20261211);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pattern);
    RE2::Options options;
    options.set_case_sensitive(!c.ignoreCase);
    // The (?m) prefix puts RE2 in multi-line mode, and its case setting is the one the chain was
    // parsed with.
    RE2 re(std::string("(?m)") + c.pattern, options);
    ASSERT_TRUE(re.ok());
    auto chain = LiteralChain::Parse(c.pattern, c.ignoreCase);
    ASSERT_TRUE(chain.has_value());

    // Splits the pattern at each "(.*?)". For example, "a(.*?)b(.*?)(.*?)ab" yields the runs "a",
    // "b", "", "" and "ab".
    std::vector<std::string> runs;
    std::string rest = c.pattern;
    for (size_t at; (at = rest.find("(.*?)")) != std::string::npos; rest.erase(0, at + 5)) {
      runs.push_back(rest.substr(0, at));
    }
    runs.push_back(rest);

    std::uniform_int_distribution<size_t> piece(0, c.pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> coin(0, 3);
    size_t matched = 0;
    for (int round = 0; round < 3000; ++round) {
      std::string text;
      size_t next = 0;
      for (int n = length(random); n > 0; --n) {
        // Runs are drawn in the pattern's order, cycling, so whole matches form often. One draw in
        // four writes a run in capitals.
        if (coin(random) < 2) {
          std::string run = runs[next++ % runs.size()];
          if (coin(random) == 0) {
            for (char& ch : run) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
          }
          text += run;
        } else {
          text += c.pieces[piece(random)];
        }
      }
      auto want = EngineMatches(re, text);
      ASSERT_EQ(ChainMatches(*chain, text), want) << text;
      matched += want.size();
    }
    // The texts must make matches often enough for the comparison to mean
    // something.
    EXPECT_GT(matched, 300u);
  }
}

// With false, FindAll stops after one match, and that match must be the first of the full search.
TEST(LiteralChain, FirstMatchOnly) {
  auto chain = LiteralChain::Parse("a(.*?)b", true);
  std::vector<Span> all;
  std::vector<Span> first;
  chain->FindAll("a1b a2b", true, nullptr, [&](const Span* groups) { all.push_back(groups[0]); });
  chain->FindAll("a1b a2b", false, nullptr, [&](const Span* groups) { first.push_back(groups[0]); });
  ASSERT_EQ(all.size(), 2u);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], all[0]);
}

}  // namespace
}  // namespace zarvo
