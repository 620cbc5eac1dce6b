#pragma once

// transferItemsIntoFolder: carries out a drop onto a folder: some items moved, some copied.
// Copies are always the Finder's. Moves are made by the direct-move engine first with the Finder
// taking what it hands back, or by the Finder first with the direct move taking over the
// untouched items after a definite Finder failure (the folder is then remembered by the policy).
// Everything that goes wrong, other than the user's cancellation, becomes an issue; all issues are
// reported at once through the facade and the call fails with them in a FileTransferError.
//
// Runs on the main executor; inspections run on the background queue.

#include "foundation/async/task.h"
#include "foundation/url.h"
#include "items/file_operations/file_operations.h"
#include "items/file_operations/moves/direct_move.h"
#include "items/file_operations/moves/direct_move_directory_policy.h"
#include "items/file_operations/moves/file_transfer_issue.h"

#include <memory>
#include <vector>

namespace zelmar {

struct FolderTransferRequest {
    std::vector<Url> moveSources;
    std::vector<Url> copySources;
    Url destination;
    std::int64_t itemCount = 0;
    bool fallsBackToDirectMoves = true;
    bool attemptsDirectMovesFirst = false;
};

Task<Expected<void, FileTransferError>>
transferItemsIntoFolder(FolderTransferRequest request, std::shared_ptr<DirectMoveDirectoryPolicy> directMovePolicy,
                        FileOperations fileOperations, DirectMoveEnvironment environment);

// Asks the Finder to move or copy; logs every failure once (cancellations at info level).
Task<Expected<void, FinderTransferFailure>> requestFinderTransfer(std::vector<Url> sources, Url destination,
                                                                  ItemDropOperation operation,
                                                                  FileOperations fileOperations);

} // namespace zelmar
