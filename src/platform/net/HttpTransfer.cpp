/*
 * Runs one HTTP request on a libcurl easy handle, either keeping the body in memory or streaming
 * it into a DownloadFile. start() rewrites and checks the address, opens the file and configures
 * the handle; the I/O thread then adds the handle to its multi handle. While the request runs,
 * libcurl calls receiveHeader and receiveBody, which update the headers, byte count, status
 * verdict and limit flags. When libcurl reports the request done, readyRetryOnFreshConnection may
 * rearm the handle once. Otherwise finish() turns those flags and the result code into an
 * HttpResponse and moves the file into place; abandon() builds a failed response for a transfer
 * that never ran or was cancelled.
 */
#include "platform/net/HttpTransfer.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tq {
namespace {

// A rejected reply's body is kept only as far as a caller might want to print it.
constexpr std::uint64_t kRejectedBodyKeep = 64 * 1024;
// Extra capacity reserved past a declared Content-Length.
constexpr std::size_t kReadAheadRoom = 64;

// Any code not listed becomes unknown, for which errorFor puts libcurl's own text in the
// description.
HttpErrorKind kindForCurlCode(CURLcode code) {
    switch (code) {
        case CURLE_URL_MALFORMAT: return HttpErrorKind::badURL;
        // The first address is checked to be https before the start, so only a redirect gets here.
        case CURLE_UNSUPPORTED_PROTOCOL: return HttpErrorKind::secureConnectionRequired;
        case CURLE_COULDNT_RESOLVE_HOST: return HttpErrorKind::cannotFindHost;
        case CURLE_COULDNT_CONNECT: return HttpErrorKind::cannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT: return HttpErrorKind::timedOut;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED:
            return HttpErrorKind::secureConnectionFailed;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            return HttpErrorKind::networkConnectionLost;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_BAD_CONTENT_ENCODING:
            return HttpErrorKind::badServerResponse;
        case CURLE_TOO_MANY_REDIRECTS: return HttpErrorKind::tooManyRedirects;
        case CURLE_FILESIZE_EXCEEDED: return HttpErrorKind::dataLengthExceedsMaximum;
        case CURLE_WRITE_ERROR: return HttpErrorKind::cannotWriteToFile;
        case CURLE_ABORTED_BY_CALLBACK: return HttpErrorKind::cancelled;
        default: return HttpErrorKind::unknown;
    }
}

// Nothing travels in plain text: an "http:" address is asked for over https, at the same host and
// path. The service's own replies still name pictures and media with "http:".
std::string secureAddress(const std::string& url) {
    if (url.size() >= 5 && strncasecmp(url.c_str(), "http:", 5) == 0) return "https:" + url.substr(5);
    return url;
}

// Header lines arrive with their "\r\n": " text/html\r\n" becomes "text/html".
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

// A download's file is held by a shared pointer so that the client's map can cancel it from the
// main thread; nothing is created on disk until start().
HttpTransfer::HttpTransfer(HttpRequestId id, HttpRequest request, std::optional<std::filesystem::path> destination,
                           HttpClient::Completion completion, TransferSettings settings)
    : id_(id),
      request_(std::move(request)),
      file_(destination ? std::make_shared<DownloadFile>(std::move(*destination)) : nullptr),
      completion_(std::move(completion)),
      settings_(std::move(settings)) {}

// handle_ and the lists exist only after start() has set curl_. The handle is cleaned up before
// the lists it points to are freed.
HttpTransfer::~HttpTransfer() {
    if (file_) file_->discard();
    if (handle_) curl_->easy_cleanup(handle_);
    if (headerList_) curl_->slist_free_all(headerList_);
    if (connectToList_) curl_->slist_free_all(connectToList_);
}

// curl_ is set first because checkAddress uses it, and the address is rewritten before the check
// so an "http:" address passes. An error returned here leaves the transfer for the caller to
// abandon().
std::optional<HttpError> HttpTransfer::start(const CurlFunctions& curl) {
    curl_ = &curl;
    request_.url = secureAddress(request_.url);
    if (auto error = checkAddress()) return error;
    // GET is libcurl's default; configureHandle sets up only POST specially.
    if (request_.method != "GET" && request_.method != "POST") {
        return HttpError::make(HttpErrorKind::unsupportedURL, "method " + request_.method + " is not supported");
    }
    if (file_) {
        if (auto error = file_->open()) return error;
    }
    handle_ = curl_->easy_init();
    if (!handle_) return HttpError::make(HttpErrorKind::unknown, "libcurl could not make a handle");
    configureHandle();
    return std::nullopt;
}

std::optional<HttpError> HttpTransfer::checkAddress() const {
    CURLU* url = curl_->url();
    std::optional<HttpError> error;
    if (curl_->url_set(url, CURLUPART_URL, request_.url.c_str(), 0) != CURLUE_OK) {
        error = HttpError::make(HttpErrorKind::badURL, request_.url);
    } else {
        char* scheme = nullptr;
        curl_->url_get(url, CURLUPART_SCHEME, &scheme, 0);
        std::string_view name = scheme ? scheme : "";
        if (name != "https") error = HttpError::make(HttpErrorKind::unsupportedURL, request_.url);
        curl_->free(scheme);
    }
    curl_->url_cleanup(url);
    return error;
}

// CURLOPT_PRIVATE lets the I/O thread find this transfer from a finished easy handle.
// CURLOPT_NOSIGNAL keeps libcurl from using signals for timeouts on this non-main thread.
// errorBuffer_ is a member, so it lives as long as the handle that writes into it.
void HttpTransfer::configureHandle() {
    const auto& config = *settings_.configuration;
    curl_->easy_setopt(handle_, CURLOPT_URL, request_.url.c_str());
    curl_->easy_setopt(handle_, CURLOPT_PRIVATE, this);
    curl_->easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_->easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer_);
    // A redirect elsewhere than https fails before anything is asked of that address.
    curl_->easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "https");
    curl_->easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_->easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_->easy_setopt(handle_, CURLOPT_MAXREDIRS, config.maxRedirects);
    // For example, 60.0 seconds becomes 60000 ms.
    curl_->easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config.connectTimeoutSeconds * 1000));
    // libcurl's idle limit: fewer than 1 byte per second over the whole period counts as stalled.
    curl_->easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounded up and at least one second: an idle timeout of 0.3 gives 1, and 60.0 gives 60.
    curl_->easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(config.idleTimeoutSeconds))));
    curl_->easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_->easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_->easy_setopt(handle_, CURLOPT_USERAGENT, config.userAgent.c_str());
    // An empty string asks for every encoding libcurl supports and has it decode the body.
    curl_->easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, "");
    curl_->easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpTransfer::receiveBody);
    curl_->easy_setopt(handle_, CURLOPT_WRITEDATA, this);
    curl_->easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &HttpTransfer::receiveHeader);
    curl_->easy_setopt(handle_, CURLOPT_HEADERDATA, this);
    // A zero limit means none, so downloads without a per-request cap set no maximum.
    if (auto limit = bodyLimit()) curl_->easy_setopt(handle_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));

    for (const auto& [name, value] : request_.headers) {
        headerList_ = curl_->slist_append(headerList_, (name + ": " + value).c_str());
    }
    if (request_.method == "POST") {
        // The service answers at once; waiting for "100 Continue" would only add a round trip.
        headerList_ = curl_->slist_append(headerList_, "Expect:");
        curl_->easy_setopt(handle_, CURLOPT_POST, 1L);
        curl_->easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
        // POSTFIELDS points at request_.body without copying; the body lives in this transfer as
        // long as the handle.
        curl_->easy_setopt(handle_, CURLOPT_POSTFIELDS, request_.body.data());
    }
    curl_->easy_setopt(handle_, CURLOPT_HTTPHEADER, headerList_);

    // Entries come as "host::address", sending the host to a local address while the URL stays as
    // it is.
    for (const auto& entry : settings_.connectTo) connectToList_ = curl_->slist_append(connectToList_, entry.c_str());
    if (connectToList_) curl_->easy_setopt(handle_, CURLOPT_CONNECT_TO, connectToList_);
    configureTrust();
}

