#pragma once

// ReadsInPlace: while it lives, the reads this thread makes of the paths it names, each found on a
// disk by `FileSystem::pathsOnDisk` just before, are made on this thread instead of being handed to
// another one with a deadline: a disk answers or fails, it does not hang as a network or FUSE folder
// may. Any other path is read as before. A path a read given up on still waits at is answered as
// unanswered all the same, and on the main thread nothing is read in place.
//
// While it lives, a file read whole on this thread is read once: a later read of it with the same
// size limit answers what the first one did, so that the several readers of one work (a bundle's
// information property list, opened by each who asks about the bundle) share one read.
//
// One scope per thread at a time; a scope begun within another stands in for it until it ends.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zelmar::platform {

class ReadsInPlace {
public:
    explicit ReadsInPlace(std::vector<std::string> pathsOnDisk);
    ~ReadsInPlace();
    ReadsInPlace(const ReadsInPlace&) = delete;
    ReadsInPlace& operator=(const ReadsInPlace&) = delete;

    // Whether a read of `path` is made on this thread now.
    static bool covers(const std::string& path);
    // What a whole-file read of `path` up to `maxSize` answered within this thread's scope, if any.
    static std::optional<Expected<Bytes, Error>> keptRead(const std::string& path, std::size_t maxSize);
    // Keeps what such a read answered, where this thread has a scope.
    static void keep(const std::string& path, std::size_t maxSize, const Expected<Bytes, Error>& answer);

private:
    std::set<std::string> paths_;
    std::map<std::pair<std::string, std::size_t>, Expected<Bytes, Error>> kept_;
    ReadsInPlace* outer_;
};

} // namespace zelmar::platform
