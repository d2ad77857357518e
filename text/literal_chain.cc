#include "text/literal_chain.h"

#include <cstdint>
#include <cstring>

#include "text/gbk_scan.h"

namespace zarvo {
namespace {

constexpr std::string_view kLazyGroup = "(.*?)";
// Bytes that mean something in a pattern; a run holds none of them.
constexpr char kSyntaxBytes[] = "\\^$.|?*+()[]{}";

// What the general engine lets an ASCII letter match besides its two cases.
constexpr std::string_view kKelvinSign = "\xE2\x84\xAA";  // matches k
constexpr std::string_view kLongS = "\xC5\xBF";           // matches s

constexpr size_t npos = std::string_view::npos;

// Sixteen bytes of text, compared at once.
constexpr size_t kBlock = 16;
using Block = unsigned char __attribute__((vector_size(kBlock)));

bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }


// The next occurrence of something at or after a position, remembered so
// that asking again from a position up to the answer costs nothing.
struct Cursor {
  bool asked = false;
  size_t from = 0;
  size_t found = npos;

  template <typename Find>
  size_t Next(size_t at, Find find) {
    if (!asked || at < from || (found != npos && at > found)) {
      asked = true;
      from = at;
      found = find(at);
    }
    return found;
  }
};

}  // namespace

LiteralChain::LiteralChain(std::vector<std::string> runs, bool ignoreCase)
    : runs_(std::move(runs)), ignoreCase_(ignoreCase), filters_(runs_.size()) {
  static_assert(sizeof(Filter::first) == kBlock);
  for (size_t i = 0; i < runs_.size(); ++i) {
    const std::string& run = runs_[i];
    if (run.empty()) continue;
    Filter& f = filters_[i];
    std::memset(f.first, static_cast<unsigned char>(run.front()), kBlock);
    std::memset(f.last, static_cast<unsigned char>(run.back()), kBlock);
    std::memset(f.firstFold, ignoreCase_ && IsLowerLetter(run.front()) ? 0x20 : 0, kBlock);
    std::memset(f.lastFold, ignoreCase_ && IsLowerLetter(run.back()) ? 0x20 : 0, kBlock);
  }
}

std::optional<LiteralChain> LiteralChain::Parse(std::string_view pattern, bool ignoreCase) {
  std::vector<std::string> runs(1);
  for (size_t i = 0; i < pattern.size();) {
    if (pattern.substr(i, kLazyGroup.size()) == kLazyGroup) {
      runs.emplace_back();
      i += kLazyGroup.size();
      continue;
    }
    const char c = pattern[i];
    if (c < 0x20 || c > 0x7E || std::strchr(kSyntaxBytes, c) != nullptr) return std::nullopt;
    runs.back() += ignoreCase ? static_cast<char>(gbk::FoldAscii(c)) : c;
    ++i;
  }
  if (runs.front().empty()) return std::nullopt;
  return LiteralChain(std::move(runs), ignoreCase);
}

bool LiteralChain::UsableOn(std::string_view text) const {
  if (!ignoreCase_) return true;
  bool hasK = false;
  bool hasS = false;
  for (const std::string& run : runs_) {
    hasK = hasK || run.find('k') != npos;
    hasS = hasS || run.find('s') != npos;
  }
  return !(hasK && text.find(kKelvinSign) != npos) && !(hasS && text.find(kLongS) != npos);
}

size_t LiteralChain::FindRun(std::string_view text, size_t i, size_t from, StartCheck isStart) const {
  for (;;) {
    const size_t found = FindRunBytes(text, i, from);
    if (found == npos || isStart == nullptr || isStart(text, found)) return found;
    from = found + 1;
  }
}

size_t LiteralChain::FindRunBytes(std::string_view text, size_t i, size_t from) const {
  const std::string& run = runs_[i];
  if (from > text.size()) return npos;
  const size_t m = run.size();
  if (m == 0) return from;
  if (text.size() - from < m) return npos;

  // Candidates are the places where the run's first and last bytes both
  // stand, tested 16 places at a time; only those are compared in full. A
  // letter is compared with its 0x20 bit set, which makes exactly its two
  // cases equal to the lowered run's letter.
  const auto first = static_cast<unsigned char>(run.front());
  const Filter& filter = filters_[i];
  const unsigned char firstFold = filter.firstFold[0];
  auto equal = [&](const char* at) {
    return ignoreCase_ ? gbk::EqualFolded(at, run.data(), m) : std::memcmp(at, run.data(), m) == 0;
  };
  const char* bytes = text.data();
  const size_t end = text.size() - m + 1;  // candidates start before this
  size_t at = from;
  if (end - at >= kBlock) {
    Block firstBytes, lastBytes, firstFolds, lastFolds;
    std::memcpy(&firstBytes, filter.first, kBlock);
    std::memcpy(&lastBytes, filter.last, kBlock);
    std::memcpy(&firstFolds, filter.firstFold, kBlock);
    std::memcpy(&lastFolds, filter.lastFold, kBlock);
    for (; at + kBlock <= end; at += kBlock) {
      Block starts, ends;
      std::memcpy(&starts, bytes + at, kBlock);
      std::memcpy(&ends, bytes + at + m - 1, kBlock);
      const auto hits = ((starts | firstFolds) == firstBytes) & ((ends | lastFolds) == lastBytes);
      uint64_t words[2];
      static_assert(sizeof(hits) == sizeof(words));
      std::memcpy(words, &hits, sizeof(words));
      if ((words[0] | words[1]) == 0) continue;
      for (size_t k = 0; k < kBlock; ++k) {
        if (hits[k] != 0 && equal(bytes + at + k)) return at + k;
      }
    }
  }
  for (; at < end; ++at) {
    if ((static_cast<unsigned char>(bytes[at]) | firstFold) == first && equal(bytes + at)) return at;
  }
  return npos;
}

void LiteralChain::FindAll(std::string_view text, bool all, StartCheck isStart, const OnMatch& onMatch) const {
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
