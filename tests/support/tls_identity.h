// TlsIdentity: a private key and a certificate for a loopback HTTPS server in
// tests. A test trusts the certificate only in the client it builds, so
// nothing outside the test ever accepts it.
//
// Example:
//   TlsIdentity identity = SelfSignedLoopbackIdentity();
//   LoopbackServer server(replies, identity);                  // speaks HTTPS
//   CurlHttpClient client({.trustedCertificates = identity.certificatePem});
#ifndef ZARVO_TESTS_SUPPORT_TLS_IDENTITY_H_
#define ZARVO_TESTS_SUPPORT_TLS_IDENTITY_H_

#include <string>

namespace zarvo::testing {

struct TlsIdentity {
  std::string certificatePem;
  std::string keyPem;
};

// A fresh P-256 key and a self-signed certificate naming 127.0.0.1 (as its
// common name and as an IP subject alternative name), valid for one day.
// Aborts the test program when OpenSSL cannot make one.
TlsIdentity SelfSignedLoopbackIdentity();

}  // namespace zarvo::testing

#endif  // ZARVO_TESTS_SUPPORT_TLS_IDENTITY_H_
