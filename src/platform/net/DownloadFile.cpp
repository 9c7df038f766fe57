/*
 * Streams a download into a uniquely named temporary file beside its destination, then renames it
 * over the destination once complete. open(), write() and moveIntoPlace() run in that order on the
 * transfer's thread, while cancel() may come from any thread. Each step takes mutex_, so a step in
 * progress always finishes before a cancellation. The cancelled_ flag then turns every later step
 * into a no-op. discardLocked() is the one cleanup path, used after a failed open, on cancel(), on
 * discard() and in the destructor.
 */
#include "platform/net/DownloadFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tq {

DownloadFile::DownloadFile(std::filesystem::path destination) : destination_(std::move(destination)) {}

DownloadFile::~DownloadFile() { discard(); }

std::optional<HttpError> DownloadFile::open() {
    std::lock_guard lock(mutex_);
    if (cancelled_) return HttpError::make(HttpErrorKind::cancelled);
    // A unique name per transfer: two downloads to one target, or a file left by an interrupted
    // run, never collide.
    std::string pattern =
        (destination_.parent_path() / ("." + destination_.filename().string() + ".part-XXXXXX")).string();
    // mkstemp fills in the six X's within pattern itself, so pattern then names the created file;
    // it starts readable by its owner only, hence the fchmod.
    int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) {
        return HttpError::make(HttpErrorKind::cannotWriteToFile, std::string(std::strerror(errno)) + ": " + pattern);
    }
    ::fchmod(descriptor, 0644);
    temporaryPath_ = pattern;
    file_ = ::fdopen(descriptor, "wb");
    if (!file_) {
        ::close(descriptor);
        // errno is read before discardLocked(), whose file removal could change it.
        auto detail = std::string(std::strerror(errno)) + ": " + pattern;
        discardLocked();
        return HttpError::make(HttpErrorKind::cannotWriteToFile, detail);
    }
    return std::nullopt;
}

bool DownloadFile::write(const char* data, std::size_t length, std::string& failure) {
    std::lock_guard lock(mutex_);
    // After a cancellation false comes back with `failure` untouched, which is how a caller tells
    // it from a disk error.
    if (cancelled_ || !file_) return false;
    if (std::fwrite(data, 1, length, file_) != length) {
        failure = std::strerror(errno);
        return false;
    }
    return true;
}

std::optional<HttpError> DownloadFile::moveIntoPlace() {
    std::lock_guard lock(mutex_);
    if (cancelled_) return HttpError::make(HttpErrorKind::cancelled);
    bool flushed = std::fflush(file_) == 0;
    int closeResult = std::fclose(file_);
    file_ = nullptr;
    // The file is closed even when the flush fails; file_ is already null, so no later cleanup
    // closes it twice.
    if (!flushed || closeResult != 0) return HttpError::make(HttpErrorKind::cannotWriteToFile, std::strerror(errno));
    std::error_code ec;
    // The temporary file shares the destination's folder, so the rename replaces any existing
    // destination in one step; on failure temporaryPath_ is kept for discard() to remove.
    std::filesystem::rename(temporaryPath_, destination_, ec);
    if (ec) return HttpError::make(HttpErrorKind::cannotWriteToFile, ec.message() + ": " + destination_.string());
    // Cleared so that a following discard() removes nothing.
    temporaryPath_.clear();
    return std::nullopt;
}

void DownloadFile::discard() {
    std::lock_guard lock(mutex_);
    discardLocked();
}

void DownloadFile::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    discardLocked();
}

bool DownloadFile::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

// The caller holds mutex_. Close and removal errors are ignored here.
void DownloadFile::discardLocked() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporaryPath_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temporaryPath_, ec);
        temporaryPath_.clear();
    }
}

}  // namespace tq
