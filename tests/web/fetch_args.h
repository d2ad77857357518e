// Naming FetchPage's optional parameters in tests:
//   Fetch(setup, "h/", {.noRedirect = 1, .rawHeaders = &raw})
// passes everything not named as omitted.
#ifndef ZARVO_TESTS_WEB_FETCH_ARGS_H_
#define ZARVO_TESTS_WEB_FETCH_ARGS_H_

#include "web/fetch_page.h"

namespace zarvo {

using FetchArgs = FetchOptions;

inline ByteBuffer Fetch(const FetchSetup& setup, const Text& address, const FetchArgs& a = {}) {
  return FetchPage(setup, address, a);
}

}  // namespace zarvo

#endif  // ZARVO_TESTS_WEB_FETCH_ARGS_H_
