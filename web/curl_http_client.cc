#include "web/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "text/byte_scan.h"
#include "web/request_escape.h"
#include "web/resolve_location.h"

namespace zarvo {

namespace {

using Clock = std::chrono::steady_clock;

// Body bytes waiting for the reader stay below this (plus one delivery of at
// most kReceiveBufferBytes); beyond it the transfer pauses until they are read.
constexpr size_t kPendingLimit = 256 * 1024;

// libcurl receives in pieces of this size (its default is 16 KiB); larger
// pieces mean fewer calls into the kernel for a large body.
constexpr long kReceiveBufferBytes = 256 * 1024;

// The longest single wait for socket activity, so the limits are looked at
// at least this often.
constexpr std::chrono::milliseconds kLongestPoll{1000};

// Every libcurl result is judged here: true iff the call succeeded. (The
// exceptions are the calls that end a transfer for good, the clean-up of a
// request that is being destroyed and the removal of a transfer that has
// ended: nothing is left to do whatever they say.)
bool Succeeded(CURLcode code) { return code == CURLE_OK; }
bool Succeeded(CURLMcode code) { return code == CURLM_OK; }

bool InitCurlOnce() {
  static const bool ready = Succeeded(curl_global_init(CURL_GLOBAL_DEFAULT));
  return ready;
}

// True iff `s` equals the lower-case ASCII `lower`, with A to Z folded.
bool IsNamed(std::string_view s, std::string_view lower) {
  return byte_scan::EqualFolded(s, lower);
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsServerName(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
  });
}

// The proxy server a proxy list names for `scheme` ("scheme=server" entries
// separated by spaces or ";"), or "" for direct access.
std::string ProxyFor(std::string_view list, std::string_view scheme) {
  while (!list.empty()) {
    size_t end = list.find_first_of(" ;");
    std::string_view entry = list.substr(0, end);
    size_t equals = entry.find('=');
    if (equals != std::string_view::npos && IsNamed(entry.substr(0, equals), scheme)) {
      return std::string(entry.substr(equals + 1));
    }
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return "";
}

// One request of a redirect chain: where it goes.
struct Hop {
  std::string address;  // absolute; a relative Location is resolved against it
  bool secure = false;
};

// The status code of a status line ("HTTP/1.1 301 Moved" gives 301), or 0.
int StatusCode(std::string_view line) {
  size_t space = line.find(' ');
  if (space == std::string_view::npos) return 0;
  int code = 0;
  for (char c : line.substr(space + 1, 3)) {
    if (c < '0' || c > '9') return 0;
    code = code * 10 + (c - '0');
  }
  return code;
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Header parsing: the lines of one hop's answers as libcurl hands them over,
// interim answers (1xx) and trailers after a body left out.
class AnswerReader {
 public:
  // Takes one line; true when it was the empty line that ends a final answer.
  bool Take(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      inHeaders_ = true;
      status_ = StatusCode(line);
      block_.clear();
      location_.reset();
    }
    if (!inHeaders_) return false;
    if (!line.empty()) {
      block_.append(line).append("\r\n");
      size_t colon = line.find(':');
      if (colon != std::string_view::npos && IsNamed(TrimBlanks(line.substr(0, colon)), "location")) {
        location_ = std::string(TrimBlanks(line.substr(colon + 1)));  // the last one counts
      }
      return false;
    }
    inHeaders_ = false;
    return status_ < 100 || status_ >= 200;
  }

  int status() const { return status_; }
  const std::optional<std::string>& location() const { return location_; }
  // The raw headers: each line ended by CR LF, then an empty line.
  std::string RawHeaders() const { return block_ + "\r\n"; }

 private:
  bool inHeaders_ = false;
  int status_ = 0;
  std::string block_;
  std::optional<std::string> location_;
};

// Redirect policy: where the client goes after `answer`, or nullopt when it
// hands the answer back.
std::optional<Hop> NextHop(const Hop& current, const AnswerReader& answer, uint32_t flags,
                           const HttpBudget& budget) {
  if ((flags & kHttpNoAutoRedirect) != 0 || !IsRedirect(answer.status()) || !answer.location() ||
      answer.location()->empty() || budget.requestsLeft <= 0) {
    return std::nullopt;
  }
  std::optional<RedirectTarget> next = ResolveLocation(Text(current.address), Text(*answer.location()));
  if (!next || !MayRedirect(current.secure, next->secure, flags)) return std::nullopt;
  return Hop{next->address.str(), next->secure};
}

// The header text as libcurl's list: each CR LF separated line escaped so it
// stays one line, and "Name:" entries that keep libcurl from adding an
// Accept, Content-Type or Expect line of its own. nullptr when a line
// cannot be added.
curl_slist* HeaderList(std::string_view headers) {
  curl_slist* list = nullptr;
  bool hasAccept = false, hasContentType = false, hasExpect = false;
  bool complete = true;
  // A line that cannot be added fails the whole list: a request without
  // one of its lines (its Cookie line, say) must not go out.
  auto add = [&list, &complete](const std::string& line) {
    curl_slist* longer = complete ? curl_slist_append(list, line.c_str()) : nullptr;
    if (longer != nullptr) {
      list = longer;
    } else {
      complete = false;
    }
  };
  while (!headers.empty()) {
    size_t end = headers.find("\r\n");
    std::string line = EscapeHeaderText(Text(headers.substr(0, end))).Release();
    headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 2);
    if (line.empty()) continue;
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string_view name = TrimBlanks(std::string_view(line).substr(0, colon));
      hasAccept |= IsNamed(name, "accept");
      hasContentType |= IsNamed(name, "content-type");
      hasExpect |= IsNamed(name, "expect");
      // libcurl drops "Name:" with no value; "Name;" sends it empty.
      if (TrimBlanks(std::string_view(line).substr(colon + 1)).empty()) line = line.substr(0, colon) + ";";
    }
    add(line);
  }
  if (!hasAccept) add("Accept:");
  if (!hasContentType) add("Content-Type:");
  if (!hasExpect) add("Expect:");
  if (!complete) {
    curl_slist_free_all(list);
    return nullptr;
  }
  return list;
}

}  // namespace

