#pragma once

// Where the minimize-effect takeover keeps its journal and how one copy of the program claims the
// takeover for itself.
//
// - `DockMinimizationPersistence` reads and writes the journal; `live` keeps it in the
//   application's defaults, flushed at every write and proved by reading it back (a flush that
//   fails, or a read-back that differs, fails the write).
// - `DockMinimizationProcessLock` is the per-user ownership lock: a file lock (FileSystem
//   `lockFile`, with its owner, kind and link checks) held until `release` or destruction. The
//   kernel drops it with a crashed holder, so a crash never blocks the next run. `acquire` answers
//   false while another copy holds it; the file itself is never removed.
// - `DockMinimizationOwnership` is what the takeover calls; `of` binds it to one lock.
// Main thread only.

#include "store/defaults/defaults_backend.h"

#include "platform/files/file_system.h"

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_value.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

struct DockMinimizationPersistence {
    std::function<Expected<std::optional<PlistValue>, Error>()> read;
    std::function<Expected<void, Error>(const PlistValue& journal)> write;

    static DockMinimizationPersistence live(std::shared_ptr<DefaultsBackend> defaults);
};

class DockMinimizationProcessLock {
public:
    DockMinimizationProcessLock(std::shared_ptr<platform::FileSystem> files, std::string path)
        : files_(std::move(files)), path_(std::move(path)) {}

    // "com.tormel.ZelmarVek.minimization.<uid>.lock" in `folder`: the user's runtime folder, or
    // the system's temporary folder where there is none.
    static std::string path(const std::filesystem::path& folder, unsigned userIdentifier);

    Expected<bool, Error> acquire();
    void release();
    bool isHeld() const { return lock_.has_value(); }

private:
    std::shared_ptr<platform::FileSystem> files_;
    std::string path_;
    std::optional<platform::FileLock> lock_;
};

struct DockMinimizationOwnership {
    std::function<Expected<bool, Error>()> acquire;
    std::function<void()> release;

    static DockMinimizationOwnership of(std::shared_ptr<DockMinimizationProcessLock> lock);
};

} // namespace zelmar
