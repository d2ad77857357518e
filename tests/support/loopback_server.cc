#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

namespace zarvo::testing {

namespace {

// After the reply, wait this long for the peer to close before closing
// ourselves, so that no unread byte turns our close into a reset.
constexpr int kLingerMilliseconds = 1000;
constexpr size_t kFillerChunk = 64 * 1024;
constexpr size_t kSlowReadPiece = 64 * 1024;
constexpr char kSelf[] = "{SELF}";

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::abort();
}

sockaddr_in LoopbackAddress(int32_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

int32_t BoundPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) Fail("getsockname");
  return ntohs(address.sin_port);
}

// The Content-Length named in a request head, or 0.
size_t ContentLength(std::string_view head) {
  std::string lower(head);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::strtoull(lower.c_str() + at + 17, nullptr, 10);
}

// A server context that speaks TLS with `identity`.
SSL_CTX* TlsContext(const TlsIdentity& identity) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context == nullptr) Fail("SSL_CTX_new");
  BIO* certificate = BIO_new_mem_buf(identity.certificatePem.data(), static_cast<int>(identity.certificatePem.size()));
  BIO* key = BIO_new_mem_buf(identity.keyPem.data(), static_cast<int>(identity.keyPem.size()));
  X509* x509 = PEM_read_bio_X509(certificate, nullptr, nullptr, nullptr);
  EVP_PKEY* pkey = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
  if (x509 == nullptr || pkey == nullptr || SSL_CTX_use_certificate(context, x509) != 1 ||
      SSL_CTX_use_PrivateKey(context, pkey) != 1) {
    Fail("TLS identity");
  }
  X509_free(x509);
  EVP_PKEY_free(pkey);
  BIO_free(certificate);
  BIO_free(key);
  return context;
}

// One accepted connection: the socket, and its TLS session when the server
// speaks HTTPS.
struct Peer {
  int fd = -1;
  SSL* ssl = nullptr;
};

}  // namespace

struct LoopbackServer::State {
  std::vector<ScriptedReply> replies;
  SSL_CTX* tls = nullptr;  // null: plain HTTP
  int listenFd = -1;
  int stopFd = -1;  // an eventfd that becomes readable when the server stops
  int32_t port = 0;

  mutable std::mutex mutex;
  std::vector<std::string> requests;
  // One thread per connection; a thread that has served its connection is
  // joined when the next one comes, so a long run holds no finished
  // thread's stack.
  struct Connection {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> served;
  };
  std::vector<Connection> connections;
  std::thread acceptor;

  // Sleeps for `pause` unless the server stops first; false on stop.
  bool WaitToStop(std::chrono::milliseconds pause) const {
    pollfd stop{stopFd, POLLIN, 0};
    int n;
    while ((n = poll(&stop, 1, static_cast<int>(pause.count()))) < 0 && errno == EINTR) {
    }
    return n == 0;
  }

