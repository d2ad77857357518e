#include "text/line_breaks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace zarvo {
namespace {

// The copy gives the old buffer's memory back in steps of this many bytes;
// a smaller text is copied as it is.
constexpr size_t kReleaseStep = size_t{1} << 20;

// The line breaks of `bytes` in order: where each starts and how many bytes
// it takes (2 for CR LF, 1 for a lone CR or LF).
class BreakScanner {
 public:
  explicit BreakScanner(std::string_view bytes)
      : begin_(bytes.data()), end_(begin_ + bytes.size()), nextCr_(Find(begin_, '\r')), nextLf_(Find(begin_, '\n')) {}

  // The next break at or after `from`; false when there is none.
  bool Next(const char* from, const char** at, size_t* length) {
    if (nextCr_ < from) nextCr_ = Find(from, '\r');
    if (nextLf_ < from) nextLf_ = Find(from, '\n');
    const char* lineEnd = std::min(nextCr_, nextLf_);
    if (lineEnd == end_) return false;
    *at = lineEnd;
    *length = (*lineEnd == '\r' && lineEnd + 1 < end_ && lineEnd + 1 == nextLf_) ? 2 : 1;
    return true;
  }

 private:
  const char* Find(const char* from, char c) const {
    const void* found = std::memchr(from, c, static_cast<size_t>(end_ - from));
    return found ? static_cast<const char*>(found) : end_;
  }

  const char* begin_;
  const char* end_;
  const char* nextCr_;
  const char* nextLf_;
};

// How many bytes writing every break as CR LF adds: one per lone CR or LF.
size_t AddedBytes(std::string_view bytes) {
  BreakScanner breaks(bytes);
  size_t added = 0;
  const char* at = bytes.data();
  const char* lineEnd;
  size_t length;
  while (breaks.Next(at, &lineEnd, &length)) {
    added += length == 1;
    at = lineEnd + length;
  }
  return added;
}

// Rewrites bytes [0, size) of `data`, which has room for `added` more, by
// moving the lines back to their places from the end: what is written never
// overtakes what is read.
void RewriteInPlace(char* data, size_t size, size_t added) {
  size_t read = size;           // bytes [0, read) are still to be placed
  size_t write = size + added;  // and end here
  const char* lastCr = static_cast<const char*>(memrchr(data, '\r', read));
  const char* lastLf = static_cast<const char*>(memrchr(data, '\n', read));
  while (write > read) {
    // The last break before `read`; there is one, since bytes are still
    // to be added.
    const char* lineEnd = lastCr == nullptr ? lastLf : lastLf == nullptr ? lastCr : std::max(lastCr, lastLf);
    const size_t breakAt = static_cast<size_t>(lineEnd - data);
    const size_t tail = read - breakAt - 1;
    std::memmove(data + write - tail, data + breakAt + 1, tail);
    write -= tail;
    // An LF with a CR before it is a CR LF already: both go as they are.
    const bool pair = *lineEnd == '\n' && breakAt > 0 && data[breakAt - 1] == '\r';
    read = pair ? breakAt - 1 : breakAt;
    data[write - 2] = '\r';
    data[write - 1] = '\n';
    write -= 2;
    if (lastCr != nullptr && static_cast<size_t>(lastCr - data) >= read) {
      lastCr = static_cast<const char*>(memrchr(data, '\r', read));
    }
    if (lastLf != nullptr && static_cast<size_t>(lastLf - data) >= read) {
      lastLf = static_cast<const char*>(memrchr(data, '\n', read));
    }
  }
}

// Gives the whole pages of [from, to) back to the system; they read as
// zeros afterwards. The old buffer stays allocated until it is freed as
// usual; the allocator keeps no data of its own inside an allocation in use.
void ReleasePages(const char* from, const char* to) {
  static const uintptr_t kPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(from) + kPage - 1) & ~(kPage - 1);
  const uintptr_t last = reinterpret_cast<uintptr_t>(to) & ~(kPage - 1);
  if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

// The copy into a buffer of the exact new size, front to back, giving the
// old buffer's pages back behind it.
std::string RewriteCopying(const std::string& bytes, size_t added) {
  std::string out;
  out.reserve(bytes.size() + added);
  const bool release = bytes.size() >= 2 * kReleaseStep;
  BreakScanner breaks(bytes);
  const char* at = bytes.data();
  const char* released = at;
  const char* lineEnd;
  size_t length;
  for (;;) {
    const bool found = breaks.Next(at, &lineEnd, &length);
    const char* stop = found ? lineEnd : bytes.data() + bytes.size();
    out.append(at, static_cast<size_t>(stop - at));
    if (!found) break;
    out += "\r\n";
    at = lineEnd + length;
    if (release && static_cast<size_t>(at - released) >= kReleaseStep) {
      ReleasePages(released, at);
      released = at;
    }
  }
  return out;
}

}  // namespace

bool HasLoneCr(std::string_view text) {
  for (size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1)) {
    if (at + 1 == text.size() || text[at + 1] != '\n') return true;
  }
  return false;
}

Text WithCrLfLineBreaks(Text text) {
  std::string bytes = text.Release();
  const size_t added = AddedBytes(bytes);
  if (added == 0) return Text(std::move(bytes));
  const size_t size = bytes.size();
  if (bytes.capacity() >= size + added) {
    bytes.resize(size + added);
    RewriteInPlace(bytes.data(), size, added);
    return Text(std::move(bytes));
  }
  return Text(RewriteCopying(bytes, added));
}

}  // namespace zarvo
