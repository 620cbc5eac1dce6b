#include "items/standard_file_transfer_operations.h"

#include "items/file_replacement.h"
#include "items/finder_transfer.h"

namespace zelmar {

FileTransferOperations
standardFileTransferOperations(std::shared_ptr<platform::FileSystem> files, FileMoveRecoveryStore recoveryStore,
                               std::shared_ptr<platform::AppleEvents> appleEvents,
                               std::function<Task<FileMoveConflictResolution>(FileMoveConflict)> resolveMoveConflict,
                               std::function<void(std::vector<FileTransferIssue>)> reportTransferIssues) {
    FileTransferOperations operations;
    operations.moveItem = [files](const Url& source, const Url& destination) {
        return files->renameExclusive(source.path(), destination.path());
    };
    operations.replaceItem = [files, recoveryStore](const Url& source, const Url& destination) {
        return CrashSafeReplacement(*files, recoveryStore).replaceItem(source, destination);
    };
    operations.resolveMoveConflict = std::move(resolveMoveConflict);
    operations.reportTransferIssues = std::move(reportTransferIssues);
    operations.transferItemsInFinder = makeFinderTransfer(std::move(appleEvents));
    return operations;
}

} // namespace zelmar
