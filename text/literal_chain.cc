/*
 * Searches a literal chain's runs directly on text bytes. Parse splits the pattern at each lazy
 * group into runs and lowers their letters when ignoring case. The constructor fills one Filter
 * per run. FindRun asks FindRunBytes for occurrences until one passes the start check.
 * FindRunBytes screens sixteen positions at a time by a run's first and last bytes, then compares
 * the survivors in full.
 */
#include "text/literal_chain.h"

#include <cstdint>
#include <cstring>

#include "text/byte_scan.h"

namespace zarvo {
namespace {

// Only this exact group splits runs; any other parenthesis is rejected as syntax.
constexpr std::string_view kLazyGroup = "(.*?)";
// Bytes that mean something in a pattern; a run holds none of them.
constexpr char kSyntaxBytes[] = "\\^$.|?*+()[]{}";

constexpr size_t npos = std::string_view::npos;

// Sixteen bytes of text, compared at once.
constexpr size_t kBlock = 16;
using Block = unsigned char __attribute__((vector_size(kBlock)));

// Only a lower letter needs a fold bit, since runs are already lowered: OR-ing 0x20 maps 'A'..'Z'
// onto 'a'..'z'.
bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }


}  // namespace

LiteralChain::LiteralChain(std::vector<std::string> runs, bool ignoreCase)
    : runs_(std::move(runs)), ignoreCase_(ignoreCase), filters_(runs_.size()) {
  static_assert(sizeof(Filter::first) == kBlock);
  for (size_t i = 0; i < runs_.size(); ++i) {
    const std::string& run = runs_[i];
    // An empty run keeps a zeroed filter; FindRunBytes returns before reading it.
    if (run.empty()) continue;
    Filter& f = filters_[i];
    std::memset(f.first, static_cast<unsigned char>(run.front()), kBlock);
    std::memset(f.last, static_cast<unsigned char>(run.back()), kBlock);
    // Example: run "ab" ignoring case gives first 0x61 and fold 0x20, so a text 'A' (0x41 | 0x20 =
    // 0x61) passes; a digit gets fold 0 and must match exactly.
    std::memset(f.firstFold, ignoreCase_ && IsLowerLetter(run.front()) ? 0x20 : 0, kBlock);
    std::memset(f.lastFold, ignoreCase_ && IsLowerLetter(run.back()) ? 0x20 : 0, kBlock);
  }
}

std::optional<LiteralChain> LiteralChain::Parse(std::string_view pattern, bool ignoreCase) {
  // Each lazy group opens a new run, so "a(.*?)b" gives "a", "b", and a trailing group gives a
  // trailing empty run.
  std::vector<std::string> runs(1);
  for (size_t i = 0; i < pattern.size();) {
    if (pattern.substr(i, kLazyGroup.size()) == kLazyGroup) {
      runs.emplace_back();
      i += kLazyGroup.size();
      continue;
    }
    const char c = pattern[i];
    // A control, non-ASCII or syntax byte means the pattern has another shape.
    if (c < 0x20 || c > 0x7E || std::strchr(kSyntaxBytes, c) != nullptr) return std::nullopt;
    runs.back() += ignoreCase ? static_cast<char>(byte_scan::FoldAscii(c)) : c;
    ++i;
  }
  // A non-empty L0 is what lets FindAll retry one byte past a failed start.
  if (runs.front().empty()) return std::nullopt;
  return LiteralChain(std::move(runs), ignoreCase);
}

bool LiteralChain::UsableOn(std::string_view text) const {
  // Without case folding, no non-ASCII character can match an ASCII run byte.
  if (!ignoreCase_) return true;
  bool hasK = false;
  bool hasS = false;
  for (const std::string& run : runs_) {
    hasK = hasK || run.find('k') != npos;
    hasS = hasS || run.find('s') != npos;
  }
  static const std::string kKelvinSign = byte_scan::Utf8Of(byte_scan::kKelvinSign);  // matches k
  static const std::string kLongS = byte_scan::Utf8Of(byte_scan::kLongS);            // matches s
  return !(hasK && text.find(kKelvinSign) != npos) && !(hasS && text.find(kLongS) != npos);
}

size_t LiteralChain::FindRun(std::string_view text, size_t i, size_t from, StartCheck isStart) const {
  for (;;) {
    const size_t found = FindRunBytes(text, i, from);
    // An occurrence that starts no character is skipped by one byte, so later overlapping ones are
    // still seen.
    if (found == npos || isStart == nullptr || isStart(text, found)) return found;
    from = found + 1;
  }
}

size_t LiteralChain::FindRunBytes(std::string_view text, size_t i, size_t from) const {
  const std::string& run = runs_[i];
  if (from > text.size()) return npos;
  const size_t m = run.size();
  // An empty run occurs at `from` itself, even at the text's end.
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
    return ignoreCase_ ? byte_scan::EqualFolded(at, run.data(), m) : std::memcmp(at, run.data(), m) == 0;
  };
  const char* bytes = text.data();
  // Example: a 10-byte text and a 3-byte run give end 8, so candidates start at 0..7.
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
      // With at + 16 <= end, the last byte read, at + m + 14, is still inside the text.
      std::memcpy(&ends, bytes + at + m - 1, kBlock);
      const auto hits = ((starts | firstFolds) == firstBytes) & ((ends | lastFolds) == lastBytes);
      uint64_t words[2];
      static_assert(sizeof(hits) == sizeof(words));
      std::memcpy(words, &hits, sizeof(words));
      // No lane passed both tests, so all sixteen positions are skipped at once.
      if ((words[0] | words[1]) == 0) continue;
      for (size_t k = 0; k < kBlock; ++k) {
        if (hits[k] != 0 && equal(bytes + at + k)) return at + k;
      }
    }
  }
  // The fewer than sixteen positions left are screened one at a time on the first byte only.
  for (; at < end; ++at) {
    if ((static_cast<unsigned char>(bytes[at]) | firstFold) == first && equal(bytes + at)) return at;
  }
  return npos;
}

}  // namespace zarvo