struct CurlHttpClient::Session {
  std::string agent;
  std::optional<std::string> proxyList;
};

struct CurlHttpClient::Connection {
  HttpHandle session{};
  std::string host;
  int32_t port = 0;
};

// One request and, once sent, its transfer: one curl handle per hop of a
// redirect chain, driven by a multi handle so the body can be taken piece by
// piece.
struct CurlHttpClient::Request {
  HttpHandle connection{};
  CurlSettings settings;
  Session session;
  std::string host;
  int32_t port = 0;
  std::string verb;
  std::string objectName;
  uint32_t flags = 0;

  HttpBudget* budget = nullptr;  // the sender's, once sent
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headerList = nullptr;
  std::string body;
  bool attached = false;  // the easy handle is in the multi handle
  bool finished = false;  // no more body bytes will come
  bool failed = false;    // and the answer ended before it was complete

  Hop hop;
  AnswerReader answer;
  std::optional<std::string> finalHeaders;  // the last complete final answer
  std::optional<Hop> nextHop;               // set when that answer is a redirect to follow
  bool moved = false;                       // bytes went out or came in since the last look
  Clock::time_point nextWaitCall{};         // when settings.whileWaiting is due again
  curl_off_t uploaded = 0;

  std::string pending;  // body bytes for the reader, from `pendingRead` on
  size_t pendingRead = 0;
  bool paused = false;

  ~Request() {
    Detach();
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
    curl_slist_free_all(headerList);
  }

  size_t Unread() const { return pending.size() - pendingRead; }

