/*
 * Picks the registry folder's location and decides whether the folder may hold recovery records.
 * Saving goes through ensurePrivateRegistryFolder, which makes what is missing and ends in the
 * same check that reading uses, so both apply one rule.
 */
#include "items/file_operations/recovery/recovery_registry_folder.h"

#include "items/file_operations/recovery/file_move_recovery_store.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmar {
namespace {

Error refused(const std::string& why, const std::string& path = {}) {
    return Error::posix(EPERM, "Crash-safe moves are unavailable: " + why, path);
}

} // namespace

std::optional<Url> recoveryRegistryFolder(const std::optional<std::filesystem::path>& home,
                                          const std::optional<std::string>& bundleIdentifier) {
    // An empty home would otherwise give a path relative to the working directory.
    if (!home || home->empty()) {
        return std::nullopt;
    }
    return FileMoveRecoveryStore::sharedRoot((*home / "Library" / "Application Support").string(), bundleIdentifier);
}

Error recoveryRegistryUnavailable() {
    return refused("the home folder could not be found, so there is no private folder for their recovery records.");
}

Expected<void, Error> ensurePrivateRegistryFolder(platform::FileSystem& files, const Url& folder) {
    const std::string path = folder.path();
    if (auto parents = files.makeDirectories(folder.deletingLastPathComponent().path()); !parents) {
        return parents;
    }
    // EEXIST is accepted because an earlier run may have made the folder. Its mode is not changed
    // then, so the check below has to judge it.
    if (auto made = files.makeDirectory(path, 0700); !made && !made.error().is(ErrorDomain::posix, EEXIST)) {
        return made;
    }
    return checkPrivateRegistryFolder(files, folder);
}

Expected<void, Error> checkPrivateRegistryFolder(const platform::FileSystem& files, const Url& folder) {
    const std::string path = folder.path();
    // Links are not followed, so a symbolic link to a folder is refused as not being a folder.
    auto status = files.stat(path, platform::StatLinks::noFollow);
    if (!status) {
        return unexpected(status.error());
    }
    if (!S_ISDIR(status->mode)) {
        return unexpected(refused("the recovery folder “" + path + "” is not a folder.", path));
    }
    if (status->owner != ::geteuid()) {
        return unexpected(refused("the recovery folder “" + path + "” belongs to another user.", path));
    }
    // Reading by others is not tested: 0755 passes, 0775 is refused.
    if ((status->mode & (S_IWGRP | S_IWOTH)) != 0) {
        return unexpected(refused("other users can write to the recovery folder “" + path + "”.", path));
    }
    return {};
}

} // namespace zelmar
