#pragma once

#include <filesystem>
#include <string>

#include "LocalCertificates.h"

namespace tq::demo {

// Writes `text` to `path` whole or not at all, so that a reader never sees half a file, even
// when two services write the same file at once.
void writeAtomically(const std::filesystem::path& path, const std::string& text, std::filesystem::perms permissions);

// The service's certificates, kept in its state folder: the authority a client trusts
// (authority.pem) with its key, and the server's certificate with its key. Every service started
// on the folder presents the same authority, so a client that read authority.pem keeps trusting
// whichever service answers. They are issued and written only when the folder has none that can
// still serve; a service starting at the same moment waits rather than issuing a second set.
// Throws std::runtime_error when the folder cannot be read or written.
local::LocalCertificates certificatesInState(const std::filesystem::path& stateFolder);

}  // namespace tq::demo
