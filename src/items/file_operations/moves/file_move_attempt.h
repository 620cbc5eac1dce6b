#pragma once

// FileMoveAttempt: a direct move (a rename the application performs itself) that can prove,
// after a failure of unknown cause, that neither location changed; plus the small file-system
// checks that moves and replacements share.
//
// - `readEntry` is lstat's view of one directory entry (a final link is not followed); nothing
//   when no entry exists.
// - `perform` snapshots a regular file or link source and its destination, runs the move and, only
//   after a Cocoa "unknown" read or write failure without underlying errors, reads both again:
//   `verifiedUnchanged` is true only when both are exactly as before. Folders are never verified.
// - `validateReplacement` refuses replacing an item by itself or by a folder that encloses it,
//   before anything is touched.
// All calls block on the disk and hold no state; run them off the main thread.

#include "foundation/url.h"
#include "items/file_operations/file_operation_failure.h"
#include "platform/files/file_system.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zelmar {

struct DirectoryEntryIdentity {
    // Linux device numbers are 64-bit.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const DirectoryEntryIdentity&) const = default;
};

namespace FileMoveAttempt {

struct Entry {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint16_t mode = 0;
    std::int64_t size = 0;
    std::int64_t changeSeconds = 0;
    std::int64_t changeNanoseconds = 0;
    std::int64_t modificationSeconds = 0;
    std::int64_t modificationNanoseconds = 0;
    std::optional<std::string> linkDestination;
    std::int64_t birthSeconds = 0;
    std::int64_t birthNanoseconds = 0;

    bool operator==(const Entry&) const = default;
};

using Operation = std::function<Expected<void, Error>(const Url& source, const Url& destination)>;

Expected<std::optional<Entry>, Error> readEntry(const platform::FileSystem& files, const Url& url);

Expected<void, FileMoveAttemptFailure> perform(const platform::FileSystem& files, const Url& source,
                                               const Url& destination, const Operation& operation);

} // namespace FileMoveAttempt

std::optional<DirectoryEntryIdentity> directoryEntryIdentity(const platform::FileSystem& files, const Url& url,
                                                             bool followsSymbolicLinks);
bool isSameDirectoryEntry(const platform::FileSystem& files, const Url& a, const Url& b);
Expected<void, Error> validateReplacement(const platform::FileSystem& files, const Url& source, const Url& destination);
bool isAlreadyExistsError(const FileOperationFailure& failure);
void logDirectMoveFailure(const FileOperationFailure& failure, const Url& source, const Url& destination,
                          bool expected);

// The textual form of an error's user-info dictionary, as log lines print it.
std::string userInfoDescription(const Error& error);

} // namespace zelmar
