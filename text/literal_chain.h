// LiteralChain: a pattern made of literal runs joined by lazy groups,
//   L0(.*?)L1(.*?)...(.*?)Ln
// with every run printable ASCII free of pattern syntax and L0 not empty
// (the shape of the search command's row pattern), matched directly on the
// bytes of a text. Internal to the pattern matcher, which uses it in place
// of the general engine when the pattern has this shape, on one of two
// kinds of text:
//   - well-formed UTF-8 (the engine's own view), with no start check: an
//     ASCII byte always starts a character there;
//   - GBK bytes, with GbkModel::IsStart as the start check, when the model
//     exists: its characters decode to no ASCII and hold no line feed, so
//     a run's occurrence at a character start is the same occurrence in
//     the decoded text.
// On such a text the chain gives the engine's leftmost-first answer
// exactly; on malformed UTF-8 it need not (the engine's "." matches no
// malformed byte, while the chain's groups take any byte but a line feed).
// A lazy group takes the shortest text after which the rest of
// the chain can still match, and it never crosses a line feed. Placing each run at its earliest
// occurrence is then always right: a later occurrence leaves the rest of
// the chain less room, never more. So a match starts at the first L0
// occurrence from which the earliest occurrences of L1..Ln follow on the
// same line, and its groups are the text between them.
//
// Time: linear in the text for a given pattern, for the whole search and
// however the text is built: each run's next occurrence and the next line
// feed are remembered, and the positions asked about only move forward.
//
// Case: with `ignoreCase`, ASCII letters match either case. The general
// engine also lets "k" match U+212A KELVIN SIGN and "s" match U+017F LONG S;
// UsableOn() is false for a text holding either of those, and the caller
// then uses the general engine.
#ifndef ZARVO_TEXT_LITERAL_CHAIN_H_
#define ZARVO_TEXT_LITERAL_CHAIN_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

class LiteralChain {
 public:
  // A piece of the text: byte offset and length. A group that took no
  // part in the match does not occur here (every group of a chain does).
  struct Span {
    size_t begin = 0;
    size_t size = 0;
    friend bool operator==(const Span&, const Span&) = default;
  };

  // The chain for `pattern` (UTF-8, without option flags), or nullopt when
  // the pattern has another shape.
  // Example: Parse("<b>(.*?)</b>", true) holds runs "<b>", "</b>";
  //          Parse("a(.+?)b", true) is nullopt.
  static std::optional<LiteralChain> Parse(std::string_view pattern, bool ignoreCase);

  // True iff the chain matches the UTF-8 `text` exactly as the general
  // engine would: false when it ignores case and the text holds a character
  // that the engine takes for a letter of the chain (byte_scan::kKelvinSign,
  // byte_scan::kLongS). REQUIRES: `text` is well-formed UTF-8 (the answer
  // is not checked against malformed bytes). GBK bytes need no such check:
  // no GBK character decodes to either (GbkModel checks this).
  bool UsableOn(std::string_view text) const;

  // Tells whether a character starts at byte `at` of `text`. The chain
  // takes an occurrence of a run only where one does. Null for UTF-8, where
  // an ASCII byte always starts a character; a text in another encoding
  // passes its own (GBK: GbkModel::IsStart), and must be one in which
  // ASCII characters and line feeds are the ASCII bytes at character starts.
  using StartCheck = bool (*)(std::string_view text, size_t at);

  // Finds every non-overlapping match in `text`, in order, each search
  // starting where the previous match ended (only the first when `all` is
  // false), and calls `onMatch(const Span* groups)` for each with
  // GroupCount() + 1 spans: the whole match, then group 1 onwards.
  // Example: chain "a(.*?)b" on "a1b a2b" calls onMatch with {0,3},{1,1},
  // then with {4,3},{5,1}.
  template <typename OnMatch>
  void FindAll(std::string_view text, bool all, StartCheck isStart, OnMatch&& onMatch) const;

  size_t GroupCount() const { return runs_.size() - 1; }

 private:
  // The next occurrence of something at or after a position, remembered so
  // that asking again from a position up to the answer costs nothing.
  struct Cursor {
    bool asked = false;
    size_t from = 0;
    size_t found = std::string_view::npos;

    template <typename Find>
    size_t Next(size_t at, Find find) {
      if (!asked || at < from || (found != std::string_view::npos && at > found)) {
        asked = true;
        from = at;
        found = find(at);
      }
      return found;
    }
  };

  LiteralChain(std::vector<std::string> runs, bool ignoreCase);

  // Offset of the first occurrence of run `i` in `text` at or after
  // `from` that starts a character; npos when there is none.
  size_t FindRun(std::string_view text, size_t i, size_t from, StartCheck isStart) const;
  // The same, for any occurrence.
  size_t FindRunBytes(std::string_view text, size_t i, size_t from) const;

  // What sixteen places of text are compared with to find run i's
  // candidates: its first and last bytes, sixteen times over, and the bit
  // that folds a letter's case there (0x20 for a letter when ignoring case).
  struct Filter {
    alignas(16) unsigned char first[16];
    alignas(16) unsigned char last[16];
    alignas(16) unsigned char firstFold[16];
    alignas(16) unsigned char lastFold[16];
  };

  std::vector<std::string> runs_;  // letters lowered when ignoring case
  bool ignoreCase_;
  std::vector<Filter> filters_;  // one per run; unused for an empty run
};

// Defined here so that the call per match is inlined into the caller.
template <typename OnMatch>
void LiteralChain::FindAll(std::string_view text, bool all, StartCheck isStart, OnMatch&& onMatch) const {
  constexpr size_t npos = std::string_view::npos;
  std::vector<Cursor> runCursors(runs_.size());
  Cursor lineFeed;
  auto nextRun = [&](size_t i, size_t at) {
    return runCursors[i].Next(at, [&](size_t from) { return FindRun(text, i, from, isStart); });
  };
  auto nextLineFeed = [&](size_t at) {
    return lineFeed.Next(at, [&](size_t from) { return text.find('\n', from); });
  };

  // The match, then each group: the text between one run and the next.
  std::vector<Span> groups(runs_.size());
  size_t from = 0;
  for (;;) {
    const size_t start = nextRun(0, from);
    if (start == npos) break;
    size_t at = start + runs_[0].size();
    bool matched = true;
    for (size_t i = 1; i < runs_.size(); ++i) {
      const size_t found = nextRun(i, at);
      // Later starts only push the runs further on, so once a run has no
      // occurrence left there is no match left either.
      if (found == npos) return;
      if (nextLineFeed(at) < found) {
        matched = false;
        break;
      }
      groups[i] = {at, found - at};
      at = found + runs_[i].size();
    }
    if (!matched) {
      // L0 begins with an ASCII byte at a character start, so one byte on
      // is a character start.
      from = start + 1;
      continue;
    }
    groups[0] = {start, at - start};
    onMatch(groups.data());
    if (!all) break;
    from = at;
  }
}

}  // namespace zarvo

#endif  // ZARVO_TEXT_LITERAL_CHAIN_H_
