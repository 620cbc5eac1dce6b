#pragma once

// The application's FileTransferOperations: the exclusive rename of the file system facility, the
// crash-safe replacement over the recovery store, and the Finder reached through Apple events,
// moves through the process's one FinderMoveRequest.
// The two window operations come from the presenter that shows conflicts and issues.

#include "items/file_move_recovery_store.h"
#include "items/file_transfer_operations.h"
#include "items/finder_move_request.h"
#include "platform/apple_events.h"
#include "platform/file_system.h"

#include <memory>

namespace zelmar {

FileTransferOperations
standardFileTransferOperations(std::shared_ptr<platform::FileSystem> files, FileMoveRecoveryStore recoveryStore,
                               std::shared_ptr<FinderMoveRequest> finderMoveRequest,
                               std::shared_ptr<platform::AppleEvents> appleEvents,
                               std::function<Task<FileMoveConflictResolution>(FileMoveConflict)> resolveMoveConflict,
                               std::function<void(std::vector<FileTransferIssue>)> reportTransferIssues);

} // namespace zelmar
