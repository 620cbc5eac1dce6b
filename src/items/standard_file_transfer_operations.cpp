/*
 * Assembles the set of file operations by binding each slot to a file system call, the
 * recovery-backed replacement, the Finder or a callback from the caller. Nothing is moved here;
 * work starts when a slot is called.
 */
#include "items/standard_file_transfer_operations.h"

#include "items/file_replacement.h"
#include "items/finder_transfer.h"

namespace zelmar {

FileTransferOperations
standardFileTransferOperations(std::shared_ptr<platform::FileSystem> files, FileMoveRecoveryStore recoveryStore,
                               std::shared_ptr<FinderMoveRequest> finderMoveRequest,
                               std::shared_ptr<platform::AppleEvents> appleEvents,
                               std::function<Task<FileMoveConflictResolution>(FileMoveConflict)> resolveMoveConflict,
                               std::function<void(std::vector<FileTransferIssue>)> reportTransferIssues) {
    FileTransferOperations operations;
    // The closure holds its own shared pointer, so the file system lives as long as the operations
    // do.
    operations.moveItem = [files](const Url& source, const Url& destination) {
        return renameItemExclusively(*files, source, destination);
    };
    // Replacement gets two renames, a plain one and an exclusive one, both over the same file
    // system. The recovery store is captured by value, so the closure does not depend on this
    // function's parameter.
    operations.replaceItem = [files, recoveryStore](const Url& source, const Url& destination) {
        const FileMoveOperation move = [files](const Url& from, const Url& to) { return renameItem(*files, from, to); };
        const FileMoveOperation moveExclusively = [files](const Url& from, const Url& to) {
            return renameItemExclusively(*files, from, to);
        };
        return replaceWithRecovery(*files, source, destination, recoveryStore, move, moveExclusively);
    };
    operations.resolveMoveConflict = std::move(resolveMoveConflict);
    operations.reportTransferIssues = std::move(reportTransferIssues);
    operations.transferItemsInFinder = makeFinderTransfer(std::move(finderMoveRequest), std::move(appleEvents));
    return operations;
}

} // namespace zelmar
