/*
 * Runs each item through an exclusive move and lets only a taken name lead on to the conflict
 * steps. File work goes to the background queue as closures that hold their own copies, while the
 * loop itself keeps the result and the remembered answer, so neither is touched by two threads.
 * Failures from the first attempt and from the conflict steps end in the same sorting function,
 * which fills the retry list, the issue list or both.
 */
#include "items/file_operations/moves/direct_move.h"

#include "foundation/async/perform_on_queue.h"
#include "items/file_operations/moves/file_move_attempt.h"
#include "items/file_operations/moves/file_move_conflict.h"
#include "items/file_operations/recovery/file_replacement.h"

#include <optional>

namespace zelmar {
namespace {

using Outcome = Expected<void, FileOperationFailure>;

Task<Outcome> attemptMove(DirectMoveEnvironment environment, FileOperations operations, Url source, Url destination) {
    std::function<Outcome()> work = [environment, operations, source, destination]() -> Outcome {
        auto moved = FileMoveAttempt::perform(*environment.files, source, destination, operations.moveItem);
        if (!moved) {
            return unexpected(FileOperationFailure{std::move(moved.error())});
        }
        return {};
    };
    co_return co_await performOnQueue(environment.background, work);
}

Task<Outcome> resolveTakenName(DirectMoveEnvironment environment, FileOperations operations,
                               FileMoveConflictChoice choice, Url source, Url destination) {
    std::function<Outcome()> work = [environment, operations, choice, source, destination]() -> Outcome {
        // Skip and stop are handled by the loop before this call, so whatever is not a replacement
        // here means keeping both items.
        if (choice == FileMoveConflictChoice::replace) {
            return operations.replaceItem(source, destination);
        }
        const TakenNameReport report = [](const FileOperationFailure& failure, const Url& from, const Url& candidate,
                                          bool expected) { logDirectMoveFailure(failure, from, candidate, expected); };
        return moveKeepingBoth(*environment.files, source, destination, operations.moveItem, report);
    };
    co_return co_await performOnQueue(environment.background, work);
}

} // namespace

// Sorts one failure by how much is known about the source. An attempt verified as unchanged can be
// retried at once; any other attempt is unwrapped, and its underlying error is judged by a second
// call with the attempt's own URLs.
void recordDirectMoveFailure(const FileOperationFailure& failure, const Url& source, const Url& destination,
                             DirectMoveResult& result) {
    if (const auto* attempt = std::get_if<FileMoveAttemptFailure>(&failure)) {
        if (attempt->verifiedUnchanged) {
            result.itemsToRetry.push_back(attempt->source);
            return;
        }
        recordDirectMoveFailure(attempt->underlyingError, attempt->source, attempt->destination, result);
        return;
    }
    if (const auto* issue = std::get_if<FileTransferIssue>(&failure)) {
        result.issues.push_back(*issue);
        // An item can land in both lists: the issue tells the user what was left behind, and the
        // source may still be moved again.
        if (issue->sourceCanBeRetried) {
            result.itemsToRetry.push_back(source);
        }
        return;
    }
    const Error& error = std::get<Error>(failure);
    // With an unconfirmed outcome the item may already be at the destination, so it becomes an
    // issue and stays out of the retry list.
    if (isIndeterminateFileError(error)) {
        result.issues.push_back(FileTransferIssue{
            Uuid::random(), FileTransferIssue::Kind::uncertain, destination, std::nullopt, std::nullopt, false,
            "The move's outcome could not be confirmed. Review both locations before trying again.",
            "Source: " + source.path() + "\nDestination: " + destination.path() + "\n" + error.localizedDescription()});
        return;
    }
    result.itemsToRetry.push_back(source);
}

Task<DirectMoveResult> moveItemsDirectly(std::vector<Url> items, Url folder, std::int64_t itemCount,
                                         FileOperations operations, DirectMoveEnvironment environment) {
    DirectMoveResult result;
    // Holds an "apply to all" answer for the rest of this run; a new run asks again.
    std::optional<FileMoveConflictChoice> remembered;
    for (const auto& source : items) {
        const Url destination = folder.appendingPathComponent(source.lastPathComponent(), DirectoryHint::notDirectory);
        auto moved = co_await attemptMove(environment, operations, source, destination);
        if (moved) {
            continue;
        }
        const bool taken = isAlreadyExistsError(moved.error());
        logDirectMoveFailure(moved.error(), source, destination, taken);
        if (!taken) {
            recordDirectMoveFailure(moved.error(), source, destination, result);
            continue;
        }
        // Dropping /a/x into /a gives the destination /a/x, a name taken by the item itself. Such
        // an item is already in place, so it is passed over without a question or a record.
        std::function<bool()> sameEntry = [environment, source, destination] {
            return isSameDirectoryEntry(*environment.files, source, destination);
        };
        if (co_await performOnQueue(environment.background, sameEntry)) {
            continue;
        }
        FileMoveConflictChoice choice = FileMoveConflictChoice::skip;
        if (remembered) {
            choice = *remembered;
        } else {
            std::function<FileMoveConflict()> build = [environment, source, destination, itemCount] {
                return makeFileMoveConflict(*environment.files, source, destination, itemCount);
            };
            FileMoveConflict conflict = co_await performOnQueue(environment.background, build);
            const FileMoveConflictResolution resolution = co_await operations.resolveMoveConflict(conflict);
            choice = resolution.choice;
            // The answer is kept only if the conflict counts at least two items; with a count of 1
            // it applies to this item alone, even when the flag is set.
            if (resolution.applyToAll && conflict.itemCount >= 2) {
                remembered = choice;
            }
        }
        if (choice == FileMoveConflictChoice::skip) {
            continue;
        }
        // Results gathered so far are returned, but the current item and those after it appear in
        // neither list; `stopped` is the only sign of them.
        if (choice == FileMoveConflictChoice::stop) {
            result.stopped = true;
            co_return result;
        }
        auto resolved = co_await resolveTakenName(environment, operations, choice, source, destination);
        if (!resolved) {
            // The name conflict has had its answer by now, so even an "already exists" error is
            // logged as an error and recorded, with no second question.
            logDirectMoveFailure(resolved.error(), source, destination, false);
            recordDirectMoveFailure(resolved.error(), source, destination, result);
        }
    }
    co_return result;
}

} // namespace zelmar
