// Where a redirect goes: a Location value resolved against the address that
// answered it, as RFC 3986 section 5 resolves a reference. The client's own
// redirects and the page fetch's "301" follow both go through it.
#ifndef ZARVO_WEB_RESOLVE_LOCATION_H_
#define ZARVO_WEB_RESOLVE_LOCATION_H_

#include <optional>

#include "text/text_value.h"

namespace zarvo {

// An absolute address a redirect leads to.
struct RedirectTarget {
  Text address;         // "http://" or "https://", host, [":" port], path; no fragment
  bool secure = false;  // HTTPS
};

// ResolveLocation()
//
// The address that `location` leads to from `base`, an absolute "http://"
// or "https://" address: an absolute Location as it is, "//host/path" with
// the scheme of `base`, "/path" on the host and port of `base`, and any
// other reference ("x", "../x", "?q") merged with the path of `base`, dot
// segments removed. Spaces and bytes that cannot stand in an address are
// percent-encoded; a fragment is dropped. nullopt when the result is not an
// HTTP or HTTPS address (a Location of "ftp://h/" or "mailto:x") or either
// text cannot be read as one.
//
// Example:
//   ResolveLocation("http://h:81/a/b?q", "/x")->address == "http://h:81/x"
//   ResolveLocation("http://h/a/b", "../c#f")->address == "http://h/c"
//   ResolveLocation("https://h/a", "//o/p")->address == "https://o/p"
//   ResolveLocation("http://h/", "ftp://o/") == std::nullopt
std::optional<RedirectTarget> ResolveLocation(const Text& base, const Text& location);

}  // namespace zarvo

#endif  // ZARVO_WEB_RESOLVE_LOCATION_H_
