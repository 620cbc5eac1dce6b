/*
 * Lists a folder on a worker executor and turns its visible names into entries. The returned
 * loader starts a coroutine for each call, which checks for cancellation and then hands the
 * blocking listing to the worker. A failed listing ends the read with its error, while a failure
 * on one name costs only that entry.
 */
#include "items/folder_contents/folder_contents_reader.h"

#include <sys/stat.h>

#include "foundation/async/cancellation.h"
#include "foundation/async/perform_on_queue.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

namespace zelmar {

namespace {

using Entries = std::vector<FolderContentsEntry>;

// The nanoseconds are cut to the clock's own tick: on a clock that counts microseconds, 1,999 ns
// adds 1 µs.
std::chrono::system_clock::time_point timePoint(const platform::FileTime& time) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(time.seconds)) +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(time.nanoseconds));
}

Expected<Entries, Error> readFolder(const platform::FileSystem& fileSystem, const Url& folder) {
    const std::string path = folder.path();
    Expected<std::vector<std::string>, Error> names = fileSystem.listDirectory(path);
    if (!names) {
        return unexpected(names.error());
    }
    Entries entries;
    for (const std::string& name : *names) {
        // The empty test must come first, since front() on an empty string is undefined.
        if (name.empty() || name.front() == '.') {
            continue;
        }
        const Url url = folder.appendingPathComponent(name);
        // The status is that of a link's target, so a link to a folder becomes a directory entry
        // and a link whose target is gone is skipped.
        const Expected<platform::FileStatus, Error> status = fileSystem.stat(url.path(), platform::StatLinks::follow);
        if (!status) {
            Loggers::items.error("Could not read folder entry metadata for %{public}s: %{public}@", url.path(),
                                 status.error());
            continue;
        }
        FolderContentsEntry entry{url, displayedName(name)};
        entry.isDirectory = S_ISDIR(status->mode);
        if (!entry.isDirectory) {
            entry.size = status->size;
        }
        entry.dateModified = timePoint(status->modification);
        // A default birth time means that none is known, and dateCreated is then left alone.
        if (status->birth != platform::FileTime{}) {
            entry.dateCreated = timePoint(status->birth);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Cancellation is looked at once, before the work is queued; readFolder() itself runs to its end.
Task<Expected<Entries, Error>> readOnQueue(const platform::FileSystem* fileSystem, Executor* worker, Url folder) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    std::function<Expected<Entries, Error>()> work = [fileSystem, folder] { return readFolder(*fileSystem, folder); };
    co_return co_await performOnQueue(worker, std::move(work));
}

} // namespace

FolderContentsLoader folderContentsReader(const platform::FileSystem& fileSystem, Executor& worker) {
    return [fileSystem = &fileSystem, worker = &worker](Url folder) {
        return readOnQueue(fileSystem, worker, std::move(folder));
    };
}

} // namespace zelmar
