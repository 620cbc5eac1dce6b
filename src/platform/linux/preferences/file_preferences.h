#pragma once

// FilePreferences: Preferences stored as one binary property-list file per domain in a folder
// (PreferenceFile), with the contract of platform/preferences.h.
//
// - Every write re-reads the domain's file and applies this process's pending keys on top, so
//   keys that another writer changed meanwhile are kept, key by key, as CFPreferences merges.
// - Another writer's changes become visible through `refreshFromStorage`: the folder watch calls
//   it in the running application (`watchStorage`), tests and the simulated Mac call it directly.
//   Changed keys are then reported to observers as if written here.
// - A file that cannot be read is logged once per reason. When it is damaged (see
//   PreferenceFile::isDamage) the next write keeps it as "<file>.damaged-N" and writes a new file;
//   a file unreadable for a passing reason is never replaced, and writes wait for it.
// - `keepStoredForm` moves a damaged file aside at once (or answers where a write of this run
//   moved it), and copies a readable one as PreferenceFile::keepCopy does, while the file is the one
//   the values were read from or written to. `storedSize` answers the size of the file last read
//   or written, against the readers' kMaxPlistFileSize.
// - A value the file holds already (no write of its key pending, the file read whole and not
//   changed by another writer since) is not written again: nothing is stored for it, now or at
//   the quit.
// - A failed write is logged with the domain, the path and the error; its keys stay pending and are
//   written by the next write, refresh or `synchronize`. When FilePreferences is destroyed (the
//   program quits) it tries once more and logs the keys it still could not write. A write whose
//   folder does not answer within its deadline fails so, and the file in place stays as it was.
// - The first use of a domain removes the temporary files that killed writers left beside its
//   file.
// - With a writer queue, `setValue` and the end of a batch change the values in memory and hand
//   the file write to the queue; they never wait for the disk. The queue writes the newest values
//   when its turn comes, so writes stay in order and a newer state supersedes one not yet
//   written. `synchronize` and the destructor (quitting) wait for a running write and store what
//   is pending at once. A failed write keeps its keys pending as without a queue. The queue must
//   outlive the FilePreferences. Without one, every write stores the file before it returns.
// - With reading helpers, a large file is read in parts at the same time (plist_read_helpers.h);
//   their executor must outlive the FilePreferences.
// Created and destroyed on the main thread; domains may outlive it (their changes then go
// unreported).

#include "platform/linux/folder_watch.h"
#include "platform/system/preferences.h"

#include "foundation/atomic_file.h"
#include "foundation/plist/plist_read_helpers.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zelmar::platform::linux_host {

// How long a write of a preference file waits for its folder (a file system that hangs): within the
// program's teardown at a quit, so that such a folder never leaves the quit to its watchdog, and far
// past what a local disk takes for the largest file the store writes (64 MiB in about 0.15 s).
inline constexpr std::chrono::milliseconds kPreferenceWriteDeadline{3000};

class FilePreferences final : public Preferences {
public:
    // `writeOptions` reach every atomic write (tests use its hook to stop a write half-way). A write
    // of a folder that does not answer within `writeDeadline` fails (PreferenceFile::store).
    FilePreferences(std::filesystem::path folder, MainExecutor& mainExecutor, AtomicWriteOptions writeOptions = {},
                    Executor* writer = nullptr, PlistReadHelpers readers = {},
                    std::chrono::milliseconds writeDeadline = kPreferenceWriteDeadline);
    ~FilePreferences() override;
    FilePreferences(const FilePreferences&) = delete;
    FilePreferences& operator=(const FilePreferences&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    std::shared_ptr<PreferenceDomain> domain(std::string_view name) override;
    std::shared_ptr<PreferenceDomain> suite(std::string_view name) override;

    // Reads the files of the domains in use again and reports what other writers changed. Main
    // thread.
    void refreshFromStorage();
    // Starts watching the folder, on the poller's thread when one is given; changes are picked up
    // on the main executor. False when the folder cannot be watched (the domains still work,
    // without outside change notices).
    bool watchStorage(std::shared_ptr<DescriptorPoller> poller = nullptr);

    struct DomainState;

private:
    std::filesystem::path folder_;
    MainExecutor& mainExecutor_;
    AtomicWriteOptions writeOptions_;
    Executor* writer_;
    PlistReadHelpers readers_;
    std::chrono::milliseconds writeDeadline_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<DomainState>, std::less<>> domains_;
    std::unique_ptr<FolderWatch> watch_;
};

} // namespace zelmar::platform::linux_host
