// IsFlag: what the text operations refuse where a position belongs. A bool
// converts silently to std::optional<int32_t> (true as position 1), so an
// operation with an optional start and a flag after it adds a deleted
// overload for flags; the mistaken call then fails to compile.
//
// Example:
//   FindText(t, "x", true);                  // does not compile
//   FindText(t, "x", std::nullopt, true);    // ignores case
//   FindText(t, "x", 3);                     // from position 3
#ifndef ZARVO_TEXT_FLAG_GUARD_H_
#define ZARVO_TEXT_FLAG_GUARD_H_

#include <concepts>
#include <optional>

namespace zarvo {

template <typename T>
concept IsFlag = std::same_as<T, bool> || std::same_as<T, std::optional<bool>>;

}  // namespace zarvo

#endif  // ZARVO_TEXT_FLAG_GUARD_H_