  // Waits until `fd` is ready for `events` or the server stops; false on stop.
  bool WaitFor(int fd, short events, int timeoutMs = -1) const {
    pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
      int n = poll(fds, 2, timeoutMs);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      if (fds[1].revents != 0) return false;
      return true;
    }
  }

  void Record(size_t index, std::string_view bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    requests[index].append(bytes);
  }

  void AcceptLoop() {
    while (WaitFor(listenFd, POLLIN)) {
      int fd = accept(listenFd, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard<std::mutex> lock(mutex);
      size_t index = requests.size();
      requests.emplace_back();
      const ScriptedReply& reply = replies[std::min(index, replies.size() - 1)];
      std::erase_if(connections, [](Connection& c) {
        if (!*c.served) return false;
        c.thread.join();
        return true;
      });
      auto served = std::make_shared<std::atomic<bool>>(false);
      connections.push_back({std::thread([this, fd, index, &reply, served] {
                               Serve(fd, index, reply);
                               *served = true;
                             }),
                             served});
    }
  }

  // Waits until a TLS call that asked for `error` can go on; false on stop,
  // failure or the end of `timeoutMs`.
  bool WaitForTls(const Peer& peer, int error, int timeoutMs = -1) const {
    if (error == SSL_ERROR_WANT_READ) return WaitFor(peer.fd, POLLIN, timeoutMs);
    if (error == SSL_ERROR_WANT_WRITE) return WaitFor(peer.fd, POLLOUT, timeoutMs);
    return false;
  }

  // Reads up to `size` bytes: their count, 0 when the peer closed, -1 on
  // failure, stop, or the end of `timeoutMs`.
  ssize_t Receive(const Peer& peer, char* buffer, size_t size, int timeoutMs = -1) const {
    if (peer.ssl == nullptr) {
      if (!WaitFor(peer.fd, POLLIN, timeoutMs)) return -1;
      return recv(peer.fd, buffer, size, 0);
    }
    for (;;) {
      int n = SSL_read(peer.ssl, buffer, static_cast<int>(size));
      if (n > 0) return n;
      int error = SSL_get_error(peer.ssl, n);
      if (error == SSL_ERROR_ZERO_RETURN) return 0;
      if (!WaitForTls(peer, error, timeoutMs)) return -1;
    }
  }

  bool WriteAll(const Peer& peer, std::string_view bytes) const {
    while (!bytes.empty()) {
      if (peer.ssl != nullptr) {
        int n = SSL_write(peer.ssl, bytes.data(), static_cast<int>(bytes.size()));
        if (n > 0) {
          bytes.remove_prefix(static_cast<size_t>(n));
        } else if (!WaitForTls(peer, SSL_get_error(peer.ssl, n))) {
          return false;
        }
        continue;
      }
      if (!WaitFor(peer.fd, POLLOUT)) return false;
      ssize_t n = send(peer.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // Completes the TLS handshake on a fresh connection; false on failure.
  bool Handshake(Peer& peer) const {
    peer.ssl = SSL_new(tls);
    if (peer.ssl == nullptr || SSL_set_fd(peer.ssl, peer.fd) != 1) return false;
    fcntl(peer.fd, F_SETFL, fcntl(peer.fd, F_GETFL) | O_NONBLOCK);
    for (;;) {
      int n = SSL_accept(peer.ssl);
      if (n == 1) return true;
      if (!WaitForTls(peer, SSL_get_error(peer.ssl, n))) return false;
    }
  }

  // Reads one request; false when the peer went away or the server stops.
  bool ReadRequest(const Peer& peer, size_t index, const ScriptedReply& reply) {
    std::string got;
    size_t wanted = std::string::npos;
    size_t bodyStart = std::string::npos;
    char buffer[kSlowReadPiece];
    while (wanted == std::string::npos || got.size() < wanted) {
      size_t size = sizeof buffer;
      if (bodyStart != std::string::npos && got.size() - bodyStart < reply.slowBodyBytes) {
        if (!WaitToStop(reply.bodyReadPause)) return false;
        size = std::min(size, wanted - got.size());
      } else if (bodyStart == std::string::npos) {
        size = 4096;  // the head
      }
      ssize_t n = Receive(peer, buffer, size);
      if (n <= 0) return false;
      got.append(buffer, static_cast<size_t>(n));
      Record(index, std::string_view(buffer, static_cast<size_t>(n)));
      size_t headEnd = got.find("\r\n\r\n");
      if (wanted == std::string::npos && headEnd != std::string::npos) {
        bodyStart = headEnd + 4;
        wanted = bodyStart + ContentLength(std::string_view(got).substr(0, headEnd + 2));
      }
    }
    return true;
  }

  bool WriteReply(const Peer& peer, const ScriptedReply& reply) const {
    // A reply is copied only to put the server's address in: a benchmark's
    // page of many megabytes is sent from where it lies, so that the server
    // adds nothing to the memory of the process it runs in.
    std::string withAddress;
    std::string_view bytes = reply.bytes;
    if (bytes.find(kSelf) != std::string_view::npos) {
      withAddress = reply.bytes;
      const std::string self = "127.0.0.1:" + std::to_string(port);
      for (size_t at = withAddress.find(kSelf); at != std::string::npos;
           at = withAddress.find(kSelf, at + self.size())) {
        withAddress.replace(at, std::strlen(kSelf), self);
      }
      bytes = withAddress;
    }
    if (!WriteAll(peer, bytes)) return false;
    if (reply.fillerPause.count() > 0) {
      for (size_t left = reply.fillerBytes; left > 0; --left) {
        if (!WaitToStop(reply.fillerPause)) return false;
        if (!WriteAll(peer, std::string_view(&reply.filler, 1))) return false;
      }
      return true;
    }
    const std::string chunk(kFillerChunk, reply.filler);
    for (size_t left = reply.fillerBytes; left > 0;) {
      size_t n = std::min(left, chunk.size());
      if (!WriteAll(peer, std::string_view(chunk).substr(0, n))) return false;
      left -= n;
    }
    return true;
  }

  // Waits until the peer closes (or the server stops, or `timeoutMs` ends),
  // discarding whatever it sends.
  void DrainUntilClosed(const Peer& peer, int timeoutMs) const {
    char buffer[4096];
    while (Receive(peer, buffer, sizeof buffer, timeoutMs) > 0) {
    }
  }

  void Serve(int fd, size_t index, const ScriptedReply& reply) {
    Peer peer{fd};
    if ((tls == nullptr || Handshake(peer)) && ReadRequest(peer, index, reply)) {
      if (reply.beforeReply) reply.beforeReply();
      if (reply.silent) {
        DrainUntilClosed(peer, -1);
      } else if (WriteReply(peer, reply)) {
        if (reply.after == ScriptedReply::After::kHoldOpen) {
          DrainUntilClosed(peer, -1);
        } else if (reply.reset) {
          // Closing with a zero linger time sends RST, not FIN.
          linger abort{.l_onoff = 1, .l_linger = 0};
          setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        } else {
          if (peer.ssl != nullptr) SSL_shutdown(peer.ssl);  // close_notify; the peer's is not awaited
          shutdown(fd, SHUT_WR);
          DrainUntilClosed(peer, kLingerMilliseconds);
        }
      }
    }
    SSL_free(peer.ssl);
    close(fd);
  }
};

LoopbackServer::LoopbackServer(std::vector<ScriptedReply> replies, std::optional<TlsIdentity> tls)
    : state_(std::make_shared<State>()) {
  if (replies.empty()) replies.emplace_back();
  state_->replies = std::move(replies);
  if (tls) state_->tls = TlsContext(*tls);
  state_->stopFd = eventfd(0, EFD_CLOEXEC);
  if (state_->stopFd < 0) Fail("eventfd");
  state_->listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (state_->listenFd < 0) Fail("socket");
  sockaddr_in address = LoopbackAddress(0);
  if (bind(state_->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("bind");
  if (listen(state_->listenFd, 64) != 0) Fail("listen");
  state_->port = BoundPort(state_->listenFd);
  state_->acceptor = std::thread([state = state_.get()] { state->AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  uint64_t one = 1;
  if (write(state_->stopFd, &one, sizeof one) != sizeof one) Fail("eventfd write");
  state_->acceptor.join();
  // The acceptor has stopped, so the list of connection threads is final.
  for (State::Connection& c : state_->connections) c.thread.join();
  close(state_->listenFd);
  close(state_->stopFd);
  SSL_CTX_free(state_->tls);
}

int32_t LoopbackServer::port() const { return state_->port; }

std::string LoopbackServer::Address(const std::string& path) const {
  return "127.0.0.1:" + std::to_string(state_->port) + path;
}

std::vector<std::string> LoopbackServer::Requests() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->requests;
}

size_t LoopbackServer::ConnectionCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->requests.size();
}

int32_t RefusedLoopbackPort() {
  // Bind to learn a free port, then close without listening: until someone
  // else takes the port, connecting to it is refused.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail("socket");
  sockaddr_in address = LoopbackAddress(0);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("bind");
  int32_t port = BoundPort(fd);
  close(fd);
  return port;
}

FullListener::FullListener() {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) Fail("socket");
  sockaddr_in address = LoopbackAddress(0);
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("bind");
  // A backlog of 0 queues one connection; the SYN of any further one is dropped.
  if (listen(listenFd_, 0) != 0) Fail("listen");
  port_ = BoundPort(listenFd_);
  address = LoopbackAddress(port_);
  for (int i = 0; i < 2; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) Fail("socket");
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);  // in progress or queued
    fillers_.push_back(fd);
  }
  // Let the handshakes of the fillers settle, so the queue is full.
  pollfd settle{fillers_.front(), POLLOUT, 0};
  poll(&settle, 1, 1000);
}

FullListener::~FullListener() {
  for (int fd : fillers_) close(fd);
  close(listenFd_);
}

}  // namespace zarvo::testing
