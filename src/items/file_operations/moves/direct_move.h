#pragma once

// The direct-move engine: moves items into a folder one after another with the exclusive rename,
// asks the user about each taken name (keep both, skip, stop, replace), and sorts every failure
// either into the items provably left untouched (another mover may take them) or into an issue
// the user must review. It never deletes or overwrites anything itself: a replacement always goes
// through the crash-safe `replaceItem`, and a move across devices is handed back, never copied.
//
// The run lives on the main executor; its blocking steps run one at a time on `background`.
// Failures of single items are recorded in the result, never thrown.

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/url.h"
#include "items/file_operations/file_operations.h"
#include "items/file_operations/moves/file_transfer_issue.h"
#include "platform/files/file_system.h"

#include <cstdint>
#include <vector>

namespace zelmar {

struct DirectMoveResult {
    std::vector<Url> itemsToRetry;
    std::vector<FileTransferIssue> issues;
    bool stopped = false;

    bool operator==(const DirectMoveResult&) const = default;
};

// What a run needs beside the facade; both outlive every run.
struct DirectMoveEnvironment {
    platform::FileSystem* files = nullptr;
    Executor* background = nullptr;
};

Task<DirectMoveResult> moveItemsDirectly(std::vector<Url> items, Url folder, std::int64_t itemCount,
                                         FileOperations operations, DirectMoveEnvironment environment);

void recordDirectMoveFailure(const FileOperationFailure& failure, const Url& source, const Url& destination,
                             DirectMoveResult& result);

} // namespace zelmar