  // --- Callbacks from libcurl.

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    static_cast<Request*>(self)->HeaderLine(std::string_view(data, size * count));
    return size * count;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    return static_cast<Request*>(self)->BodyBytes(std::string_view(data, size * count));
  }

  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadedNow) {
    auto* request = static_cast<Request*>(self);
    if (uploadedNow > request->uploaded) {
      request->uploaded = uploadedNow;
      request->moved = true;
    }
    return 0;
  }

  void HeaderLine(std::string_view line) {
    moved = true;
    if (!answer.Take(line)) return;
    finalHeaders = answer.RawHeaders();
    nextHop = NextHop(hop, answer, flags, *budget);
  }

  size_t BodyBytes(std::string_view bytes) {
    moved = true;
    if (nextHop) return bytes.size();  // the body of a redirect is dropped
    if (Unread() >= kPendingLimit) {
      paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    pending.append(bytes);
    return bytes.size();
  }

  // --- libcurl set-up.

  // The proxy for the current hop, "" for direct access.
  std::string ProxyServer() const {
    if (!session.proxyList) return "";
    std::string server = ProxyFor(*session.proxyList, hop.secure ? "https" : "http");
    if (!server.empty() && server.find("://") == std::string::npos) server = "http://" + server;
    return server;
  }

  // What every hop shares: version, agent, header lines, body, callbacks,
  // certificates. Copied to later hops with the handle.
  bool SetUpRequest() {
    bool ok = Succeeded(curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1)) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_USERAGENT, session.agent.c_str())) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList)) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https")) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L)) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L)) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes)) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Request::OnHeader)) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_HEADERDATA, this)) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::OnBody)) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_WRITEDATA, this)) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Request::OnProgress)) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this)) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L));
    if (ok && !settings.trustedCertificates.empty()) {
      curl_blob pem{settings.trustedCertificates.data(), settings.trustedCertificates.size(), CURL_BLOB_COPY};
      ok = Succeeded(curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &pem)) &&
           Succeeded(curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr)) &&
           Succeeded(curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr));
    }
    if (ok && verb == "POST") ok = Succeeded(curl_easy_setopt(easy, CURLOPT_POST, 1L));
    if (ok && (verb == "POST" || !body.empty())) {
      ok = Succeeded(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()))) &&
           Succeeded(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data()));
      // A GET with a body keeps its verb.
      if (ok && verb == "GET") ok = Succeeded(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET"));
    }
    return ok;
  }

  // What differs per hop: the address, the request target (the object name
  // byte for byte on the first hop, nullopt for libcurl's own), the proxy,
  // and the connect timeout, which never reaches past the deadline.
  bool SetUpHop(const std::string& url, std::optional<std::string> target) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(budget->deadline - Clock::now());
    long connectMs = static_cast<long>(std::max<int64_t>(1, std::min(settings.connectTimeout, left).count()));
    std::string proxy = ProxyServer();
    // Through a proxy a plain-HTTP request line names the absolute address.
    if (target && !proxy.empty() && !hop.secure) target = hop.address;
    return Succeeded(curl_easy_setopt(easy, CURLOPT_URL, url.c_str())) &&
           Succeeded(curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, target ? target->c_str() : nullptr)) &&
           Succeeded(curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str())) &&
           Succeeded(curl_easy_setopt(easy, CURLOPT_NOPROXY, "")) &&
           Succeeded(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs));
  }

  // Sets up and starts the first hop; false when nothing could be sent.
  bool Start(std::string_view headers, std::string_view bodyBytes, HttpBudget& spend) {
    budget = &spend;
    if (budget->requestsLeft <= 0) return false;
    easy = curl_easy_init();
    multi = curl_multi_init();
    headerList = HeaderList(headers);
    if (easy == nullptr || multi == nullptr || headerList == nullptr) return false;
    body.assign(bodyBytes);
    hop.secure = (flags & kHttpSecure) != 0;
    std::string origin =
        std::string(hop.secure ? "https://" : "http://") + host + (port != 0 ? ":" + std::to_string(port) : "");
    hop.address = origin + objectName;
    if (!SetUpRequest() || !SetUpHop(origin + "/", objectName)) return false;
    --budget->requestsLeft;
    return Attach();
  }

  // Moves on to `nextHop`; false when that cannot be set up.
  bool FollowRedirect() {
    if (!Detach()) return false;
    // A fresh handle per hop: libcurl counts retries on dead reused
    // connections per handle, and a chain of hops must not use them up.
    CURL* fresh = curl_easy_duphandle(easy);
    if (fresh == nullptr) return false;
    curl_easy_cleanup(easy);
    easy = fresh;
    hop = std::move(*nextHop);
    nextHop.reset();
    finalHeaders.reset();
    uploaded = 0;
    bool ok = Succeeded(curl_easy_setopt(easy, CURLOPT_HEADERDATA, this)) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_WRITEDATA, this)) &&
              Succeeded(curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this)) && SetUpHop(hop.address, std::nullopt);
    // 301, 302 and 303 turn the request into a bodiless GET, as browsers do.
    int status = answer.status();
    if (ok && (status == 301 || status == 302 || status == 303) && (verb != "GET" || !body.empty())) {
      ok = Succeeded(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr)) &&
           Succeeded(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
    }
    if (!ok) return false;
    --budget->requestsLeft;
    return Attach();
  }

  // --- Flow control.

  bool Attach() {
    attached = Succeeded(curl_multi_add_handle(multi, easy));
    return attached;
  }

  // False when the handle could not be taken out: it must then not be
  // used for another hop.
  bool Detach() {
    bool ok = !attached || Succeeded(curl_multi_remove_handle(multi, easy));
    attached = false;
    return ok;
  }

  // How a transfer ended.
  enum class Ending {
    kComplete,  // the answer ended where it said it would
    kFailed,    // closed, reset or broken before that
    kTimedOut,  // the deadline, the idle limit or the connect timeout
  };

  void End(Ending ending) {
    Detach();
    finished = true;
    failed = ending != Ending::kComplete;
    if (ending == Ending::kTimedOut) budget->timedOut = true;
  }

  // Looks at transfers that ended: follows a redirect or marks the end. The
  // transfer's own result says whether the answer came whole: libcurl
  // reports a body cut before its length or its last chunk as an error.
  void CollectEnded() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURLcode result = message->data.result;
      if (!Succeeded(result)) {
        End(result == CURLE_OPERATION_TIMEDOUT ? Ending::kTimedOut : Ending::kFailed);
      } else if (!nextHop) {
        End(Ending::kComplete);
      } else if (!FollowRedirect()) {
        End(Ending::kFailed);
      }
    }
  }

  // Drives the transfer until `ready()` holds or the transfer ends: by
  // itself, by a failure, when no byte moved within the idle limit, or at
  // the deadline.
  template <typename Ready>
  void Pump(Ready ready) {
    Clock::time_point quietUntil = Clock::now() + settings.idleLimit;
    moved = false;
    while (!finished && !ready()) {
      int running = 0;
      if (!Succeeded(curl_multi_perform(multi, &running))) return End(Ending::kFailed);
      CollectEnded();
      if (finished || ready()) return;
      Clock::time_point now = Clock::now();
      if (moved) {
        moved = false;
        quietUntil = now + settings.idleLimit;
      }
      Clock::time_point limit = std::min(quietUntil, budget->deadline);
      if (now >= limit) return End(Ending::kTimedOut);
      if (settings.whileWaiting && now >= nextWaitCall) {
        if (!settings.whileWaiting()) return Stop();
        now = Clock::now();
        nextWaitCall = now + kWaitCallPeriod;
      }
      Clock::duration longest = kLongestPoll;
      if (settings.whileWaiting) longest = std::max<Clock::duration>(nextWaitCall - now, Clock::duration::zero());
      auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(limit - now, longest));
      if (!Succeeded(curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr))) {
        return End(Ending::kFailed);
      }
    }
  }

  // The caller's wait hook said stop: the transfer ends, and so does its
  // budget.
  void Stop() {
    End(Ending::kFailed);
    budget->requestsLeft = 0;
  }

  uint32_t Read(char* buffer, uint32_t size) {
    if (Unread() == 0 && !finished) {
      pending.clear();
      pendingRead = 0;
      if (paused) {
        paused = false;
        // May hand over the held bytes at once.
        if (!Succeeded(curl_easy_pause(easy, CURLPAUSE_CONT))) End(Ending::kFailed);
      }
      Pump([this] { return Unread() > 0 || paused; });
    }
    size_t n = std::min<size_t>(size, Unread());
    if (n > 0) std::memcpy(buffer, pending.data() + pendingRead, n);
    pendingRead += n;
    return static_cast<uint32_t>(n);
  }
};

