#include "web/resolve_location.h"

#include <curl/curl.h>

namespace zarvo {

namespace {

// Every libcurl result of this file is judged here: true iff the call succeeded.
bool Succeeded(CURLUcode code) { return code == CURLUE_OK; }

}  // namespace

std::optional<RedirectTarget> ResolveLocation(const Text& base, const Text& location) {
  CURLU* url = curl_url();
  if (url == nullptr) return std::nullopt;
  std::optional<RedirectTarget> target;
  char* address = nullptr;
  char* scheme = nullptr;
  if (Succeeded(curl_url_set(url, CURLUPART_URL, base.str().c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE)) &&
      Succeeded(curl_url_set(url, CURLUPART_URL, location.str().c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE)) &&
      Succeeded(curl_url_set(url, CURLUPART_FRAGMENT, nullptr, 0)) &&
      Succeeded(curl_url_get(url, CURLUPART_URL, &address, 0)) &&
      Succeeded(curl_url_get(url, CURLUPART_SCHEME, &scheme, 0))) {
    // libcurl's comparison folds ASCII letters only.
    const bool http = curl_strequal(scheme, "http") != 0;
    const bool https = curl_strequal(scheme, "https") != 0;
    if (http || https) target = RedirectTarget{Text(address), https};
  }
  curl_free(address);
  curl_free(scheme);
  curl_url_cleanup(url);
  return target;
}

}  // namespace zarvo