namespace {

// Called by libcurl for each new TLS context; the store argument is the pointer given as
// CURLOPT_SSL_CTX_DATA.
CURLcode installTrustStore(CURL*, void* sslContext, void* store) {
    static_cast<const TrustStore*>(store)->installInto(sslContext);
    return CURLE_OK;
}

}  // namespace

// There are three cases: no extra certificate keeps libcurl's defaults; a parsed store is
// installed through the context callback when the TLS backend accepts it; otherwise the PEM text
// goes in as a blob.
void HttpTransfer::configureTrust() {
    if (!settings_.trustBundle) return;  // libcurl's default file, which its own cache keeps parsed
    // The store parsed once is installed into each new connection; libcurl then loads no file.
    if (settings_.trustStore &&
        curl_->easy_setopt(handle_, CURLOPT_SSL_CTX_FUNCTION, &installTrustStore) == CURLE_OK) {
        curl_->easy_setopt(handle_, CURLOPT_SSL_CTX_DATA, settings_.trustStore.get());
        curl_->easy_setopt(handle_, CURLOPT_CAINFO, nullptr);
        curl_->easy_setopt(handle_, CURLOPT_CAPATH, nullptr);
        return;
    }
    // CURL_BLOB_NOCOPY makes libcurl read the bundle in place; settings_ holds a shared pointer to
    // it, so it outlives the handle.
    curl_blob blob{const_cast<char*>(settings_.trustBundle->data()), settings_.trustBundle->size(), CURL_BLOB_NOCOPY};
    curl_->easy_setopt(handle_, CURLOPT_CAINFO_BLOB, &blob);
}

