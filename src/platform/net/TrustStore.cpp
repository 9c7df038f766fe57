#include "platform/net/TrustStore.h"

#include "platform/net/NetLibraries.h"

namespace tq {

std::shared_ptr<const TrustStore> TrustStore::fromPem(const std::string& pem) {
    const OpenSslFunctions* ssl = openSslFunctions();
    if (!ssl) return nullptr;
    BIO* input = ssl->BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!input) return nullptr;
    // The stack's typed helpers are inline calls of the OPENSSL_sk_ functions, taken here from
    // the table.
    auto* entries = reinterpret_cast<OPENSSL_STACK*>(ssl->PEM_X509_INFO_read_bio(input, nullptr, nullptr, nullptr));
    ssl->BIO_free(input);
    if (!entries) return nullptr;
    X509_STORE* store = ssl->X509_STORE_new();
    int added = 0;
    for (int i = 0; store && i < ssl->OPENSSL_sk_num(entries); ++i) {
        auto* entry = static_cast<X509_INFO*>(ssl->OPENSSL_sk_value(entries, i));
        if (entry->x509 && ssl->X509_STORE_add_cert(store, entry->x509) == 1) ++added;
    }
    ssl->OPENSSL_sk_pop_free(entries, reinterpret_cast<OPENSSL_sk_freefunc>(ssl->X509_INFO_free));
    if (!store || added == 0) {
        ssl->X509_STORE_free(store);
        return nullptr;
    }
    return std::shared_ptr<const TrustStore>(new TrustStore(store));
}

// A store exists only once the table has been loaded.
TrustStore::~TrustStore() { openSslFunctions()->X509_STORE_free(store_); }

void TrustStore::installInto(void* sslContext) const {
    // The context takes its own reference: the store outlives any connection still using it.
    openSslFunctions()->SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), store_);
}

}  // namespace tq
