/*
 * Carries out drops onto palette items: files go into a folder, to the Trash or to an application
 * that opens them. Each action first answers whether it accepts the drop, then initiateDrop checks
 * its preconditions, takes access leases and starts the work, whose result arrives through the
 * completion. The leases must outlive initiateDrop because the work ends after it returns, so they
 * travel with the coroutine or callback that finishes the drop. Folder and Trash drops finish on
 * the main executor, while an open completes wherever the open request answers. Trash and open
 * failures are also shown as transfer issues, before or apart from the completion.
 */
#include "items/interaction/item_drop_actions.h"

#include <algorithm>

#include "foundation/async/continuation.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"
#include "items/file_operations/moves/finder_move_failure.h"
#include "items/file_operations/moves/folder_transfer.h"
#include "items/file_operations/trash_operations.h"

namespace zelmar {

namespace {

using Leases = std::vector<std::shared_ptr<SecurityScopedResourceAccessLease>>;

Error failure(ItemActionError error) {
    return toError(error);
}

// A true result also guarantees that the payload may be dereferenced; the availability checks rely
// on this.
bool hasDroppedFiles(const ItemActionContext& context) {
    return context.payload && !context.payload->urls.empty();
}

bool isTrashCell(const PalettePresentationItem& cell) {
    return std::holds_alternative<PalettePresentationItem::Trash>(cell.content.value());
}

// A folder to drop into, and for a folder alias a way to reach its target.
bool takesDropsInto(const ResolvedItem* item, bool canAccessPathsWithoutBookmarks) {
    if (item == nullptr || !item->folderContentsURL()) {
        return false;
    }
    // An item that is no alias passes on the first term. An alias with a target but no bookmark
    // passes only if paths may be accessed without bookmarks.
    return !item->folderAliasTarget || item->folderAliasTargetBookmarkURL || canAccessPathsWithoutBookmarks;
}

// Gives one lease per URL in the same order, so a URL listed twice gets two leases.
Leases leasesFor(const SecurityScopedResourceAccess& access, const std::vector<Url>& urls) {
    Leases leases;
    leases.reserve(urls.size());
    for (const Url& url : urls) {
        leases.push_back(SecurityScopedResourceAccessLease::make(access, url));
    }
    return leases;
}

// Turns the transfer's typed error into the general Error that a completion carries. The code is
// always 1, so only the description tells one failure from another.
Error transferError(const FileTransferError& error) {
    Error converted;
    converted.domain = "ZelmarVek.FileTransferError";
    converted.code = 1;
    converted.description = error.localizedDescription();
    return converted;
}

// What initiateDrop hands to the transfer. Each dropped URL is in exactly one of moves and copies,
// and itemCount is the sum of both.
struct FolderTransferPlan {
    std::vector<Url> moves;
    std::vector<Url> copies;
    Url destination;
    std::int64_t itemCount = 0;
};

// The transfer, holding access to the destination and every source until it has ended.
Task<void> transferIntoFolder(FolderTransferPlan plan, Leases leases, std::optional<bool> attemptsDirectMoves,
                              ItemActionContext context, ItemDropCompletion completion) {
    // Stays false when nothing is to be moved, and then the policy is not asked. Otherwise an
    // explicit setting wins over the policy, and with neither of them moves are not attempted
    // directly.
    bool directMoves = false;
    if (!plan.moves.empty()) {
        if (attemptsDirectMoves) {
            directMoves = *attemptsDirectMoves;
        } else if (context.moveDirectoryPolicy) {
            directMoves =
                co_await DirectMoveDirectoryPolicy::allowsDirectMove(context.moveDirectoryPolicy, plan.destination);
        }
    }
    FolderTransferRequest request{
        std::move(plan.moves), std::move(plan.copies), plan.destination, plan.itemCount, true, directMoves};
    Expected<void, FileTransferError> transferred = co_await transferItemsIntoFolder(
        std::move(request), context.moveDirectoryPolicy, context.fileOperations, context.directMoves);
    // This coroutine gives up its leases before the completion runs, so a completion must not
    // count on them for access to the files.
    leases.clear();
    completion(transferred ? Expected<void, Error>()
                           : Expected<void, Error>(unexpected(transferError(transferred.error()))));
}

// One issue window for a drop that failed after it was accepted: the items it left, then why.
// The user's cancellation is no issue.
void reportDropFailure(const ItemActionContext& context, FileTransferIssue::Kind kind, std::string message,
                       const std::vector<Url>& urls, const Error& error) {
    // The empty check also protects urls.front() below. A Trash failure whose list of remaining
    // items is empty therefore opens no window.
    if (isUserCancellation(error) || urls.empty() || !context.fileOperations.reportTransferIssues) {
        return;
    }
    // One path per line, a blank line, then the reason: for /a and /b with the description X the
    // text is /a, /b, an empty line and X.
    std::string details;
    for (const Url& url : urls) {
        details += url.path() + "\n";
    }
    details += "\n" + error.localizedDescription();
    context.fileOperations.reportTransferIssues(
        {FileTransferIssue{Uuid::random(), kind, urls.front(), std::nullopt, std::nullopt, false, std::move(message),
                           std::move(details)}});
}

void reportTrashFailure(const ItemActionContext& context, const std::vector<Url>& urls, const Error& error) {
    reportDropFailure(context, FileTransferIssue::Kind::trash, "The request to move these items to the Trash failed.",
                      urls, error);
}

Task<void> finishTrashDrop(ItemActionContext context, std::optional<Uuid> drop, Leases leases,
                           Expected<void, Error> result, ItemDropCompletion completion) {
    // An id exists only if beginDrop was called, so finishDrop is never told of a drop that was
    // not begun. A missing error means success.
    if (drop && context.trashState && context.trashState->finishDrop) {
        context.trashState->finishDrop(*drop, result ? std::nullopt : std::optional<Error>(result.error()));
    }
    if (!result) {
        // The items that did reach the Trash are not the user's concern any more.
        const std::optional<std::vector<Url>> remaining = TrashFailure::remainingURLsOf(result.error());
        // Without a list of remaining items in the error, the whole payload counts as left. The
        // payload is present because initiateDrop checked it before starting.
        reportTrashFailure(context, remaining ? *remaining : context.payload->urls, result.error());
    }
    // The callback given to recycleItems still holds shares of these leases, so dropping the local
    // ones would not release them; they are ended explicitly.
    for (const std::shared_ptr<SecurityScopedResourceAccessLease>& lease : leases) {
        lease->end();
    }
    // Must come last, since it moves from the result that the steps above read.
    completion(std::move(result));
    // Nothing is awaited here; this statement is what makes the function a coroutine that can be
    // spawned.
    co_return;
}

} // namespace

// Bridges the callback form to a task: the awaiting caller resumes only when the completion is
// called, so a path through initiateDrop that forgot it would leave the caller waiting. The
// context is moved out, so start may run only once.
Task<Expected<void, Error>> ItemDropAction::perform(ItemActionContext context) const {
    auto start = [this, &context](Continuation<Expected<void, Error>> continuation) {
        initiateDrop(std::move(context),
                     [continuation](Expected<void, Error> result) { continuation.resume(std::move(result)); });
    };
    co_return co_await withCheckedContinuation<Expected<void, Error>>(start);
}

// Without a drop context the access rule cannot be judged, so it is waived here. An alias without
// a bookmark can pass this check and still be refused by isAvailableIn.
bool MoveOrCopyIntoFolderAction::isAvailable(const PalettePresentationItem& cell) const {
    return takesDropsInto(cell.resolvedItem(), true);
}

bool MoveOrCopyIntoFolderAction::isAvailableIn(const ItemActionContext& context) const {
    if (!hasDroppedFiles(context) ||
        !takesDropsInto(context.target.resolvedItem(), context.bookmarks.canAccessPathsWithoutBookmarks)) {
        return false;
    }
    // A folder cannot go into itself or into a folder inside it.
    const Expected<std::optional<bool>, Error> outside = withDropDestination(context, [&](const Url& destination) {
        const std::string inside = destination.standardized().path();
        const bool any = std::any_of(context.payload->urls.begin(), context.payload->urls.end(), [&](const Url& url) {
            std::string dropped = url.standardized().path();
            // Trailing slashes are removed so that the comparison below can add exactly one.
            while (dropped.size() > 1 && dropped.back() == '/') {
                dropped.pop_back();
            }
            // The added slash keeps siblings apart: dropping /a/b is refused for the destinations
            // /a/b and /a/b/c, but not for /a/bc.
            return inside == dropped || inside.starts_with(dropped + "/");
        });
        return Expected<bool, Error>(!any);
    });
    // Only a proven containment refuses the drop. If the destination gives an error or no answer,
    // the action stays available and initiateDrop reports the failure through the completion.
    return !outside || !*outside || **outside;
}

ItemDropOperation MoveOrCopyIntoFolderAction::defaultOperation(const ItemActionContext& context) const {
    if (!hasDroppedFiles(context)) {
        return ItemDropOperation::copy;
    }
    ItemDropOperation operation = ItemDropOperation::copy;
    const Expected<std::optional<bool>, Error> computed = withDropDestination(context, [&](const Url& destination) {
        operation =
            dropOperation(context.payload->urls, context.payload->forceCopy, destination, context.fileOperations);
        // The value only signals that the body ran; the operation itself leaves through the
        // captured variable.
        return Expected<bool, Error>(true);
    });
    return computed && *computed ? operation : ItemDropOperation::copy;
}

void MoveOrCopyIntoFolderAction::initiateDrop(ItemActionContext context, ItemDropCompletion completion) const {
    if (Expected<ResolvedItem, Error> item = targetItem(context); !item) {
        completion(unexpected(std::move(item).error()));
        return;
    }
    if (!context.payload) {
        completion(unexpected(failure(ItemActionError::missingPayload)));
        return;
    }
    // The spawn below dereferences this executor.
    if (context.queues.main == nullptr) {
        completion(unexpected(failure(ItemActionError::operationUnavailable)));
        return;
    }
    const DropPayload& payload = *context.payload;
    const Expected<std::optional<bool>, Error> started =
        withAuthorizedDropDestination(context, [&](const Url& destination) {
            FolderTransferPlan plan{{}, {}, destination, static_cast<std::int64_t>(payload.urls.size())};
            std::optional<std::string> destinationVolume;
            if (!payload.forceCopy && context.fileOperations.volumeIdentifier) {
                destinationVolume = context.fileOperations.volumeIdentifier(destination);
            }
            // A file is moved only if its volume is known and equals the destination's; everything
            // else is copied. With the destination on volume A and files on A, on B and on an
            // unknown volume, one is moved and two are copied. A forced copy looks up no volumes,
            // so all files are copied.
            for (const Url& url : payload.urls) {
                std::optional<std::string> volume;
                if (!payload.forceCopy && destinationVolume && context.fileOperations.volumeIdentifier) {
                    volume = context.fileOperations.volumeIdentifier(url);
                }
                (volume && *volume == *destinationVolume ? plan.moves : plan.copies).push_back(url);
            }
            // Taken inside the body because it returns as soon as the transfer is spawned; from
            // then on the leases carry the access.
            Leases leases = leasesFor(context.access, {destination});
            Leases sources = leasesFor(context.access, payload.urls);
            leases.insert(leases.end(), sources.begin(), sources.end());
            spawn(*context.queues.main,
                  transferIntoFolder(std::move(plan), std::move(leases), attemptsDirectMoves_, context, completion));
            return Expected<bool, Error>(true);
        });
    // The completion is called here only if the body did not start a transfer. Once it has, the
    // coroutine alone reports the result.
    if (!started) {
        completion(unexpected(started.error()));
    } else if (!*started || !**started) {
        completion(unexpected(failure(ItemActionError::itemMissing)));
    }
}

bool MoveToTrashAction::isAvailable(const PalettePresentationItem& cell) const {
    return isTrashCell(cell);
}

bool MoveToTrashAction::isAvailableIn(const ItemActionContext& context) const {
    return isTrashCell(context.target) && hasDroppedFiles(context);
}

void MoveToTrashAction::initiateDrop(ItemActionContext context, ItemDropCompletion completion) const {
    if (!context.payload) {
        completion(unexpected(failure(ItemActionError::missingPayload)));
        return;
    }
    if (!context.fileOperations.recycleItems || context.queues.main == nullptr) {
        completion(unexpected(failure(ItemActionError::operationUnavailable)));
        return;
    }
    // Leases and the drop id are taken only after the checks above, so an early return leaves no
    // drop begun and no lease held.
    Leases leases = leasesFor(context.access, context.payload->urls);
    std::optional<Uuid> drop;
    if (context.trashState && context.trashState->beginDrop) {
        drop = context.trashState->beginDrop();
    }
    Executor* main = context.queues.main;
    const std::vector<Url> urls = context.payload->urls;
    context.fileOperations.recycleItems(
        urls, [main, context, drop, leases = std::move(leases), completion](Expected<void, Error> result) {
            // Whatever thread delivers the answer, the trash state, the issue window and the
            // completion are handled on the main executor.
            spawn(*main, finishTrashDrop(context, drop, leases, std::move(result), completion));
        });
}

bool OpenWithAppAction::isAvailable(const PalettePresentationItem& cell) const {
    return cell.applicationURL().has_value();
}

bool OpenWithAppAction::isAvailableIn(const ItemActionContext& context) const {
    const std::optional<Url> application = context.target.applicationURL();
    if (!application || !hasDroppedFiles(context) || !context.fileOperations.applicationAcceptsFile) {
        return false;
    }
    bool acceptsAll = true;
    context.access.whileAccessing(*application, [&] {
        for (const Url& url : context.payload->urls) {
            context.access.whileAccessing(
                url, [&] { acceptsAll = context.fileOperations.applicationAcceptsFile(*application, url); });
            // Stopping at the first refusal is needed for the result too: each file overwrites
            // acceptsAll, so a refused file followed by an accepted one would otherwise end as
            // true.
            if (!acceptsAll) {
                return;
            }
        }
    });
    return acceptsAll;
}

void OpenWithAppAction::initiateDrop(ItemActionContext context, ItemDropCompletion completion) const {
    const std::optional<Url> application = context.target.applicationURL();
    if (!application) {
        completion(unexpected(failure(ItemActionError::itemMissing)));
        return;
    }
    if (!context.payload) {
        completion(unexpected(failure(ItemActionError::missingPayload)));
        return;
    }
    if (!context.fileOperations.openItems) {
        completion(unexpected(failure(ItemActionError::operationUnavailable)));
        return;
    }
    // The application may read the files only once the workspace hands them over, so access to
    // them and to the application lasts until the open has answered.
    Leases leases = leasesFor(context.access, {*application});
    Leases files = leasesFor(context.access, context.payload->urls);
    leases.insert(leases.end(), files.begin(), files.end());
    // Names the application without its extension, so Editor.app appears as Editor.
    const std::string message =
        "The request to open these items with " + application->deletingPathExtension().lastPathComponent() + " failed.";
    context.fileOperations.openItems(
        context.payload->urls, *application,
        [context, message, leases = std::move(leases), completion](Expected<void, Error> result) mutable {
            for (const std::shared_ptr<SecurityScopedResourceAccessLease>& lease : leases) {
                lease->end();
            }
            // Unlike the other drops, this one does not require a main executor. Without it a
            // failure opens no window but still reaches the completion.
            if (!result && context.queues.main) {
                // The workspace may answer on any thread; the issue windows are the main thread's.
                context.queues.main->post([context, message, error = result.error()] {
                    reportDropFailure(context, FileTransferIssue::Kind::open, message, context.payload->urls, error);
                });
            }
            // Runs on the answering thread and may come before the posted report. The report holds
            // its own copy of the error, so moving the result here does not affect it.
            completion(std::move(result));
        });
}

} // namespace zelmar
