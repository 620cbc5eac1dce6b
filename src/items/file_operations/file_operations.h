#pragma once

// FileOperations: the one record of file-system and workspace operations that item actions, the
// item store, folder-contents sessions and file moves call. The composition root builds the
// standard record once (`standardFileOperations`) and hands out copies; tests replace any
// operation on its own. The record owns its operations, has no other state, and copies are
// interchangeable.
//
// Threads: the synchronous operations run on the caller's thread; `moveItem`, `replaceItem` and
// `resolveAliasFileForOpening` may be called from any thread, and the completions of `openItems`
// and `recycleItems` may run on any thread. The asynchronous operations finish on the caller's
// executor; those that need main-thread objects go there for their work.
//
// Failures: an operation that may fail reports the error of the call or component behind it,
// unchanged; `open` answers the workspace's error. `revealInFinder`, `setPasteboardString` and
// `prepareApplicationForFolderAliasTargetAccessRequest` report nothing; `applicationAcceptsFile`,
// `fileExists`, `volumeIdentifier` and `volumeRemountURL` read failures as false or nothing.
//
// - `moveItem` never replaces anything at the destination (EEXIST when the name is taken);
// - `replaceItem` is the crash-safe replacement through the recovery store;
// - `resolveMoveConflict` answers the user's resolution and never fails;
// - `transferItemsInFinder` with no items succeeds without asking the Finder; a move answers once
//   the Finder confirmed it, a copy once the request was delivered;
// - `openInFinder` sends its request even with no items, then brings the Finder forward;
// - `selectFolderAliasTargetForAccess` answers its argument unless replaced.

#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "items/file_operations/alias_file_resolution.h"
#include "items/file_operations/file_operation_failure.h"
#include "items/file_operations/moves/file_move_conflict.h"
#include "items/file_operations/moves/file_transfer_issue.h"
#include "items/file_operations/moves/finder_move_failure.h"
#include "items/item_drop_operation.h"
#include "model/items/palette_item.h"
#include "platform/apps/running_applications.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

using FileOperationCompletion = std::function<void(Expected<void, Error>)>;

struct FileOperations {
    std::function<Task<Expected<void, Error>>(Url url)> open;
    std::function<bool()> canOpenTrash;
    std::function<bool()> openTrash;
    std::function<Expected<void, Error>()> emptyTrash;
    std::function<void(std::vector<Url> urls)> revealInFinder;
    std::function<Task<Expected<platform::RunningApplicationRef, Error>>(Url applicationURL)>
        launchOrActivateApplication;
    std::function<bool(const Url& applicationURL, const Url& fileURL)> applicationAcceptsFile;
    std::function<void(std::vector<Url> urls, Url applicationURL, FileOperationCompletion completion)> openItems;
    std::function<Expected<void, Error>(const Url& source, const Url& destination)> moveItem;
    std::function<Expected<void, FileOperationFailure>(const Url& source, const Url& destination)> replaceItem;
    std::function<Task<FileMoveConflictResolution>(FileMoveConflict conflict)> resolveMoveConflict;
    std::function<void(std::vector<FileTransferIssue> issues)> reportTransferIssues;
    std::function<Expected<void, Error>(const Url& source, const Url& destination)> copyItem;
    std::function<Task<Expected<void, FinderTransferFailure>>(std::vector<Url> items, Url folder,
                                                              ItemDropOperation operation)>
        transferItemsInFinder;
    std::function<void(std::vector<Url> urls, FileOperationCompletion completion)> recycleItems;
    std::function<bool(const Url& url)> fileExists;
    std::function<std::optional<std::string>(const Url& url)> volumeIdentifier;
    std::function<std::optional<Url>(const Url& url)> volumeRemountURL;
    std::function<void(const std::string& text)> setPasteboardString;
    std::function<void()> prepareApplicationForFolderAliasTargetAccessRequest;
    std::function<std::optional<Url>(const Url& target)> selectFolderAliasTargetForAccess;
    std::function<AliasFileResolution(const Url& url)> resolveAliasFileWithoutMounting;
    std::function<Expected<AliasFileResolution, Error>(const Url& url, bool interactive)> resolveAliasFileForOpening;
    std::function<Task<Expected<void, Error>>(std::vector<Url> urls)> openInFinder;
    std::function<Task<Expected<void, Error>>(Url remountURL)> mountVolume;
    std::function<Task<Expected<void, Error>>(PaletteItem item)> mountVolumeItem;
    std::function<Task<Expected<Url, Error>>(PaletteItem item)> mountVolumeItemForAccess;
    std::function<Task<Expected<void, Error>>(Url volumeURL)> ejectVolume;
};

} // namespace zelmar
