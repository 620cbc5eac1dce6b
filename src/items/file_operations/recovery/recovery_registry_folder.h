#pragma once

// The folder that holds the file move recovery records must be the user's alone. A record names
// the items a replacement touched and the folders the review sends the user to, so a folder that
// another user can write would let them plant records, and a shared one would show them the
// user's moves. There is therefore no fallback to a shared folder such as /tmp: without a private
// folder there is no recovery store, and crash-safe moves are refused with
// `recoveryRegistryUnavailable`.
//
// - `recoveryRegistryFolder` names the folder in the user's home, or none when the home folder is
//   unknown.
// - `ensurePrivateRegistryFolder` makes the folder where it is missing (mode 0700, parents as
//   needed) and then checks it as `checkPrivateRegistryFolder` does.
// - `checkPrivateRegistryFolder` accepts only a real folder (not a link) owned by this process's
//   user that no one else can write; it makes nothing.
// Refusals are POSIX EPERM errors whose description says why and which folder. Blocks on the disk;
// safe from any thread.

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "platform/files/file_system.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zelmar {

std::optional<Url> recoveryRegistryFolder(const std::optional<std::filesystem::path>& home,
                                          const std::optional<std::string>& bundleIdentifier);

// Why a crash-safe move is refused when there is no private folder for its record.
Error recoveryRegistryUnavailable();

Expected<void, Error> ensurePrivateRegistryFolder(platform::FileSystem& files, const Url& folder);
Expected<void, Error> checkPrivateRegistryFolder(const platform::FileSystem& files, const Url& folder);

} // namespace zelmar
