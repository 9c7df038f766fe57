/*
 * Creates P-256 keys and X.509 certificates with OpenSSL, and checks stored ones. newCertificate
 * fills in serial, validity, key and subject; the caller sets the issuer, adds extensions through
 * addExtension, signs last, and exports both parts with toPem. selfSignedCertificate makes one
 * certificate that is its own authority, and issueLocalCertificates makes an authority plus a
 * server certificate the authority signs. stillServes parses both PEM pairs back and checks keys,
 * validity window, signature and host names. Failures while creating throw through require;
 * failures while checking return false.
 */
#include "LocalCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>
#include <stdexcept>

namespace tq::local {
namespace {

// Lets unique_ptr call the OpenSSL free function, so keys, certificates and BIOs are released on
// every path, including when require throws.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("local certificate: ") + what);
}

// The context names `issuer`, so an authority key identifier extension can take its value from the
// issuer certificate; nodb means no configuration database is used.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    require(extension != nullptr, "extension");
    // X509_add_ext stores its own copy, which is why the extension is freed right after.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

std::string alternativeNames(const std::vector<std::string>& hostNames) {
    std::string names;
    for (const auto& host : hostNames) names += "DNS:" + host + ",";
    return names + "IP:127.0.0.1";
}

std::string readBio(BIO* bio) {
    char* data = nullptr;
    // The pointer refers into the BIO's own memory, so it is copied into a string before the BIO
    // is freed.
    long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(length));
}

void setName(X509* cert, const std::string& commonName) {
    X509_NAME* name = X509_get_subject_name(cert);
    // Length -1 means up to the terminating NUL; loc -1 appends the entry at the end of the name.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
}

// A certificate with a random serial, valid from an hour ago for `days`, holding `key`.
CertPtr newCertificate(EVP_PKEY* key, const std::string& commonName, long days) {
    CertPtr cert(X509_new());
    require(cert != nullptr, "certificate");
    // Version values count from 0, so 2 makes an X.509 v3 certificate, which extensions need.
    X509_set_version(cert.get(), 2);
    unsigned char serial[4];
    RAND_bytes(serial, sizeof serial);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()),
                     (static_cast<long>(serial[0] & 0x7f) << 24) | (serial[1] << 16) | (serial[2] << 8) | serial[3]);
    // Back-dated an hour, so it is already valid to a clock running up to an hour behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // 365 days gives 31,536,000 seconds after now.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    setName(cert.get(), commonName);
    return cert;
}

CertificatePem toPem(X509* cert, EVP_PKEY* key) {
    CertificatePem out;
    BioPtr certBio(BIO_new(BIO_s_mem()));
    require(PEM_write_bio_X509(certBio.get(), cert) == 1, "certificate PEM");
    out.certificatePem = readBio(certBio.get());
    BioPtr keyBio(BIO_new(BIO_s_mem()));
    // No cipher is given, so the key is written as plain PEM.
    require(PEM_write_bio_PrivateKey(keyBio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    out.privateKeyPem = readBio(keyBio.get());
    return out;
}

CertPtr certificateFrom(const std::string& pem) {
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    // A BIO or parse failure yields null, with no exception; usablePair treats null as unusable.
    return CertPtr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

KeyPtr keyFrom(const std::string& pem) {
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return KeyPtr(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// The certificate and its own key, valid from now until `days` from now.
bool usablePair(X509* cert, EVP_PKEY* key, int days) {
    if (!cert || !key || X509_check_private_key(cert, key) != 1) return false;
    time_t now = time(nullptr);
    time_t later = now + static_cast<time_t>(days) * 24 * 3600;
    // X509_cmp_time gives 0 on error, which fails both tests. With days = 30, a 365-day
    // certificate issued 340 days ago ends in 25 days and is rejected.
    return X509_cmp_time(X509_get0_notBefore(cert), &now) < 0 && X509_cmp_time(X509_get0_notAfter(cert), &later) > 0;
}

}  // namespace

bool stillServes(const LocalCertificates& certificates, const std::vector<std::string>& hostNames, int days) {
    auto authority = certificateFrom(certificates.authority.certificatePem);
    auto authorityKey = keyFrom(certificates.authority.privateKeyPem);
    auto server = certificateFrom(certificates.server.certificatePem);
    auto serverKey = keyFrom(certificates.server.privateKeyPem);
    if (!usablePair(authority.get(), authorityKey.get(), days) || !usablePair(server.get(), serverKey.get(), days)) {
        return false;
    }
    // check_issued matches names and key identifiers; verify checks the signature itself with the
    // authority's public key.
    if (X509_check_issued(authority.get(), server.get()) != X509_V_OK ||
        X509_verify(server.get(), X509_get0_pubkey(authority.get())) != 1) {
        return false;
    }
    for (const auto& host : hostNames) {
        // Flags 0 is the default DNS name matching. An empty host list passes this loop.
        if (X509_check_host(server.get(), host.c_str(), host.size(), 0, nullptr) != 1) return false;
    }
    return true;
}

CertificatePem selfSignedCertificate(const std::vector<std::string>& hostNames) {
    KeyPtr key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key");
    // The first host name becomes the common name, or "localhost" when none is given; valid for 30
    // days.
    auto cert = newCertificate(key.get(), hostNames.empty() ? "localhost" : hostNames.front(), 30);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    // The certificate is its own issuer in each extension context, so the subject key identifier
    // refers to its own key.
    addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(cert.get(), cert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    addExtension(cert.get(), cert.get(), NID_subject_alt_name, alternativeNames(hostNames));
    // Signing must come after every field and extension, because any later change leaves the
    // signature not matching the contents.
    require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");
    return toPem(cert.get(), key.get());
}

LocalCertificates issueLocalCertificates(const std::vector<std::string>& hostNames) {
    KeyPtr authorityKey(EVP_EC_gen("P-256"));
    require(authorityKey != nullptr, "authority key");
    auto authority = newCertificate(authorityKey.get(), "TrelvoQuest local authority", 3650);
    X509_set_issuer_name(authority.get(), X509_get_subject_name(authority.get()));
    // pathlen:0 lets the authority sign end-entity certificates only, not further authorities.
    addExtension(authority.get(), authority.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(authority.get(), authority.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // This identifier must exist before the server's "keyid:always" extension below, which copies
    // it from the authority.
    addExtension(authority.get(), authority.get(), NID_subject_key_identifier, "hash");
    require(X509_sign(authority.get(), authorityKey.get(), EVP_sha256()) > 0, "authority signature");

    KeyPtr serverKey(EVP_EC_gen("P-256"));
    require(serverKey != nullptr, "server key");
    // The server certificate lasts 365 days against the authority's 3650.
    auto server = newCertificate(serverKey.get(), hostNames.empty() ? "localhost" : hostNames.front(), 365);
    X509_set_issuer_name(server.get(), X509_get_subject_name(authority.get()));
    addExtension(server.get(), authority.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), authority.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(server.get(), authority.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), authority.get(), NID_subject_key_identifier, "hash");
    addExtension(server.get(), authority.get(), NID_authority_key_identifier, "keyid:always");
    addExtension(server.get(), authority.get(), NID_subject_alt_name, alternativeNames(hostNames));
    // Signed with the authority's key, not the server's, which is what stillServes verifies
    // against the authority's public key.
    require(X509_sign(server.get(), authorityKey.get(), EVP_sha256()) > 0, "server signature");

    return {toPem(authority.get(), authorityKey.get()), toPem(server.get(), serverKey.get())};
}

}  // namespace tq::local
