/*
 * Matches a destination against the built-in and remembered folders, by resolved path first and by
 * device and inode second. Both coroutines touch the policy's own state only outside the
 * background closures, which get copies of what they need. Learning a folder therefore runs in two
 * stages: its path is resolved in the background, then the list is read, extended and written back
 * in one stretch.
 */
#include "items/file_operations/moves/direct_move_directory_policy.h"

#include "foundation/async/perform_on_queue.h"
#include "foundation/logging/loggers.h"
#include "model/palettes/global_settings.h"

#include <algorithm>
#include <array>

namespace zelmar {
namespace {

constexpr std::array kBuiltInFolders{"Library", "Movies", "Music", "Pictures", "Sites"};

// Both sides of a comparison pass through here, so a folder reached through a link and the same
// folder reached directly give equal text.
std::string resolvedPath(const platform::FileSystem& files, const Url& url) {
    return files.resolvingSymlinks(url.standardized().path());
}

// A folder that cannot be inspected has no identity and therefore matches nothing by identity; the
// error goes no further than the log.
std::optional<DirectoryEntryIdentity> resourceIdentifier(const platform::FileSystem& files, const std::string& path) {
    auto status = files.stat(path, platform::StatLinks::follow);
    if (!status) {
        Loggers::items.error("Could not read file resource identifier for %{public}s: %{public}@", path,
                             status.error());
        return std::nullopt;
    }
    return DirectoryEntryIdentity{status->device, status->inode};
}

bool namesSameFolder(const platform::FileSystem& files, const Url& destination, const Url& candidate) {
    const std::string destinationPath = resolvedPath(files, destination);
    const std::string candidatePath = resolvedPath(files, candidate);
    if (destinationPath == candidatePath) {
        return true;
    }
    // Different text can still name one folder, as "music" and "Music" do on a volume that ignores
    // case. The destination is inspected first, because without its identity no candidate could
    // match.
    const auto destinationIdentifier = resourceIdentifier(files, destinationPath);
    if (!destinationIdentifier) {
        return false;
    }
    const auto candidateIdentifier = resourceIdentifier(files, candidatePath);
    return candidateIdentifier && *candidateIdentifier == *destinationIdentifier;
}

} // namespace

std::vector<std::string> DirectMoveDirectoryPolicy::rememberedDirectories() const {
    // With a store, the in-memory list is neither read nor written.
    return store_ ? store_->read() : temporaryDirectories_;
}

std::vector<Url> DirectMoveDirectoryPolicy::candidates() const {
    std::vector<Url> list;
    for (const char* name : kBuiltInFolders) {
        list.push_back(homeDirectory_.appendingPathComponent(name, DirectoryHint::isDirectory));
    }
    for (const auto& path : rememberedDirectories()) {
        list.push_back(Url::fileURL(path, DirectoryHint::isDirectory));
    }
    return list;
}

Task<bool> DirectMoveDirectoryPolicy::allowsDirectMove(std::shared_ptr<DirectMoveDirectoryPolicy> policy,
                                                       Url destination) {
    const DirectMoveEnvironment environment = policy->environment_;
    // The candidates are collected while the closure is built, before the switch to the background
    // queue, so the closure never reaches into the policy. The search stops at the first match,
    // with the built-in folders tried before the remembered ones.
    std::function<bool()> test = [environment, destination, candidates = policy->candidates()] {
        return std::any_of(candidates.begin(), candidates.end(), [&](const Url& candidate) {
            return namesSameFolder(*environment.files, destination, candidate);
        });
    };
    co_return co_await performOnQueue(environment.background, test);
}

Task<void> DirectMoveDirectoryPolicy::rememberDirectMoveDirectory(std::shared_ptr<DirectMoveDirectoryPolicy> policy,
                                                                  Url destination) {
    const DirectMoveEnvironment environment = policy->environment_;
    std::function<std::string()> canonical = [environment, destination] {
        return resolvedPath(*environment.files, destination);
    };
    const std::string path = co_await performOnQueue(environment.background, canonical);
    // The list is read after the wait, not before it: a folder remembered by another call in the
    // meantime would otherwise be lost when this list is written back. No suspension may come
    // between this read and the write below.
    std::vector<std::string> directories = policy->rememberedDirectories();
    // A path already in the list ends the call here, which spares a write that would persist and
    // notify for nothing.
    if (std::find(directories.begin(), directories.end(), path) != directories.end()) {
        co_return;
    }
    directories.push_back(path);
    directories = GlobalSettings::normalizedDirectMoveDirectories(directories);
    if (policy->store_) {
        policy->store_->write(std::move(directories));
    } else {
        policy->temporaryDirectories_ = std::move(directories);
    }
    Loggers::items.info("Remembered direct-move directory %{public}s", path);
}

} // namespace zelmar
