#pragma once

// Moving items to the Trash and emptying it.
//
// - `recycleThroughWorkspace` asks the workspace first; the items it did not move are given to the
//   Finder ('core'/'delo', awaited through the shared FinderMoveRequest on the main executor).
//   Items the workspace moved are never given to the Finder again, and a user cancellation of the
//   workspace's request never reaches the Finder.
// - A request made from a cancelled task fails at once with a cancellation error and moves nothing.
// - The completion runs exactly once: at once for no items, on the workspace's thread when the
//   Finder is not needed, and on the main executor after the Finder's answer otherwise. The
//   Finder task runs to its end whether or not anyone still waits; should the Finder request
//   throw, the completion gets a failure and the exception is reported as a fault.
// - When every item reached the Trash, the request succeeded even if the workspace also reported
//   an error; that error is logged.
// - When both fail, the error is a TrashFailure's `toError()`: both descriptions, the Finder's
//   cause as the direct underlying error, and both causes in order.
// - `emptyTrashInFinder` sends 'fndr'/'empt' without a reply and answers once it was delivered.

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "items/file_operations/file_operations.h"
#include "items/file_operations/moves/finder_move_request.h"
#include "platform/system/apple_events.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zelmar {

inline constexpr std::string_view kTrashFailureDomain = "ZelmarVek.TrashFailure";
// The user-info entry of a TrashFailure's error with the URLs that stayed, one per line.
inline constexpr std::string_view kTrashFailureRemainingURLsKey = "ZelmarVekTrashRemainingURLs";

struct TrashFailure {
    std::vector<Url> remainingURLs;
    Error workspaceError;
    std::optional<FinderTransferFailure> finderError;

    std::string errorDescription() const;
    // The error keeps `remainingURLs`, so that whoever reports it can name only what stayed.
    Error toError() const;
    // The items a TrashFailure's error left where they were; none for any other error.
    static std::optional<std::vector<Url>> remainingURLsOf(const Error& error);
};

// The workspace's answer: each moved item's URL as requested, mapped to its URL in the Trash.
using WorkspaceRecycleCompletion =
    std::function<void(std::vector<std::pair<Url, Url>> moved, std::optional<Error> error)>;
using WorkspaceRecycle = std::function<void(std::vector<Url> urls, WorkspaceRecycleCompletion completion)>;
using FinderTrash = std::function<Task<Expected<void, FinderTransferFailure>>(std::vector<Url> urls)>;

void completeWorkspaceRecycle(const std::vector<std::pair<Url, Url>>& moved, std::optional<Error> error,
                              FileOperationCompletion completion, const std::vector<Url>& requested,
                              bool finderFallbackAllowed, Executor& main, FinderTrash trashInFinder);

void recycleThroughWorkspace(std::vector<Url> urls, FileOperationCompletion completion,
                             const WorkspaceRecycle& workspace, Executor& main, FinderTrash trashInFinder);

// 'core'/'delo' with the items as direct object, performed by `request`; no items sends nothing.
Task<Expected<void, FinderTransferFailure>> trashItemsInFinder(std::shared_ptr<FinderMoveRequest> request,
                                                               std::vector<Url> urls);

Expected<void, Error> emptyTrashInFinder(platform::AppleEvents& appleEvents);

} // namespace zelmar
