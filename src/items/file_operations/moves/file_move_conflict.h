#pragma once

// A taken destination met by a direct move: the conflict shown to the user with its sentence,
// the four answers and the resolution that comes back; and the keep-both move, which puts the
// item beside the existing one under the first free numbered name ("Report 2.pdf") that fits the
// volume's limit on name length.
//
// Name lengths are counted in the bytes the file system stores; Linux stores names as given.
// `makeFileMoveConflict`, `fileNameLengthLimit` and `moveKeepingBoth` block on the disk.

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "items/file_operations/moves/file_move_attempt.h"
#include "platform/files/file_system.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zelmar {

using FileDate = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

struct FileMoveConflict {
    Url source;
    Url destination;
    std::int64_t itemCount = 0;
    std::optional<FileDate> sourceModificationDate;
    std::optional<FileDate> destinationModificationDate;

    std::string message() const;
    bool operator==(const FileMoveConflict&) const = default;
};

enum class FileMoveConflictChoice { keepBoth, skip, stop, replace };

struct FileMoveConflictResolution {
    FileMoveConflictChoice choice = FileMoveConflictChoice::skip;
    bool applyToAll = false;

    bool operator==(const FileMoveConflictResolution&) const = default;
};

std::optional<FileDate> readModificationDate(const platform::FileSystem& files, const Url& url);
FileMoveConflict makeFileMoveConflict(const platform::FileSystem& files, const Url& source, const Url& destination,
                                      std::int64_t itemCount);

Expected<std::string, Error> keepBothName(const std::string& name, std::int64_t number, std::size_t limit);
std::size_t fileNameLengthLimit(const platform::FileSystem& files, const Url& folder);

// Called for each candidate that turned out to be taken: (failure, source, candidate, expected).
using TakenNameReport = std::function<void(const FileOperationFailure&, const Url&, const Url&, bool)>;

Expected<void, FileOperationFailure> moveKeepingBoth(const platform::FileSystem& files, const Url& source,
                                                     const Url& destination,
                                                     const FileMoveAttempt::Operation& operation,
                                                     const TakenNameReport& report);

} // namespace zelmar
