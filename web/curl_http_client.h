// CurlHttpClient: the HttpClient on libcurl. Each request is one transfer
// driven in steps, so the body streams through a small buffer to the reader
// instead of being held whole.
//
// Beyond what HttpClient promises:
//   - The request line is the verb, the object name exactly as given (the
//     absolute address when the request goes through a proxy) and the
//     version. Then come Host, User-Agent (unless the header text has one),
//     the header text's lines in their order, and Content-Length when a body
//     is sent. No Accept, Content-Type or Expect line is added of its own.
//   - Redirects (301, 302, 303, 307, 308 with a Location; the last Location
//     line counts) are followed while the budget has requests left and
//     MayRedirect allows the step; otherwise the answer is handed back as it
//     is. 301, 302 and 303 turn the next request into a GET without a body.
//   - Connecting gives up after `connectTimeout`. A transfer ends when no
//     byte has moved in either direction (sent or received) for `idleLimit`,
//     or at the budget's deadline, whichever comes first; reading then
//     delivers 0 and the budget says it timed out.
//   - HTTPS checks the server's certificate and name against the system's
//     certificate store, or against `trustedCertificates` alone when given.
//   - While a transfer waits for the network, `whileWaiting` (when set) is
//     called on the calling thread at least every kWaitCallPeriod. When it
//     returns false the transfer ends as a failure and the budget has no
//     request left, so nothing more goes out for that caller.
//
// Environment: no proxy variable is read. Direct access uses no proxy
// whatever http_proxy, HTTPS_PROXY or ALL_PROXY say, and a named proxy is
// used for every host whatever NO_PROXY or no_proxy say. Below libcurl, two
// settings may still come from the environment: OpenSSL reads its
// configuration file from OPENSSL_CONF, and libcurl's TLS layer appends the
// session keys of each HTTPS connection to the file SSLKEYLOGFILE names.
// (libcurl would also read CURL_SSL_BACKEND to choose among TLS libraries,
// but Debian's build has only OpenSSL.) Neither changes where a request
// goes or what it carries; both can only be set by whoever starts the
// process, who can already read its memory, so they are left as the
// system's TLS tools expect them. The system resolver
// turns names into addresses with its own configuration, as for every
// program on the machine.
//
// Example:
//   CurlHttpClient client;                       // the settings below
//   CurlHttpClient quick({.idleLimit = std::chrono::milliseconds(200)});
//   CurlHttpClient stoppable({.whileWaiting = [&stop] { return !stop.load(); }});
#ifndef ZARVO_WEB_CURL_HTTP_CLIENT_H_
#define ZARVO_WEB_CURL_HTTP_CLIENT_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/text_value.h"
#include "web/http_client.h"

namespace zarvo {

inline constexpr std::chrono::milliseconds kConnectTimeout{15'000};
inline constexpr std::chrono::milliseconds kIdleLimit{30'000};
inline constexpr std::chrono::milliseconds kWaitCallPeriod{50};

struct CurlSettings {
  std::chrono::milliseconds connectTimeout = kConnectTimeout;
  std::chrono::milliseconds idleLimit = kIdleLimit;
  // PEM certificates that HTTPS servers are checked against instead of the
  // system's store; empty: the system's store.
  std::string trustedCertificates = "";
  // Called while a transfer waits; false ends it (see above). Empty: the
  // transfer waits undisturbed.
  std::function<bool()> whileWaiting = nullptr;
};

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(CurlSettings settings = {});
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpHandle Open(const Text& agent, const std::optional<Text>& proxyList) override;
  HttpHandle Connect(HttpHandle session, const Text& serverName, int32_t port) override;
  HttpHandle OpenRequest(HttpHandle connection, const Text& verb, const Text& objectName, const Text& version,
                         uint32_t flags) override;
  bool SendRequest(HttpHandle request, const Text& headers, std::string_view body, HttpBudget& budget) override;
  bool ReadFile(HttpHandle request, char* buffer, uint32_t size, uint32_t* bytesRead) override;
  bool QueryRawHeaders(HttpHandle request, char* buffer, uint32_t* length) override;
  bool CloseHandle(HttpHandle handle) override;

 private:
  struct Session;
  struct Connection;
  struct Request;

  Request* FindRequest(HttpHandle handle);
  HttpHandle NextHandle();

  CurlSettings settings_;
  bool ready_ = false;  // libcurl initialised
  uint64_t lastHandle_ = 0;
  std::map<HttpHandle, std::unique_ptr<Session>> sessions_;
  std::map<HttpHandle, std::unique_ptr<Connection>> connections_;
  std::map<HttpHandle, std::unique_ptr<Request>> requests_;
};

}  // namespace zarvo

#endif  // ZARVO_WEB_CURL_HTTP_CLIENT_H_
