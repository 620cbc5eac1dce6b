#pragma once

// DirectMoveDirectoryPolicy: decides into which folders dropped items are moved by the
// application itself first (its verified rename) instead of by the Finder, and learns: a folder
// where the Finder failed and the application's own move took over is remembered.
//
// - Built-in folders: "Library", "Movies", "Music", "Pictures" and "Sites" in the home folder.
// - Remembered folders are read and written through `RememberedDirectories` (the application keeps
//   them in the settings); without it they are kept in memory for the policy's life.
// - A destination matches a folder when both name the same folder after standardizing and
//   resolving links: equal paths, or else equal file resource identifiers. Subfolders never match.
// The policy is used on the main executor; its file-system work runs on the background queue.
// Coroutines take the policy as a shared pointer, so it outlives every call.

#include "foundation/async/task.h"
#include "foundation/url.h"
#include "items/file_operations/moves/direct_move.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class DirectMoveDirectoryPolicy {
public:
    // Reads and writes the stored list, on the main executor; writing persists and notifies.
    struct RememberedDirectories {
        std::function<std::vector<std::string>()> read;
        std::function<void(std::vector<std::string>)> write;
    };

    DirectMoveDirectoryPolicy(Url homeDirectory, std::optional<RememberedDirectories> store,
                              DirectMoveEnvironment environment)
        : homeDirectory_(std::move(homeDirectory)), store_(std::move(store)), environment_(environment) {}

    static Task<bool> allowsDirectMove(std::shared_ptr<DirectMoveDirectoryPolicy> policy, Url destination);
    static Task<void> rememberDirectMoveDirectory(std::shared_ptr<DirectMoveDirectoryPolicy> policy, Url destination);

    std::vector<std::string> rememberedDirectories() const;

private:
    std::vector<Url> candidates() const;

    Url homeDirectory_;
    std::optional<RememberedDirectories> store_;
    std::vector<std::string> temporaryDirectories_;
    DirectMoveEnvironment environment_;
};

} // namespace zelmar
