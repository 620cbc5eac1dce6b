#pragma once

// FileTransferOperations: the replaceable operations that moves, replacements and Finder transfers
// call, built once by the composition root beside the item actions' FileOperations and handed to
// every component that moves files; tests put scripted ones in their place.
//
// - `moveItem`: the exclusive rename; EEXIST when the destination is taken, EXDEV across devices,
//   never a copy. Blocking.
// - `replaceItem`: the crash-safe replacement. Blocking and possibly long.
// - `resolveMoveConflict`: shows the conflict window on the main executor and answers the user's
//   resolution; it does not fail.
// - `reportTransferIssues`: shows issues to the user; it cannot fail.
// - `transferItemsInFinder`: asks the Finder to move (flag true) or copy (flag false) items into a
//   folder; a move answers when the Finder confirmed it, a copy when the request was sent.
//
// `performOnQueue` runs blocking work on a background executor and resumes the caller on its own
// executor.

#include "foundation/async/executor.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "items/file_move_conflict.h"
#include "items/file_operation_failure.h"
#include "items/file_transfer_issue.h"
#include "items/finder_move_failure.h"

#include <functional>
#include <variant>
#include <vector>

namespace zelmar {

struct FileTransferOperations {
    std::function<Expected<void, Error>(const Url& source, const Url& destination)> moveItem;
    std::function<Expected<void, FileOperationFailure>(const Url& source, const Url& destination)> replaceItem;
    std::function<Task<FileMoveConflictResolution>(FileMoveConflict conflict)> resolveMoveConflict;
    std::function<void(std::vector<FileTransferIssue> issues)> reportTransferIssues;
    std::function<Task<Expected<void, FinderTransferFailure>>(std::vector<Url> sources, Url folder, bool move)>
        transferItemsInFinder;
};

template <typename T> Task<T> performOnQueue(Executor* queue, std::function<T()> work) {
    co_await resumeOn(*queue);
    co_return work();
}

} // namespace zelmar
