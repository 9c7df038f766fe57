#include "platform/net/HttpClient.h"

#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"
#include "platform/net/HttpTransfer.h"
#include "platform/net/NetLibraries.h"

namespace tq {
namespace {

void initialiseProcessOnce(const CurlFunctions& curl) {
    static std::once_flag once;
    std::call_once(once, [&curl] {
        curl.global_init(CURL_GLOBAL_DEFAULT);
        // With signals off in libcurl, a peer that closes a connection would otherwise end the
        // process with SIGPIPE while TLS writes to the socket.
        std::signal(SIGPIPE, SIG_IGN);
    });
}

std::vector<std::string> connectToEntries(const std::map<std::string, std::string>& routes) {
    std::vector<std::string> entries;
    for (const auto& [host, address] : routes) {
        // An empty port matches the URL's port, whatever it is.
        entries.push_back(host + "::" + address);
    }
    return entries;
}

}  // namespace

// The I/O thread: one libcurl multi handle driving every transfer. Transfers and cancellations
// reach it through a locked inbox; outcomes leave it through the loop's gate, which drops them
// once the loop has gone. A cancelled download's file is dropped at once, by the caller's thread,
// so that nothing of it lands in its folder after cancel() returns.
//
// The thread loads libcurl itself, when the first transfer comes or the client is asked to prepare:
// a client is made while the window draws its first frame, which need not wait for libcurl and the
// libraries under it. A transfer added meanwhile waits in the inbox. Without libcurl every transfer
// fails.
class HttpClient::IoThread {
public:
    IoThread(MainLoop& loop, std::shared_ptr<bool> alive, long maxConnectionsPerHost)
        : loop_(loop), gate_(loop.gate()), alive_(std::move(alive)), maxConnectionsPerHost_(maxConnectionsPerHost) {
        thread_ = std::thread([this] { run(); });
    }

    ~IoThread() {
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            multi = multi_;
        }
        firstTransfer_.notify_one();
        if (multi) curl_->multi_wakeup(multi);
        thread_.join();
        // Transfers that never reached the loop are dropped here: their completions never run.
        int dropped = static_cast<int>(incoming_.size() + active_.size());
        for (auto& [id, transfer] : active_) curl_->multi_remove_handle(multi_, transfer->handle());
        active_.clear();
        incoming_.clear();
        files_.clear();
        if (multi_) curl_->multi_cleanup(multi_);
        if (share_) curl_->share_cleanup(share_);
        for (int i = 0; i < dropped; ++i) loop_.endExternalWork();
    }

    void add(std::unique_ptr<HttpTransfer> transfer) {
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (!fault_) {
                if (transfer->file()) files_[transfer->id()] = transfer->file();
                incoming_.push_back(std::move(transfer));
                multi = multi_;
            }
        }
        if (transfer) {
            deliver(*transfer, transfer->abandon(libraryMissing()));
        } else if (multi) {
            curl_->multi_wakeup(multi);
        } else {
            firstTransfer_.notify_one();
        }
    }

    void prepare() {
        {
            std::lock_guard lock(mutex_);
            prepare_ = true;
        }
        firstTransfer_.notify_one();
    }

    void cancel(HttpRequestId id) {
        std::shared_ptr<DownloadFile> file;
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(mutex_);
            cancels_.push_back(id);
            if (auto it = files_.find(id); it != files_.end()) {
                file = std::move(it->second);
                files_.erase(it);
            }
            multi = multi_;
        }
        // Waits for a write or move in progress on the I/O thread, then drops the file.
        if (file) file->cancel();
        if (multi) curl_->multi_wakeup(multi);
    }

