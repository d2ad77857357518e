// Scanning raw bytes before knowing their encoding: runs of ASCII, which
// mean the same in UTF-8 and GBK; ASCII case folding, the one case rule of
// the system, which therefore works on UTF-8 and GBK bytes alike; and the
// pieces of UTF-8 (sequence length, continuation bytes, surrogates, the
// writer). The one definition of each for text/ and everything above it.
#ifndef ZARVO_TEXT_BYTE_SCAN_H_
#define ZARVO_TEXT_BYTE_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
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

// FoldAscii()
//
// The byte with A to Z folded to a to z; every other byte unchanged. Safe
// on any bytes: no byte of 0x80 or more is touched, so a two-byte GBK
// character or a UTF-8 sequence keeps its bytes (a GBK second byte in A..Z
// is folded, as the comparisons of the text primitives require).
//
// Example: FoldAscii('Q') == 'q'; FoldAscii('\xC1') == 0xC1
inline unsigned char FoldAscii(char c) {
  auto b = static_cast<unsigned char>(c);
  return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 0x20) : b;
}

// EqualFolded()
//
// True iff the `n` bytes at `a` and at `b` are equal with A to Z folded on
// every byte. Compares eight bytes at a time: only a byte where the two
// differ by exactly the 0x20 bit and which is a letter may still be equal.
//
// Example: EqualFolded("Charset", "charSET", 7) == true
inline bool EqualFolded(const char* a, const char* b, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x == y) continue;
    for (size_t k = i; k < i + 8; ++k) {
      if (FoldAscii(a[k]) != FoldAscii(b[k])) return false;
    }
  }
  for (; i < n; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// True iff `a` and `b` have the same length and are equal with A to Z
// folded on every byte.
//
// Example: EqualFolded("Content-Type", "content-type") == true
inline bool EqualFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && EqualFolded(a.data(), b.data(), a.size());
}

// The two characters beyond ASCII that Unicode's simple case folding, and
// so the regular-expression engine ignoring case, takes for ASCII letters:
// U+212A KELVIN SIGN matches k, U+017F LATIN SMALL LETTER LONG S matches s.
// Code that folds ASCII only must keep them out of its texts.
inline constexpr char32_t kKelvinSign = 0x212A;
inline constexpr char32_t kLongS = 0x017F;

// True iff `c` is a UTF-16 surrogate code point (D800..DFFF), which no
// well-formed UTF-8 holds and which is no character alone.
inline bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// WriteUtf8()
//
// Writes the UTF-8 bytes of the scalar value `c` (not a surrogate, at most
// U+10FFFF) at `out` and returns how many it wrote, 1 to 4. REQUIRES: four
// bytes can be written at `out`.
//
// Example: WriteUtf8(0x4E2D, out) == 3, out holds E4 B8 AD
inline size_t WriteUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The UTF-8 bytes of `c`, as a string. Example: Utf8Of(0x212A) == "\xE2\x84\xAA"
inline std::string Utf8Of(char32_t c) {
  char bytes[4];
  return std::string(bytes, WriteUtf8(c, bytes));
}

}  // namespace zarvo::byte_scan

#endif  // ZARVO_TEXT_BYTE_SCAN_H_