// The request's own cap wins. Without one, downloads are unlimited (0) and in-memory bodies get
// the configured cap, 256 MiB by default.
std::uint64_t HttpTransfer::bodyLimit() const {
    if (request_.maxBodyBytes > 0) return request_.maxBodyBytes;
    return file_ ? 0 : settings_.configuration->maxMemoryBodyBytes;
}

// Returning any count other than size × count makes libcurl stop the transfer with a write error,
// which is how onBody's 0 aborts it.
size_t HttpTransfer::receiveBody(char* data, size_t size, size_t count, void* self) {
    return static_cast<HttpTransfer*>(self)->onBody(data, size * count);
}

size_t HttpTransfer::receiveHeader(char* data, size_t size, size_t count, void* self) {
    static_cast<HttpTransfer*>(self)->onHeader(std::string_view(data, size * count));
    return size * count;
}

// The status is read once, at the first body bytes, and cached in statusAccepted_. A request that
// does not validate its status accepts every status.
bool HttpTransfer::bodyRejectedByStatus() {
    if (!statusAccepted_) {
        long status = 0;
        curl_->easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
        statusAccepted_ = !request_.validateStatus || isAcceptableStatus(status);
    }
    return !*statusAccepted_;
}

// received_ counts every byte, kept or not. With a limit of 100, chunks of 60 and then 50 reach
// 110 and stop the transfer before the second chunk is stored.
size_t HttpTransfer::onBody(const char* data, size_t length) {
    received_ += length;
    auto limit = bodyLimit();
    if (limit > 0 && received_ > limit) {
        exceededLimit_ = true;
        return 0;  // stops the transfer
    }
    bool rejected = bodyRejectedByStatus();
    if (file_ && !rejected) {
        // A write also fails after a cancellation, leaving writeFailure_ empty; errorFor checks
        // the cancellation first.
        if (!file_->write(data, length, writeFailure_)) return 0;  // stops the transfer
    } else if (!rejected || body_.size() < kRejectedBodyKeep) {
        body_.append(data, length);
    }
    return length;
}

