#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/HttpTypes.h"

namespace tq {

// The temporary file a streamed download writes beside its destination, and its move into place.
// The I/O thread opens, writes and moves it; a cancellation may come from the main thread at any
// moment. Every step holds one lock, so once cancel() returns the temporary file is gone and no
// later step touches the file system: the caller may at once remove the destination's folder, or
// make it anew for another download, without a cancelled transfer writing into it.
class DownloadFile {
public:
    explicit DownloadFile(std::filesystem::path destination);
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    // Makes the temporary file, under a name of its own beside the destination.
    std::optional<HttpError> open();
    // Appends bytes; on failure, `failure` says why (it stays empty after a cancellation).
    bool write(const char* data, std::size_t length, std::string& failure);
    // Moves the complete file over the destination.
    std::optional<HttpError> moveIntoPlace();
    // Drops the temporary file, if there is one.
    void discard();

    // Drops the temporary file and turns every later step into a no-op. Any thread.
    void cancel();
    bool isCancelled() const;

private:
    void discardLocked();

    const std::filesystem::path destination_;
    mutable std::mutex mutex_;
    std::filesystem::path temporaryPath_;
    std::FILE* file_ = nullptr;
    bool cancelled_ = false;
};

}  // namespace tq