CurlHttpClient::CurlHttpClient(CurlSettings settings) : settings_(std::move(settings)), ready_(InitCurlOnce()) {}

CurlHttpClient::~CurlHttpClient() = default;

HttpHandle CurlHttpClient::NextHandle() { return HttpHandle{++lastHandle_}; }

CurlHttpClient::Request* CurlHttpClient::FindRequest(HttpHandle handle) {
  auto it = requests_.find(handle);
  return it == requests_.end() ? nullptr : it->second.get();
}

HttpHandle CurlHttpClient::Open(const Text& agent, const std::optional<Text>& proxyList) {
  if (!ready_) return kNoHandle;
  auto session = std::make_unique<Session>();
  // The agent is one header value: it ends before a byte that would split it.
  std::string_view value = agent.view();
  auto end = std::find_if(value.begin(), value.end(), SplitsHeaderLine);
  session->agent = std::string(value.begin(), end);
  if (proxyList) session->proxyList = proxyList->str();
  HttpHandle handle = NextHandle();
  sessions_.emplace(handle, std::move(session));
  return handle;
}

HttpHandle CurlHttpClient::Connect(HttpHandle session, const Text& serverName, int32_t port) {
  if (!sessions_.contains(session) || !IsServerName(serverName.view()) || port < 0 || port > 65535) {
    return kNoHandle;
  }
  auto connection = std::make_unique<Connection>();
  connection->session = session;
  connection->host = serverName.str();
  connection->port = port;
  HttpHandle handle = NextHandle();
  connections_.emplace(handle, std::move(connection));
  return handle;
}

