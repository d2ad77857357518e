// Where a Location leads from the address that answered it.
#include "web/resolve_location.h"

#include <gtest/gtest.h>

#include <optional>

namespace zarvo {
namespace {

// Each row resolves the Location against the base and checks both the address and the secure flag.
// The flag follows the resolved scheme, so "//o/p" taken against an https base counts as secure.
TEST(ResolveLocation, ResolvesReferencesAgainstTheAnsweringAddress) {
  static const struct {
    const char* name;
    const char* base;
    const char* location;
    const char* want;  // nullptr: nowhere to go
    bool secure;
  } kCases[] = {
      {"absolute", "http://h/a", "http://o:81/p?q", "http://o:81/p?q", false},
      {"absolute HTTPS in capitals", "http://h/a", "HTTPS://o/p", "https://o/p", true},
      {"an absolute path keeps host and port", "http://h:81/a/b?q", "/x", "http://h:81/x", false},
      {"a relative path", "http://h/a/b", "c?d=1", "http://h/a/c?d=1", false},
      {"parent segments are removed", "http://h/a/b/c", "../../d", "http://h/d", false},
      {"a query alone", "http://h/a/b?q", "?z", "http://h/a/b?z", false},
      {"the scheme left out takes the base's", "https://h/a", "//o/p", "https://o/p", true},
      {"a fragment is dropped", "http://h/a", "/x#top", "http://h/x", false},
      {"a space is encoded", "http://h/a", "/x y", "http://h/x%20y", false},
      {"another scheme", "http://h/a", "ftp://o/f", nullptr, false},
      {"a mail address", "http://h/a", "mailto:a@o", nullptr, false},
      {"a base that is no address", "h/a", "/x", nullptr, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::optional<RedirectTarget> target = ResolveLocation(c.base, c.location);
    if (c.want == nullptr) {
      // A null want means ResolveLocation must give nullopt. That covers a scheme other than http
      // or https, a mailto address, and a base without a scheme such as "h/a".
      EXPECT_EQ(target, std::nullopt);
      continue;
    }
    // ASSERT and not EXPECT, so the dereferences below never run on an empty optional.
    ASSERT_NE(target, std::nullopt);
    EXPECT_EQ(target->address, Text(c.want));
    EXPECT_EQ(target->secure, c.secure);
  }
}

}  // namespace
}  // namespace zarvo
