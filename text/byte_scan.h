// Scanning raw bytes before knowing their encoding: runs of ASCII, which
// mean the same in UTF-8 and GBK, and the length of a UTF-8 sequence read
// off its first byte. The one definition of each for text/.
#ifndef ZARVO_TEXT_BYTE_SCAN_H_
#define ZARVO_TEXT_BYTE_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zarvo::byte_scan {

// AllAscii()
//
// True iff the `N` bytes at `at` are all below 0x80, tested a 64-bit word
// at a time with one branch. REQUIRES: `N` is a multiple of 8 and `N` bytes
// can be read at `at`.
//
// Example: AllAscii<8>("<td>abcd") == true; AllAscii<8>("<td>\xD6\xD0cd") == false
template <size_t N>
inline bool AllAscii(const char* at) {
  static_assert(N % 8 == 0 && N > 0);
  uint64_t words[N / 8];
  std::memcpy(words, at, N);
  uint64_t any = 0;
  for (uint64_t word : words) any |= word;
  return (any & 0x8080808080808080u) == 0;
}

// AsciiRunEnd()
//
// Offset of the first byte of 0x80 or more in `bytes` at or after `from`;
// bytes.size() when there is none. Pages are mostly ASCII markup, so eight
// bytes are tested at a time.
//
// Example: AsciiRunEnd("<td>\xD6\xD0", 0) == 4; AsciiRunEnd("ab", 1) == 2
inline size_t AsciiRunEnd(std::string_view bytes, size_t from) {
  size_t i = from;
  while (i + 8 <= bytes.size() && AllAscii<8>(bytes.data() + i)) i += 8;
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

// True iff every byte of `bytes` is below 0x80.
inline bool IsAscii(std::string_view bytes) { return AsciiRunEnd(bytes, 0) == bytes.size(); }

// Utf8SequenceLength()
//
// The length, 1 to 4, of the well-formed UTF-8 sequence that `lead` would
// start; 0 for a byte that starts none (a continuation byte 80..BF, C0,
// C1, F5..FF). Whether the bytes after it fit is the caller's to check.
//
// Example: Utf8SequenceLength(0x41) == 1; Utf8SequenceLength(0xE4) == 3;
// Utf8SequenceLength(0xB8) == 0
inline int Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

// True iff `byte` is a UTF-8 continuation byte (10xxxxxx).
inline bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace zarvo::byte_scan

#endif  // ZARVO_TEXT_BYTE_SCAN_H_