HttpHandle CurlHttpClient::OpenRequest(HttpHandle connection, const Text& verb, const Text& objectName,
                                       const Text& version, uint32_t flags) {
  auto it = connections_.find(connection);
  std::string_view object = objectName.view();
  if (it == connections_.end() || (verb.view() != "GET" && verb.view() != "POST") || version.view() != "HTTP/1.1" ||
      std::any_of(object.begin(), object.end(), SplitsRequestLine)) {
    return kNoHandle;
  }
  auto request = std::make_unique<Request>();
  request->connection = connection;
  request->settings = settings_;
  request->session = *sessions_.at(it->second->session);
  request->host = it->second->host;
  request->port = it->second->port;
  request->verb = verb.str();
  request->objectName = object.starts_with("/") ? objectName.str() : "/" + objectName.str();
  request->flags = flags;
  HttpHandle handle = NextHandle();
  requests_.emplace(handle, std::move(request));
  return handle;
}

bool CurlHttpClient::SendRequest(HttpHandle handle, const Text& headers, std::string_view body, HttpBudget& budget) {
  Request* request = FindRequest(handle);
  if (request == nullptr || request->budget != nullptr) return false;
  if (!request->Start(headers.view(), body, budget)) {
    request->budget = &budget;
    request->finished = true;
    request->failed = true;
    return false;
  }
  request->Pump([request] { return request->finalHeaders.has_value() && !request->nextHop.has_value(); });
  return request->finalHeaders.has_value();
}

bool CurlHttpClient::ReadFile(HttpHandle handle, char* buffer, uint32_t size, uint32_t* bytesRead) {
  Request* request = FindRequest(handle);
  *bytesRead = 0;
  if (request == nullptr || request->budget == nullptr) return false;
  *bytesRead = request->Read(buffer, size);
  return *bytesRead > 0 || !request->failed;
}

bool CurlHttpClient::QueryRawHeaders(HttpHandle handle, char* buffer, uint32_t* length) {
  Request* request = FindRequest(handle);
  if (request == nullptr || !request->finalHeaders) return false;
  const std::string& headers = *request->finalHeaders;
  if (headers.size() + 1 > *length) {
    *length = static_cast<uint32_t>(headers.size() + 1);
    return false;
  }
  std::memcpy(buffer, headers.data(), headers.size());
  buffer[headers.size()] = '\0';
  *length = static_cast<uint32_t>(headers.size());
  return true;
}

bool CurlHttpClient::CloseHandle(HttpHandle handle) {
  if (requests_.erase(handle) > 0) return true;
  if (connections_.contains(handle)) {
    std::erase_if(requests_, [handle](const auto& entry) { return entry.second->connection == handle; });
    connections_.erase(handle);
    return true;
  }
  if (sessions_.contains(handle)) {
    std::vector<HttpHandle> owned;
    for (const auto& [h, connection] : connections_) {
      if (connection->session == handle) owned.push_back(h);
    }
    for (HttpHandle h : owned) CloseHandle(h);
    sessions_.erase(handle);
    return true;
  }
  return false;
}

}  // namespace zarvo
