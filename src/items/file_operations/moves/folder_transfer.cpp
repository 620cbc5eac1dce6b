/*
 * Carries out one drop onto a folder, moves first and copies second, and gathers whatever went
 * wrong into one list of issues. transferItemsIntoFolder picks the move route, direct engine first
 * or Finder first, and the chosen route hands back a MoveOutcome that also decides whether the
 * copies still run. Requests to the Finder pass through requestFinderTransfer, which logs a
 * failure and returns it for the caller to turn into an issue. Disk inspections are awaited on the
 * background queue so that the calling executor is not blocked.
 */
#include "items/file_operations/moves/folder_transfer.h"

#include "foundation/async/perform_on_queue.h"
#include "foundation/logging/loggers.h"
#include "items/file_operations/moves/finder_move_snapshot.h"

#include <optional>

namespace zelmar {
namespace {

using Kind = FileTransferIssue::Kind;

// Compares addresses to spot the first element, so the separator stands only between paths: /a and
// /b with ", " give "/a, /b", a single path gives itself and an empty vector gives empty text.
std::string joinedPaths(const std::vector<Url>& urls, std::string_view separator) {
    std::string text;
    for (const auto& url : urls) {
        text += (text.empty() && &url == &urls.front() ? "" : std::string(separator)) + url.path();
    }
    return text;
}

// The details list one item path per line and end with the description of the failure, so the
// message itself can stay general. Each call draws a new random id.
FileTransferIssue transferIssue(Kind kind, std::string message, const std::vector<Url>& items, const Url& destination,
                                const FinderTransferFailure& failure) {
    return FileTransferIssue{
        Uuid::random(),     kind,
        destination,        std::nullopt,
        std::nullopt,       false,
        std::move(message), joinedPaths(items, "\n") + "\n" + finderFailureError(failure).localizedDescription()};
}

// Only a definite failure may be worded as failed. After any other one the Finder may still have
// moved the items, so the issue leaves the outcome open.
FileTransferIssue finderMoveIssue(const std::vector<Url>& items, const Url& destination,
                                  const FinderTransferFailure& failure) {
    return isDefiniteFailure(failure)
               ? transferIssue(Kind::finder, "The Finder request to move these items failed.", items, destination,
                               failure)
               : transferIssue(Kind::uncertain, "The outcome of the Finder move could not be confirmed.", items,
                               destination, failure);
}

void append(std::vector<FileTransferIssue>& issues, const std::vector<FileTransferIssue>& more) {
    issues.insert(issues.end(), more.begin(), more.end());
}

} // namespace

Task<Expected<void, FinderTransferFailure>> requestFinderTransfer(std::vector<Url> sources, Url destination,
                                                                  ItemDropOperation operation,
                                                                  FileOperations fileOperations) {
    // An empty list succeeds without reaching the facade or the log, so callers can pass on
    // leftovers untested, such as the retry list of a direct move that handed nothing back.
    if (sources.empty()) {
        co_return Expected<void, FinderTransferFailure>{};
    }
    auto result = co_await fileOperations.transferItemsInFinder(sources, destination, operation);
    if (!result) {
        const Error& error = finderFailureError(result.error());
        Loggers::items.log(isUserCancellation(result.error()) ? LogLevel::info : LogLevel::error,
                           "Finder %{public}s for %{public}s into %{public}s failed. Domain: %{public}s, code: "
                           "%{public}ld, reason: %{public}s, details: %{public}s",
                           std::string(operation == ItemDropOperation::move ? "move" : "copy"),
                           joinedPaths(sources, ", "), destination.path(), error.domain, static_cast<long>(error.code),
                           error.localizedDescription(), userInfoDescription(error));
    }
    co_return result;
}

namespace {

// What the moves of a drop left: their issues, and whether the user stopped them, which also
// leaves the copies undone.
struct MoveOutcome {
    std::vector<FileTransferIssue> issues;
    bool stopped = false;
};

// The direct-move engine first; the Finder takes the items it hands back.
Task<MoveOutcome> moveDirectlyThenByFinder(FolderTransferRequest request, FileOperations fileOperations,
                                           DirectMoveEnvironment environment) {
    const DirectMoveResult direct = co_await moveItemsDirectly(request.moveSources, request.destination,
                                                               request.itemCount, fileOperations, environment);
    // Issues are kept even when the user stopped the engine, so items that failed before the stop
    // are still reported.
    MoveOutcome outcome{direct.issues, direct.stopped};
    if (direct.stopped) {
        co_return outcome;
    }
    auto moved = co_await requestFinderTransfer(direct.itemsToRetry, request.destination, ItemDropOperation::move,
                                                fileOperations);
    // Cancelling the Finder's part counts like stopping the engine: it adds no issue, but the
    // copies are skipped.
    if (!moved && isUserCancellation(moved.error())) {
        outcome.stopped = true;
    } else if (!moved) {
        outcome.issues.push_back(finderMoveIssue(direct.itemsToRetry, request.destination, moved.error()));
    }
    co_return outcome;
}

// After a definite Finder failure the direct move takes over the items the Finder left untouched;
// once it ran, the folder is remembered as one to move into directly.
Task<MoveOutcome> fallBackToDirectMoves(FinderMoveInspection inspection, FinderTransferFailure finderFailure,
                                        FolderTransferRequest request,
                                        std::shared_ptr<DirectMoveDirectoryPolicy> directMovePolicy,
                                        FileOperations fileOperations, DirectMoveEnvironment environment) {
    // Runs on another queue, so the closure owns copies of the inspection and the environment. The
    // disk is looked at again because the Finder may have moved some of the items before it
    // failed.
    std::function<FinderMoveInspection::Retry()> retryWork = [environment, inspection] {
        return inspection.retry(*environment.files);
    };
    const FinderMoveInspection::Retry retry = co_await performOnQueue(environment.background, retryWork);
    MoveOutcome outcome{retry.issues, false};
    // With nothing left to move directly, the engine does not run and the folder is not
    // remembered.
    if (retry.sources.empty()) {
        co_return outcome;
    }
    const DirectMoveResult fallback =
        co_await moveItemsDirectly(retry.sources, request.destination, request.itemCount, fileOperations, environment);
    append(outcome.issues, fallback.issues);
    if (fallback.stopped) {
        outcome.stopped = true;
        co_return outcome;
    }
    // Reached once the engine ran without being stopped, even if it handed some items back.
    co_await DirectMoveDirectoryPolicy::rememberDirectMoveDirectory(directMovePolicy, request.destination);
    if (!fallback.itemsToRetry.empty()) {
        // The Finder has already failed on these, so they are not sent to it a second time as
        // moveDirectlyThenByFinder would do. The issue carries that earlier failure in its
        // details.
        outcome.issues.push_back(transferIssue(Kind::finder, "The items could not be moved by Finder or Zelmar Vek.",
                                               fallback.itemsToRetry, request.destination, finderFailure));
    }
    co_return outcome;
}

// The Finder first; with the direct-move fallback on, the items are inspected beforehand so that
// the direct move can take over after a definite Finder failure.
Task<MoveOutcome> moveByFinderThenDirectly(FolderTransferRequest request,
                                           std::shared_ptr<DirectMoveDirectoryPolicy> directMovePolicy,
                                           FileOperations fileOperations, DirectMoveEnvironment environment) {
    std::optional<FinderMoveInspection> inspection;
    // Has to happen before the request: once the Finder has started, the state from before can no
    // longer be read. Without the fallback the inspection stays empty and even a definite failure
    // ends as an issue.
    if (request.fallsBackToDirectMoves) {
        std::function<FinderMoveInspection()> inspect = [environment, request] {
            return FinderMoveInspection::make(*environment.files, request.moveSources, request.destination);
        };
        inspection = co_await performOnQueue(environment.background, inspect);
    }
    // Items that already are in the folder are left out of the inspection and of the request.
    const std::vector<Url> sources = inspection ? inspection->sources() : request.moveSources;
    // If all items already are in the folder, the list is empty and the request succeeds with
    // nothing sent.
    auto moved = co_await requestFinderTransfer(sources, request.destination, ItemDropOperation::move, fileOperations);
    if (moved) {
        co_return MoveOutcome{};
    }
    if (isUserCancellation(moved.error())) {
        co_return MoveOutcome{{}, true};
    }
    // An uncertain failure must not fall back, since the Finder may still be working on the items
    // and a second move could collide with it.
    if (inspection && isDefiniteFailure(moved.error())) {
        co_return co_await fallBackToDirectMoves(std::move(*inspection), moved.error(), std::move(request),
                                                 std::move(directMovePolicy), std::move(fileOperations), environment);
    }
    co_return MoveOutcome{{finderMoveIssue(sources, request.destination, moved.error())}, false};
}

// Copies are always the Finder's; the user's cancellation is no issue.
Task<std::optional<FileTransferIssue>> copyByFinder(FolderTransferRequest request, FileOperations fileOperations) {
    auto copied = co_await requestFinderTransfer(request.copySources, request.destination, ItemDropOperation::copy,
                                                 fileOperations);
    if (copied || isUserCancellation(copied.error())) {
        co_return std::nullopt;
    }
    // A copy is sent without a reply, so its failure is one of sending and needs no uncertain
    // kind.
    co_return transferIssue(Kind::finder, "The Finder request to copy these items failed.", request.copySources,
                            request.destination, copied.error());
}

} // namespace

Task<Expected<void, FileTransferError>>
transferItemsIntoFolder(FolderTransferRequest request, std::shared_ptr<DirectMoveDirectoryPolicy> directMovePolicy,
                        FileOperations fileOperations, DirectMoveEnvironment environment) {
    // A drop of copies only, without the direct-first flag, keeps this default outcome, with no
    // issues and not stopped, and goes straight on to copyByFinder.
    MoveOutcome moves;
    if (request.attemptsDirectMovesFirst) {
        moves = co_await moveDirectlyThenByFinder(request, fileOperations, environment);
    } else if (!request.moveSources.empty()) {
        moves = co_await moveByFinderThenDirectly(request, directMovePolicy, fileOperations, environment);
    }
    std::vector<FileTransferIssue> issues = std::move(moves.issues);
    // A stop skips only the copies. Issues gathered before it are still reported below, while a
    // cancelled drop without issues returns success.
    if (!moves.stopped) {
        if (auto issue = co_await copyByFinder(request, fileOperations)) {
            issues.push_back(std::move(*issue));
        }
    }
    if (issues.empty()) {
        co_return Expected<void, FileTransferError>{};
    }
    // Has to come before the list is moved into the error. One failed move request and one failed
    // copy request give a single report with two issues.
    fileOperations.reportTransferIssues(issues);
    co_return unexpected(FileTransferError{std::move(issues)});
}

} // namespace zelmar
