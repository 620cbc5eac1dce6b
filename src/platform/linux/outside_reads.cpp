/*
 * Remembers, for the whole process, which paths have an outside call that was given up and is
 * still running. A call gets its record from `beginOutsideRead`; after that the caller that stops
 * waiting and the call that finally returns may report in either order, on different threads. One
 * mutex in `HungPaths` settles which came first, and the count per path goes up and down
 * accordingly.
 */
#include "platform/linux/outside_reads.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/logging/loggers.h"
#include "platform/files/file_system.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>

namespace zelmar::platform::linux_host {
namespace detail {

// Shared by the waiting caller and the running call. Both flags are read and written only under
// the mutex of `HungPaths`; `path` is set before the record is shared.
struct OutsideRead {
    std::string path;
    bool returned = false;
    bool givenUp = false;
};

namespace {

// The paths whose reads were given up and have not returned yet, each with its count of them.
class HungPaths {
public:
    static HungPaths& shared() {
        // Never destroyed: a read that hangs may return while static objects are destroyed.
        static auto* paths = new HungPaths;
        return *paths;
    }

    bool covers(const std::string& path) const {
        const std::lock_guard lock(mutex_);
        for (const auto& [hung, reads] : paths_) {
            // A prefix counts only at a component boundary: a hung "/mnt/a" covers "/mnt/a" and
            // "/mnt/a/b" but not "/mnt/ab". The root needs its own test because it already ends in
            // the slash looked for.
            if (path.starts_with(hung) && (path.size() == hung.size() || path[hung.size()] == '/' || hung == "/")) {
                return true;
            }
        }
        return false;
    }

    // False when the read returned meanwhile; true when its path was not hung before.
    bool giveUp(OutsideRead& read, bool& firstOfPath) {
        const std::lock_guard lock(mutex_);
        // The read can return just as its deadline passes. Counting it then would leave the path
        // hung for good, since its one decrement has already been passed by.
        if (read.returned) {
            return false;
        }
        read.givenUp = true;
        // The increment yields the old count, so a second read given up on the same path raises it
        // from 1 to 2 and is not logged again.
        firstOfPath = paths_[read.path]++ == 0;
        return true;
    }

    void returned(OutsideRead& read) {
        const std::lock_guard lock(mutex_);
        read.returned = true;
        if (read.givenUp) {
            // The entry goes only with its last read, because `covers` takes the mere presence of
            // a path as hung.
            if (const auto found = paths_.find(read.path); found != paths_.end() && --found->second == 0) {
                paths_.erase(found);
            }
        }
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, int> paths_;
};

} // namespace

bool isHungAt(const std::string& path) {
    return HungPaths::shared().covers(path);
}

std::shared_ptr<OutsideRead> beginOutsideRead(const std::string& path) {
    auto read = std::make_shared<OutsideRead>();
    read->path = path;
    return read;
}

void outsideReadReturned(OutsideRead& read) {
    HungPaths::shared().returned(read);
}

void giveUpOutsideRead(OutsideRead& read, std::chrono::milliseconds waited) {
    bool firstOfPath = false;
    if (HungPaths::shared().giveUp(read, firstOfPath) && firstOfPath) {
        Loggers::storage.error("A read of %{private}s did not answer within %{public}s ms; it is given up, and the "
                               "path is not read again until it answers",
                               read.path, std::to_string(waited.count()));
    }
}

std::chrono::milliseconds readWait(std::chrono::milliseconds deadline) {
    // On the main thread a deadline of 5000 ms becomes 1000, while one of 300 stays 300.
    return onMainThread() ? std::min(deadline, kMainThreadReadWait) : deadline;
}

} // namespace detail

Error unansweredRead(std::chrono::milliseconds deadline) {
    return unansweredReadError(detail::readWait(deadline));
}

Error unansweredWrite(std::chrono::milliseconds deadline) {
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(detail::readWait(deadline));
    return Error::posix(ETIMEDOUT, "The file could not be written: it did not answer within " +
                                       std::to_string(waited.count()) + " seconds.");
}

AtomicWriteOptions givenUpReplacesNothing(AtomicWriteOptions options) {
    // Replaces any `stillWanted` already set in `options`. The check runs when the write asks, not
    // here.
    options.stillWanted = [] { return !outsideCallGivenUp(); };
    return options;
}

} // namespace zelmar::platform::linux_host
