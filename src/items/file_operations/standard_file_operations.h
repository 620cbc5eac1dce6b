#pragma once

// standardFileOperations: the application's FileOperations record over the platform facilities.
//
// - `open` asks the workspace and logs a refusal; `fileExists`, `volumeIdentifier` and
//   `volumeRemountURL` read the file system and the volumes and answer nothing on failure.
// - Moves use the file system's exclusive rename; replacements go through the recovery store;
//   copies never write into or over an existing item and leave nothing behind when they fail.
// - Finder transfers go through the process's one FinderMoveRequest (moves, with the Finder's
//   answer awaited) or are sent without a reply (copies); `openInFinder`, mounting a volume item
//   and ejecting send Finder requests without a reply. After `openInFinder` the first running
//   Finder is handed to `activateApplication`.
// - Conflicts and issues go to the operations of the conflict presenter, network shares to the
//   network volume mounter and volume items to the volume access mounter, all given here.
//   Conflicts, mounts and ejects are asked on `main`, where those objects live, and answer on the
//   caller's executor.
// - The Trash: `recycleItems` asks the Trash facility's recycler and gives what it left to the
//   Finder (a request from a cancelled task moves nothing);
//   `emptyTrash` is sent to the Finder without a reply; `canOpenTrash` and `openTrash` use the
//   Trash location read once per record.
// - The workspace reveals items, opens files with an application (activating it; the completion
//   runs where the workspace answers) and tells whether an application accepts a file (an error is
//   logged and read as false). The path copy clears the general pasteboard and puts the text there.
// - Launching activates the running instance of the bundle with all its windows, else opens it
//   through the workspace (ApplicationActivation); aliases are the host's symbolic links
//   (symbolicLinkAliasFiles).
// - Operations for which the platform offers no facility answer what a refusal would: false,
//   nothing, or the error "feature unsupported" (Cocoa 3328) for those that may fail.

#include "foundation/async/executors/executor.h"
#include "items/file_operations/application_activation.h"
#include "items/file_operations/file_operations.h"
#include "items/file_operations/moves/finder_move_request.h"
#include "items/file_operations/recovery/file_move_recovery_store.h"
#include "items/file_operations/trash_location.h"
#include "items/file_operations/trash_operations.h"
#include "platform/apps/running_applications.h"
#include "platform/apps/workspace.h"
#include "platform/files/file_system.h"
#include "platform/files/trash.h"
#include "platform/files/volumes.h"
#include "platform/host.h"
#include "platform/system/apple_events.h"
#include "platform/system/pasteboard.h"
#include "platform/ui/alerts.h"

#include <memory>
#include <optional>

namespace zelmar {

struct FileOperationsSources {
    // The main executor; it outlives the record.
    Executor* main = nullptr;
    std::shared_ptr<platform::FileSystem> files;
    std::shared_ptr<platform::Workspace> workspace;
    std::shared_ptr<platform::Volumes> volumes;
    std::shared_ptr<platform::AppleEvents> appleEvents;
    std::shared_ptr<platform::RunningApplications> runningApplications;
    std::shared_ptr<FinderMoveRequest> finderMoveRequest;
    std::function<Task<FileMoveConflictResolution>(FileMoveConflict)> resolveMoveConflict;
    std::function<void(std::vector<FileTransferIssue>)> reportTransferIssues;
    std::function<Task<Expected<void, Error>>(Url)> mountNetworkVolume;
    std::function<Task<Expected<Url, Error>>(PaletteItem)> mountVolumeItemForAccess;
    // The general pasteboard; null: copying does nothing.
    std::shared_ptr<platform::Pasteboard> pasteboard;
    // The Trash folder and the workspace's recycling; null: see `trashAccess` and
    // `recycleInWorkspace`.
    std::shared_ptr<platform::Trash> trash;
    // Brings a running application forward; empty: `runningApplications` activates it.
    std::function<void(const platform::RunningApplicationRef&)> activateApplication;
    // Brings a running application forward with all its windows; false when it refuses. Empty:
    // `runningApplications` activates it.
    std::function<bool(const platform::RunningApplicationRef&)> activateApplicationWithAllWindows;
    // Opens an application bundle, activating it; empty: the workspace opens it.
    ApplicationOpening openApplication;
    // The Trash folder and its opener, asked once on first use; empty: the Trash facility's folder,
    // else the account database's home of the real user, opened by the workspace.
    std::function<SystemTrashAccess()> trashAccess;
    // The workspace's move to the Trash; empty: the Trash facility's recycling, else the workspace
    // moves nothing and the Finder is asked.
    WorkspaceRecycle recycleInWorkspace;
    // Asks before the Trash is emptied, since nothing else does here; null: emptying asks nobody.
    std::shared_ptr<platform::Alerts> alerts;

    // Takes the main executor and every platform facility above from the host.
    void useHostFacilities(const platform::Host& host);
};

// Without a recovery store `replaceItem` refuses with recoveryRegistryUnavailable and moves nothing.
FileOperations standardFileOperations(FileOperationsSources sources,
                                      std::optional<FileMoveRecoveryStore> recoveryStore);

} // namespace zelmar
