#pragma once

// libcurl and the part of OpenSSL the client uses, loaded when the client first needs them rather
// than with the program: libcurl maps some twenty-five libraries (TLS, Kerberos, LDAP, SSH...),
// whose loading and relocation would delay the window's first frame. Each table is loaded once for
// the process, from any thread, and stays loaded.

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string>

namespace tq {

struct CurlFunctions {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_setopt) multi_setopt;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_share_init) share_init;
    decltype(&::curl_share_setopt) share_setopt;
    decltype(&::curl_share_cleanup) share_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_free) free;
};

struct OpenSslFunctions {
    decltype(&::BIO_new_mem_buf) BIO_new_mem_buf;
    decltype(&::BIO_free) BIO_free;
    decltype(&::PEM_X509_INFO_read_bio) PEM_X509_INFO_read_bio;
    decltype(&::X509_INFO_free) X509_INFO_free;
    decltype(&::X509_STORE_new) X509_STORE_new;
    decltype(&::X509_STORE_add_cert) X509_STORE_add_cert;
    decltype(&::X509_STORE_free) X509_STORE_free;
    decltype(&::OPENSSL_sk_num) OPENSSL_sk_num;
    decltype(&::OPENSSL_sk_value) OPENSSL_sk_value;
    decltype(&::OPENSSL_sk_pop_free) OPENSSL_sk_pop_free;
    decltype(&::SSL_CTX_set1_cert_store) SSL_CTX_set1_cert_store;
};

// The tables, loaded on the first call; null when a library cannot be loaded, with the reason in
// `fault` when one is given.
const CurlFunctions* curlFunctions(std::string* fault = nullptr);
const OpenSslFunctions* openSslFunctions(std::string* fault = nullptr);

}  // namespace tq