void HttpTransfer::onHeader(std::string_view line) {
    // Each reply of a redirect chain starts with its status line; keep only the last reply's headers.
    if (line.starts_with("HTTP/")) {
        receivedHeaders_.clear();
        return;
    }
    auto colon = line.find(':');
    // Lines without a colon, such as the blank line ending a header block, are skipped.
    if (colon == std::string_view::npos) return;
    std::string name(trim(line.substr(0, colon)));
    std::string value(trim(line.substr(colon + 1)));
    // The name is compared without regard to case and only for in-memory bodies. A value of 0 or
    // one that does not parse reserves nothing, as does one above the limit; Content-Length 1000
    // reserves 1064 bytes.
    if (!file_ && name.size() == 14 && strncasecmp(name.c_str(), "content-length", 14) == 0) {
        auto expected = std::strtoull(value.c_str(), nullptr, 10);
        auto limit = bodyLimit();
        // A little room past the end lets a reader that looks ahead (the JSON parser reads up to
        // 64 bytes past the text) read the body where it lies instead of copying it first.
        if (expected > 0 && (limit == 0 || expected <= limit)) body_.reserve(expected + kReadAheadRoom);
    }
    receivedHeaders_.emplace_back(std::move(name), std::move(value));
}

// The headers and body are moved out, so this runs once per transfer. Without a handle (start
// failed early) the status stays unset and the URL is the rewritten request address.
HttpResponse HttpTransfer::baseResponse() {
    HttpResponse response;
    response.url = request_.url;
    if (handle_) {
        curl_->easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &response.statusCode);
        char* effective = nullptr;
        if (curl_->easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
            response.url = effective;
        }
    }
    response.headers = std::move(receivedHeaders_);
    response.bodyBytes = received_;
    response.body = std::move(body_);
    return response;
}

// The order matters: a cancellation comes first, then an exceeded limit and a file write failure.
// Both of these end libcurl's transfer with a write error that would otherwise be reported as
// cannotWriteToFile or with libcurl's text.
std::optional<HttpError> HttpTransfer::errorFor(CURLcode result) const {
    if (result == CURLE_OK) return std::nullopt;
    // A cancelled download's writes fail on purpose: that is no write error.
    if (file_ && file_->isCancelled()) return HttpError::make(HttpErrorKind::cancelled);
    // libcurl's error buffer holds the more specific message when it has filled it.
    std::string detail = errorBuffer_[0] ? errorBuffer_ : curl_->easy_strerror(result);
    if (exceededLimit_) return HttpError::make(HttpErrorKind::dataLengthExceedsMaximum, detail);
    if (!writeFailure_.empty()) return HttpError::make(HttpErrorKind::cannotWriteToFile, writeFailure_);
    auto kind = kindForCurlCode(result);
    auto error = HttpError::make(kind, detail);
    // An unexpected failure is best described in libcurl's own words.
    if (kind == HttpErrorKind::unknown) error.description = detail;
    return error;
}

// This retries once when a send or receive failed, or nothing came back, on a reused connection
// (no new connects) before any status or body byte arrived. The I/O thread has already removed the
// handle from the multi handle and re-adds it after this returns true.
bool HttpTransfer::readyRetryOnFreshConnection(CURLcode result) {
    if (retried_ || received_ > 0) return false;
    if (result != CURLE_SEND_ERROR && result != CURLE_RECV_ERROR && result != CURLE_GOT_NOTHING) return false;
    long status = 0, newConnections = 0;
    curl_->easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    curl_->easy_getinfo(handle_, CURLINFO_NUM_CONNECTS, &newConnections);
    if (status != 0 || newConnections != 0) return false;  // a reply began, or the connection was new
    retried_ = true;
    receivedHeaders_.clear();
    errorBuffer_[0] = '\0';
    // This forces the second attempt onto a new connection instead of another pooled one.
    curl_->easy_setopt(handle_, CURLOPT_FRESH_CONNECT, 1L);
    return true;
}

// The status is checked only when libcurl succeeded and the request asks for it. The file moves
// into place only without an error, and the discard after it removes the temporary file whenever
// the move did not happen or failed.
HttpResponse HttpTransfer::finish(CURLcode result) {
    HttpResponse response = baseResponse();
    response.error = errorFor(result);
    if (!response.error && request_.validateStatus) validateStatus(response);
    if (file_) {
        if (!response.error) response.error = file_->moveIntoPlace();
        file_->discard();
    }
    return response;
}

// Used for a transfer whose start failed, that was cancelled, or that was submitted while libcurl
// was unavailable; any temporary file is dropped.
HttpResponse HttpTransfer::abandon(HttpError error) {
    HttpResponse response = baseResponse();
    response.error = std::move(error);
    if (file_) file_->discard();
    return response;
}

}  // namespace tq
