#pragma once

// The Finder side of folder transfers.
//
// - `makeFinderTransfer` builds the facade's `transferItemsInFinder` over Apple events: a move is
//   'core'/'move' to "com.apple.finder" with the sources as the direct parameter and the folder
//   under 'insh', awaited until the Finder's reply confirms it; a copy is 'core'/'clon', sent
//   without waiting. Move failures are FinderMoveFailure values whose `outcomeIsUnknown` says
//   whether the Finder may still have moved the items (no reply in time, the Finder quit, a lost
//   connection); copy failures are the sending error.
// - FinderMoveInspection records, before the Finder is asked, what each source and its future
//   place look like; after a definite Finder failure its Retry names the sources that are still
//   untouched (safe to move directly) and turns every other item into an `uncertain` issue.
// Inspections block on the disk; build them on the background queue.

#include "foundation/async/task.h"
#include "foundation/url.h"
#include "items/file_move_attempt.h"
#include "items/file_transfer_issue.h"
#include "items/file_transfer_operations.h"
#include "platform/apple_events.h"
#include "platform/file_system.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

std::function<Task<Expected<void, FinderTransferFailure>>(std::vector<Url>, Url, bool)>
makeFinderTransfer(std::shared_ptr<platform::AppleEvents> appleEvents);

struct FinderMoveInspection {
    struct Item {
        Url source;
        Url destination;
        std::optional<FileMoveAttempt::Entry> sourceEntry;
        std::optional<FileMoveAttempt::Entry> destinationEntry;
        std::optional<Error> inspectionFailure;
    };
    struct Retry {
        std::vector<Url> sources;
        std::vector<FileTransferIssue> issues;
    };

    std::vector<Item> items;

    static FinderMoveInspection make(const platform::FileSystem& files, const std::vector<Url>& sources,
                                     const Url& folder);
    Retry retry(const platform::FileSystem& files) const;
};

} // namespace zelmar
