// The bounds of one FetchPage call hold for the whole call, every "301" it
// follows and every redirect its client follows included: memory, time and
// the number of requests. A real server on 127.0.0.1; the limits are
// shortened through FetchSetup and the client's settings.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

#include "tests/support/loopback_server.h"
#include "web/curl_http_client.h"
#include "web/fetch_page.h"

// Counts the bytes held through operator new, so a test can see the peak a
// call reaches. Bodies live in std::string; libcurl's own buffers are small.
namespace {
std::atomic<size_t> gHeldBytes{0};
std::atomic<size_t> gPeakBytes{0};

void* CountedNew(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  size_t held = gHeldBytes += malloc_usable_size(p);
  size_t peak = gPeakBytes.load();
  while (held > peak && !gPeakBytes.compare_exchange_weak(peak, held)) {
  }
  return p;
}

void CountedDelete(void* p) {
  if (p == nullptr) return;
  gHeldBytes -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(size_t size) { return CountedNew(size); }
void* operator new[](size_t size) { return CountedNew(size); }
void operator delete(void* p) noexcept { CountedDelete(p); }
void operator delete[](void* p) noexcept { CountedDelete(p); }
void operator delete(void* p, size_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, size_t) noexcept { CountedDelete(p); }

namespace zarvo {
namespace {

using ::zarvo::testing::LoopbackServer;
using ::zarvo::testing::ScriptedReply;

const std::string kMovedToSelf = "HTTP/1.1 301 Moved Permanently\r\nLocation: http://{SELF}\r\n";

std::string WithLength(const std::string& head, size_t length) {
  return head + "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

// Before the fix every level of a "301" chain kept its body while the next
// one ran: four 4 MiB levels held 16 MiB at once.
TEST(FetchPageBounds, A301ChainHoldsOneBodyAtATime) {
  const size_t kBody = 6 * 1024 * 1024;  // beyond the body bound below
  const ScriptedReply moved{.bytes = WithLength(kMovedToSelf, kBody), .fillerBytes = kBody};
  LoopbackServer server(
      {moved, moved, moved, {.bytes = WithLength("HTTP/1.1 200 OK\r\n", kBody), .fillerBytes = kBody}});
  CurlHttpClient client({.idleLimit = std::chrono::seconds(10)});
  const FetchSetup setup{client, 4 * 1024 * 1024};

  size_t before = gHeldBytes.load();
  gPeakBytes = before;
  ByteBuffer body = FetchPage(setup, server.Address("/big"), {.noRedirect = 1});
  size_t peak = gPeakBytes.load() - before;

  EXPECT_EQ(server.ConnectionCount(), 4u);
  EXPECT_EQ(body.size(), setup.bodyLimit);
  EXPECT_LT(peak, setup.bodyLimit * 5 / 2);
}

// Before the fix a "301" chain restarted the time limit at every level, and
// a redirect loop cost the client's ten redirects at each of eleven levels.
TEST(FetchPageBounds, TheTimeAndRequestLimitsHoldForTheWholeChain) {
  static const struct {
    const char* name;
    ScriptedReply reply;
    int32_t noRedirect;
    std::chrono::milliseconds idleLimit;
    size_t wantRequests;  // at most
    const char* wantBody;
  } kCases[] = {
      // Each level takes a second; the call has two and a half.
      {"a chain that trickles each answer",
       {.bytes = WithLength(kMovedToSelf, 10),
        .fillerBytes = 10,
        .filler = 't',
        .fillerPause = std::chrono::milliseconds(100)},
       1,
       std::chrono::seconds(2),
       3,
       nullptr},
      // The first level stalls: the call ends with it.
      {"a chain that holds each answer open",
       {.bytes = WithLength(kMovedToSelf, 100) + "part", .after = ScriptedReply::After::kHoldOpen},
       1,
       std::chrono::milliseconds(400),
       1,
       "part"},
      {"a loop the call follows itself",
       {.bytes = WithLength(kMovedToSelf, 4) + "loop"},
       1,
       std::chrono::seconds(2),
       kFetchRequestLimit,
       "loop"},
      {"a loop the client follows",
       {.bytes = WithLength("HTTP/1.1 301 Moved Permanently\r\nLocation: /again\r\n", 4) + "loop"},
       0,
       std::chrono::seconds(2),
       kFetchRequestLimit,
       "loop"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server({c.reply});
    CurlHttpClient client({.idleLimit = c.idleLimit});
    const FetchSetup setup{.client = client, .timeLimit = std::chrono::milliseconds(2500)};
    Text raw;
    ByteBuffer body = FetchPage(setup, server.Address("/p"), {.noRedirect = c.noRedirect, .rawHeaders = &raw});
    EXPECT_LE(server.ConnectionCount(), c.wantRequests);
    EXPECT_TRUE(raw.view().starts_with("HTTP/1.1 301 Moved Permanently\r\n")) << raw;  // the answer in hand
    if (c.wantBody != nullptr) {
      EXPECT_EQ(server.ConnectionCount(), c.wantRequests);
      EXPECT_EQ(body, ByteBuffer(std::string(c.wantBody)));
    }
  }
}

// Before the fix the idle limit counted only received bytes, so a body that
// took longer than the limit to upload was cut while the server still read.
TEST(FetchPageBounds, AnUploadTheServerReadsSteadilyIsNotCut) {
  const size_t kBody = 24 * 1024 * 1024;
  LoopbackServer server({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\ngot it",
                          .bodyReadPause = std::chrono::milliseconds(10),
                          .slowBodyBytes = 16 * 1024 * 1024}});
  CurlHttpClient client({.idleLimit = std::chrono::milliseconds(1000)});
  ByteBuffer post(std::string(kBody, 'u'));
  ByteBuffer body = FetchPage({client}, server.Address("/upload"), {.method = 1, .postBytes = &post});
  EXPECT_EQ(body, ByteBuffer(std::string("got it")));
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string request = server.Requests()[0];
  EXPECT_EQ(request.size() - request.find("\r\n\r\n") - 4, kBody);
}

}  // namespace
}  // namespace zarvo
