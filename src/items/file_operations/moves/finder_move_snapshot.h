#pragma once

// FinderMoveInspection: what each item of a Finder move looked like before the Finder was asked,
// so that after a definite Finder failure the items can be told apart: untouched ones may be moved
// again by the application itself, ones the Finder moved need nothing, and every other one becomes
// an `uncertain` issue for the user.
//
// - `make` snapshots each source and its future place in the folder (lstat, a final link not
//   followed) and leaves out a source that already is where the move would put it. It never
//   fails: a snapshot that cannot be taken is kept as the item's `inspectionFailure`.
// - `retry` reads every item again and never fails; its lists keep the order of the items.
// Both block on the disk; run them on the background queue.

#include "foundation/url.h"
#include "items/file_operations/moves/file_move_attempt.h"
#include "items/file_operations/moves/file_transfer_issue.h"
#include "platform/files/file_system.h"

#include <optional>
#include <string>
#include <vector>

namespace zelmar {

struct FinderMoveInspection {
    struct Item {
        Url source;
        Url destination;
        std::optional<FileMoveAttempt::Entry> sourceEntry;
        std::optional<FileMoveAttempt::Entry> destinationEntry;
        std::optional<std::string> inspectionFailure;
    };
    struct Retry {
        std::vector<Url> sources;
        std::vector<FileTransferIssue> issues;
    };

    std::vector<Item> items;

    static FinderMoveInspection make(const platform::FileSystem& files, const std::vector<Url>& sources,
                                     const Url& folder);
    std::vector<Url> sources() const;
    Retry retry(const platform::FileSystem& files) const;
};

} // namespace zelmar