private:
    void run() {
        if (!waitForFirstTransfer()) return;
        if (!startCurl()) {
            failWaiting();
            return;
        }
        while (takeInbox()) {
            int running = 0;
            curl_->multi_perform(multi_, &running);
            collectFinished();
            curl_->multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    // False when the client goes before it was asked anything: libcurl is then never loaded.
    bool waitForFirstTransfer() {
        std::unique_lock lock(mutex_);
        firstTransfer_.wait(lock, [this] { return stopping_ || prepare_ || !incoming_.empty(); });
        return !stopping_;
    }

    // Loads libcurl and makes the multi handle; false (with the reason kept) when it cannot.
    bool startCurl() {
        std::string fault;
        const CurlFunctions* curl = curlFunctions(&fault);
        CURLM* multi = nullptr;
        CURLSH* share = nullptr;
        if (curl) {
            initialiseProcessOnce(*curl);
            multi = curl->multi_init();
            curl->multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, maxConnectionsPerHost_);
            // TLS sessions are shared between the client's connections, so a new connection to a
            // host already met resumes its session instead of running a full handshake. Every user
            // of the share runs on this thread: it needs no lock.
            share = curl->share_init();
            curl->share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
        std::lock_guard lock(mutex_);
        curl_ = curl;
        multi_ = multi;
        share_ = share;
        if (!curl) fault_ = fault;
        return curl != nullptr;
    }

    HttpError libraryMissing() const { return HttpError::make(HttpErrorKind::unknown, "no HTTP: " + *fault_); }

    // Without libcurl: what waits in the inbox fails; add() fails what comes later.
    void failWaiting() {
        std::vector<std::unique_ptr<HttpTransfer>> waiting;
        {
            std::lock_guard lock(mutex_);
            waiting.swap(incoming_);
            cancels_.clear();
        }
        for (auto& transfer : waiting) deliver(*transfer, transfer->abandon(libraryMissing()));
    }

    // Starts the new transfers and applies the cancellations; false once the client is stopping.
    bool takeInbox() {
        std::vector<std::unique_ptr<HttpTransfer>> incoming;
        std::vector<HttpRequestId> cancels;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return false;
            incoming.swap(incoming_);
            cancels.swap(cancels_);
        }
        for (auto& transfer : incoming) begin(std::move(transfer));
        for (auto id : cancels) stop(id);
        return true;
    }

    void begin(std::unique_ptr<HttpTransfer> transfer) {
        if (auto error = transfer->start(*curl_)) {
            deliver(*transfer, transfer->abandon(*error));
            return;
        }
        curl_->easy_setopt(transfer->handle(), CURLOPT_SHARE, share_);
        curl_->multi_add_handle(multi_, transfer->handle());
        auto id = transfer->id();
        active_[id] = std::move(transfer);
    }

    void stop(HttpRequestId id) {
        auto it = active_.find(id);
        if (it == active_.end()) return;
        curl_->multi_remove_handle(multi_, it->second->handle());
        deliver(*it->second, it->second->abandon(HttpError::make(HttpErrorKind::cancelled)));
        active_.erase(it);
    }

    void collectFinished() {
        std::vector<CURL*> retries;
        int queued = 0;
        while (CURLMsg* message = curl_->multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            HttpTransfer* finished = nullptr;
            curl_->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &finished);
            CURLcode result = message->data.result;
            curl_->multi_remove_handle(multi_, message->easy_handle);
            if (finished->readyRetryOnFreshConnection(result)) {
                retries.push_back(message->easy_handle);
                continue;
            }
            auto it = active_.find(finished->id());
            deliver(*finished, finished->finish(result));
            active_.erase(it);
        }
        for (CURL* handle : retries) curl_->multi_add_handle(multi_, handle);
    }

    void deliver(HttpTransfer& transfer, HttpResponse response) {
        if (transfer.file()) {
            std::lock_guard lock(mutex_);
            files_.erase(transfer.id());
        }
        gate_->post([alive = alive_, loop = &loop_, completion = transfer.takeCompletion(),
                    response = std::move(response)]() mutable {
            // The client may have gone since the outcome was queued; its completions go with it.
            if (*alive && completion) completion(std::move(response));
            loop->endExternalWork();
        });
    }

    MainLoop& loop_;  // main thread only: the client goes before its loop
    std::shared_ptr<LoopGate> gate_;
    std::shared_ptr<bool> alive_;
    const long maxConnectionsPerHost_;
    // Set once by the thread, under the mutex, when it has loaded libcurl (or failed to).
    const CurlFunctions* curl_ = nullptr;
    CURLM* multi_ = nullptr;
    CURLSH* share_ = nullptr;
    std::optional<std::string> fault_;
    std::mutex mutex_;
    std::condition_variable firstTransfer_;  // until libcurl is loaded
    bool prepare_ = false;
    std::vector<std::unique_ptr<HttpTransfer>> incoming_;
    std::vector<HttpRequestId> cancels_;
    // The files of the downloads not yet delivered, for cancel() to drop.
    std::map<HttpRequestId, std::shared_ptr<DownloadFile>> files_;
    bool stopping_ = false;
    std::map<HttpRequestId, std::unique_ptr<HttpTransfer>> active_;  // I/O thread only
    std::thread thread_;
};

