/*
 * Loads libcurl and the OpenSSL functions the client uses at run time, by their installed names,
 * and fills tables of function pointers with their symbols. Each Library opens one shared object
 * and keeps only its first fault: a failed open or a missing symbol. loadCurl and loadOpenSsl copy
 * that fault into a Loaded table, which then hands out either the table or null with the reason.
 * The function-local statics make each load happen once, on the first call, and keep its result,
 * failure included, for the process.
 */
#include "platform/net/NetLibraries.h"

#include <dlfcn.h>

#include <optional>

// The names the libraries are installed under: their interface versions, which change only with
// an incompatible release.
static_assert(LIBCURL_VERSION_MAJOR == 7 || LIBCURL_VERSION_MAJOR == 8, "libcurl.so.4 is libcurl 7 and 8");
static_assert(OPENSSL_VERSION_MAJOR == 3, "libssl.so.3 and libcrypto.so.3 are OpenSSL 3");

namespace tq {
namespace {

constexpr const char* kCurl = "libcurl.so.4";
constexpr const char* kCrypto = "libcrypto.so.3";
constexpr const char* kSsl = "libssl.so.3";

// Opens a library for the life of the process and finds its functions by name.
class Library {
public:
    explicit Library(const char* name) : name_(name), handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
        // A fault set here is the reason reported, since find records one only while none is held
        // yet.
        if (!handle_) fault_ = std::string(name) + " cannot be loaded: " + dlerror();
    }
    template <class Function>
    void find(Function& function, const char* symbol) {
        function = nullptr;
        // After a failed open the pointer stays null and the open error already stands as the
        // fault.
        if (!handle_) return;
        function = reinterpret_cast<Function>(dlsym(handle_, symbol));
        // Only the first missing symbol is named: with both curl_easy_init and curl_multi_poll
        // absent, the fault names curl_easy_init.
        if (!function && !fault_) fault_ = std::string(name_) + " has no " + symbol;
    }
    const std::optional<std::string>& fault() const { return fault_; }

private:
    const char* name_;
    void* handle_;
    std::optional<std::string> fault_;
};

// A table and why it is missing, if it is.
template <class Functions>
struct Loaded {
    Functions functions{};
    std::optional<std::string> fault;
    const Functions* get(std::string* why) const {
        // `why` is written only on failure and left untouched on success.
        if (fault && why) *why = *fault;
        return fault ? nullptr : &functions;
    }
};

#define TQ_FIND(library, table, name) library.find(table.name, #name)
// The macro pastes the prefix onto the name, so TQ_FIND_CURL(f, easy_init) looks up
// "curl_easy_init" into f.easy_init.
#define TQ_FIND_CURL(table, name) curl.find(table.name, "curl_" #name)

Loaded<CurlFunctions> loadCurl() {
    Loaded<CurlFunctions> loaded;
    Library curl(kCurl);
    auto& f = loaded.functions;
    TQ_FIND_CURL(f, global_init);
    TQ_FIND_CURL(f, easy_init);
    TQ_FIND_CURL(f, easy_setopt);
    TQ_FIND_CURL(f, easy_getinfo);
    TQ_FIND_CURL(f, easy_cleanup);
    TQ_FIND_CURL(f, easy_strerror);
    TQ_FIND_CURL(f, multi_init);
    TQ_FIND_CURL(f, multi_setopt);
    TQ_FIND_CURL(f, multi_add_handle);
    TQ_FIND_CURL(f, multi_remove_handle);
    TQ_FIND_CURL(f, multi_perform);
    TQ_FIND_CURL(f, multi_poll);
    TQ_FIND_CURL(f, multi_wakeup);
    TQ_FIND_CURL(f, multi_info_read);
    TQ_FIND_CURL(f, multi_cleanup);
    TQ_FIND_CURL(f, share_init);
    TQ_FIND_CURL(f, share_setopt);
    TQ_FIND_CURL(f, share_cleanup);
    TQ_FIND_CURL(f, slist_append);
    TQ_FIND_CURL(f, slist_free_all);
    TQ_FIND_CURL(f, url);
    TQ_FIND_CURL(f, url_set);
    TQ_FIND_CURL(f, url_get);
    TQ_FIND_CURL(f, url_cleanup);
    TQ_FIND_CURL(f, free);
    // Any one missing function makes the whole table unavailable.
    loaded.fault = curl.fault();
    return loaded;
}

Loaded<OpenSslFunctions> loadOpenSsl() {
    Loaded<OpenSslFunctions> loaded;
    Library crypto(kCrypto), ssl(kSsl);
    auto& f = loaded.functions;
    TQ_FIND(crypto, f, BIO_new_mem_buf);
    TQ_FIND(crypto, f, BIO_free);
    TQ_FIND(crypto, f, PEM_X509_INFO_read_bio);
    TQ_FIND(crypto, f, X509_INFO_free);
    TQ_FIND(crypto, f, X509_STORE_new);
    TQ_FIND(crypto, f, X509_STORE_add_cert);
    TQ_FIND(crypto, f, X509_STORE_free);
    TQ_FIND(crypto, f, OPENSSL_sk_num);
    TQ_FIND(crypto, f, OPENSSL_sk_value);
    TQ_FIND(crypto, f, OPENSSL_sk_pop_free);
    TQ_FIND(ssl, f, SSL_CTX_set1_cert_store);
    // The crypto fault wins when both libraries fail; the ssl fault is reported only when
    // libcrypto is complete.
    loaded.fault = crypto.fault() ? crypto.fault() : ssl.fault();
    return loaded;
}

#undef TQ_FIND_CURL
#undef TQ_FIND

}  // namespace

const CurlFunctions* curlFunctions(std::string* fault) {
    // The static is initialized once even with concurrent first callers, and a failed load is
    // never retried.
    static const Loaded<CurlFunctions> loaded = loadCurl();
    return loaded.get(fault);
}

const OpenSslFunctions* openSslFunctions(std::string* fault) {
    static const Loaded<OpenSslFunctions> loaded = loadOpenSsl();
    return loaded.get(fault);
}

}  // namespace tq
