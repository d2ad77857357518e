#include "tests/support/tls_identity.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>

namespace zarvo::testing {

namespace {

constexpr char kLoopbackName[] = "127.0.0.1";
// One day in seconds (24 × 60 × 60 = 86400); notAfter is set this far past the moment of creation.
constexpr long kValidSeconds = 24 * 60 * 60;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "tls identity: %s failed\n", what);
  std::abort();
}

void AddExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Issuer and subject certificate are the same object because the certificate signs itself; no
  // request, CRL or config database is given.
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr || X509_add_ext(certificate, extension, -1) != 1) Fail("extension");
  X509_EXTENSION_free(extension);
}

// `write` gets a fresh memory BIO and must return 1. The bytes from BIO_get_mem_data point into
// the BIO, so they are copied into the string before the BIO is freed.
template <typename Write>
std::string Pem(Write write) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (bio == nullptr || write(bio) != 1) Fail("PEM");
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<size_t>(size));
  BIO_free(bio);
  return pem;
}

}  // namespace

TlsIdentity SelfSignedLoopbackIdentity() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  if (key == nullptr || certificate == nullptr) Fail("key");
  X509_NAME* name = X509_get_subject_name(certificate);
  // Version value 2 is zero-based and means an X.509 v3 certificate, the version that can carry
  // the extensions added below.
  bool ok = X509_set_version(certificate, 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1) == 1 &&
            X509_gmtime_adj(X509_getm_notBefore(certificate), -60) != nullptr &&
            X509_gmtime_adj(X509_getm_notAfter(certificate), kValidSeconds) != nullptr &&
            X509_set_pubkey(certificate, key) == 1 &&
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(kLoopbackName),
                                       -1, -1, 0) == 1 &&
            X509_set_issuer_name(certificate, name) == 1;
  if (!ok) Fail("certificate");
  AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1");
  if (X509_sign(certificate, key, EVP_sha256()) == 0) Fail("signing");
  TlsIdentity identity;
  identity.certificatePem = Pem([certificate](BIO* bio) { return PEM_write_bio_X509(bio, certificate); });
  identity.keyPem =
      Pem([key](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
  X509_free(certificate);
  EVP_PKEY_free(key);
  return identity;
}

}  // namespace zarvo::testing