HttpClient::HttpClient(Environment& env) : HttpClient(env, HttpClientConfiguration{}) {}

HttpClient::HttpClient(Environment& env, HttpClientConfiguration configuration)
    : env_(env), configuration_(std::move(configuration)), alive_(std::make_shared<bool>(true)) {
    io_ = std::make_unique<IoThread>(env_.loop(), alive_, configuration_.maxConnectionsPerHost);
}

HttpClient::~HttpClient() {
    *alive_ = false;
    io_.reset();
}

HttpRequestId HttpClient::send(HttpRequest request, Completion completion) {
    return submit(std::move(request), std::nullopt, std::move(completion));
}

HttpRequestId HttpClient::get(std::string url, HttpHeaders headers, Completion completion) {
    return send(HttpRequest::get(std::move(url), std::move(headers)), std::move(completion));
}

HttpRequestId HttpClient::postForm(std::string url, const FormObject& fields, std::string contentType,
                                   HttpHeaders headers, Completion completion) {
    headers.emplace_back("Content-Type", std::move(contentType));
    return send(HttpRequest::post(std::move(url), encodeForm(fields), std::move(headers)), std::move(completion));
}

HttpRequestId HttpClient::download(HttpRequest request, std::filesystem::path destination, Completion completion) {
    return submit(std::move(request), std::move(destination), std::move(completion));
}

void HttpClient::cancel(HttpRequestId id) { io_->cancel(id); }

void HttpClient::prepare() { io_->prepare(); }

HttpRequestId HttpClient::submit(HttpRequest request, std::optional<std::filesystem::path> destination,
                                 Completion completion) {
    auto id = nextId_++;
    TransferSettings settings{&configuration_, connectToEntries(env_.hostRoutes()), trustBundle(), trustStore()};
    env_.loop().beginExternalWork();
    io_->add(std::make_unique<HttpTransfer>(id, std::move(request), std::move(destination), std::move(completion),
                                            std::move(settings)));
    return id;
}

std::shared_ptr<const std::string> HttpClient::trustBundle() {
    const auto& extra = env_.extraTrustedCertificate();
    if (!extra) return nullptr;
    if (trustBundle_ && bundleSourcePath_ == *extra) return trustBundle_;
    std::string bundle = readFile(configuration_.systemCertificates).value_or("");
    bundle += "\n";
    bundle += readFile(*extra).value_or("");
    bundleSourcePath_ = *extra;
    trustBundle_ = std::make_shared<const std::string>(std::move(bundle));
    trustStore_.reset();
    return trustBundle_;
}

std::shared_ptr<const TrustStore> HttpClient::trustStore() {
    auto bundle = trustBundle();
    if (!bundle) return nullptr;
    if (!trustStore_) trustStore_ = TrustStore::fromPem(*bundle);
    return trustStore_;
}

}  // namespace tq
