#include "ServiceState.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "DemoService.h"

namespace tq::demo {
namespace fs = std::filesystem;
namespace {

constexpr auto kPublic = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
constexpr auto kPrivate = fs::perms::owner_read | fs::perms::owner_write;
// A set that would lapse sooner is replaced, so that a running service never outlives its certificate.
constexpr int kDaysLeft = 7;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

// Held while the certificates are read or written, by this process alone.
class FolderLock {
public:
    explicit FolderLock(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0) throw std::runtime_error("cannot open " + file.string());
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) throw std::runtime_error("cannot lock " + file.string());
        }
    }
    ~FolderLock() { ::close(fd_); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

}  // namespace

void writeAtomically(const fs::path& path, const std::string& text, fs::perms permissions) {
    fs::path temporary = path;
    temporary += ".new-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::trunc | std::ios::binary);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::permissions(temporary, permissions);
    fs::rename(temporary, path);
}

local::LocalCertificates certificatesInState(const fs::path& state) {
    FolderLock lock(state / "certificates.lock");
    const fs::path authority = state / "authority.pem", authorityKey = state / "authority-key.pem",
                   server = state / "server.pem", serverKey = state / "server-key.pem";
    local::LocalCertificates kept{{readText(authority), readText(authorityKey)}, {readText(server), readText(serverKey)}};
    if (local::stillServes(kept, serviceHostNames(), kDaysLeft)) return kept;
    auto fresh = local::issueLocalCertificates(serviceHostNames());
    // The keys first: the authority a client reads last of all, once everything it vouches for is there.
    writeAtomically(authorityKey, fresh.authority.privateKeyPem, kPrivate);
    writeAtomically(serverKey, fresh.server.privateKeyPem, kPrivate);
    writeAtomically(server, fresh.server.certificatePem, kPublic);
    writeAtomically(authority, fresh.authority.certificatePem, kPublic);
    return fresh;
}

}  // namespace tq::demo
