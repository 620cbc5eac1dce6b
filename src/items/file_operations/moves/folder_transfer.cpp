#include "items/file_operations/moves/folder_transfer.h"

#include "foundation/async/perform_on_queue.h"
#include "foundation/logging/loggers.h"
#include "items/file_operations/moves/finder_move_snapshot.h"

#include <optional>

namespace zelmar {
namespace {

using Kind = FileTransferIssue::Kind;

std::string joinedPaths(const std::vector<Url>& urls, std::string_view separator) {
    std::string text;
    for (const auto& url : urls) {
        text += (text.empty() && &url == &urls.front() ? "" : std::string(separator)) + url.path();
    }
    return text;
}

FileTransferIssue transferIssue(Kind kind, std::string message, const std::vector<Url>& items, const Url& destination,
                                const FinderTransferFailure& failure) {
    return FileTransferIssue{
        Uuid::random(),     kind,
        destination,        std::nullopt,
        std::nullopt,       false,
        std::move(message), joinedPaths(items, "\n") + "\n" + finderFailureError(failure).localizedDescription()};
}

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

Task<Expected<void, FileTransferError>>
transferItemsIntoFolder(FolderTransferRequest request, std::shared_ptr<DirectMoveDirectoryPolicy> directMovePolicy,
                        FileOperations fileOperations, DirectMoveEnvironment environment) {
    std::vector<FileTransferIssue> issues;
    bool copies = true;
    if (request.attemptsDirectMovesFirst) {
        const DirectMoveResult direct = co_await moveItemsDirectly(request.moveSources, request.destination,
                                                                   request.itemCount, fileOperations, environment);
        append(issues, direct.issues);
        if (direct.stopped) {
            copies = false;
        } else if (auto moved = co_await requestFinderTransfer(direct.itemsToRetry, request.destination,
                                                               ItemDropOperation::move, fileOperations);
                   !moved) {
            if (isUserCancellation(moved.error())) {
                copies = false;
            } else {
                issues.push_back(finderMoveIssue(direct.itemsToRetry, request.destination, moved.error()));
            }
        }
    } else if (!request.moveSources.empty()) {
        std::optional<FinderMoveInspection> inspection;
        if (request.fallsBackToDirectMoves) {
            std::function<FinderMoveInspection()> inspect = [environment, request] {
                return FinderMoveInspection::make(*environment.files, request.moveSources, request.destination);
            };
            inspection = co_await performOnQueue(environment.background, inspect);
        }
        // Items that already are in the folder are left out of the inspection and of the request.
        const std::vector<Url> sources = inspection ? inspection->sources() : request.moveSources;
        auto moved =
            co_await requestFinderTransfer(sources, request.destination, ItemDropOperation::move, fileOperations);
        if (!moved && isUserCancellation(moved.error())) {
            copies = false;
        } else if (!moved && inspection && isDefiniteFailure(moved.error())) {
            std::function<FinderMoveInspection::Retry()> retryWork = [environment, inspection] {
                return inspection->retry(*environment.files);
            };
            const FinderMoveInspection::Retry retry = co_await performOnQueue(environment.background, retryWork);
            append(issues, retry.issues);
            if (!retry.sources.empty()) {
                const DirectMoveResult fallback = co_await moveItemsDirectly(
                    retry.sources, request.destination, request.itemCount, fileOperations, environment);
                append(issues, fallback.issues);
                if (fallback.stopped) {
                    copies = false;
                } else {
                    co_await DirectMoveDirectoryPolicy::rememberDirectMoveDirectory(directMovePolicy,
                                                                                    request.destination);
                    if (!fallback.itemsToRetry.empty()) {
                        issues.push_back(transferIssue(Kind::finder,
                                                       "The items could not be moved by Finder or Zelmar Vek.",
                                                       fallback.itemsToRetry, request.destination, moved.error()));
                    }
                }
            }
        } else if (!moved) {
            issues.push_back(finderMoveIssue(sources, request.destination, moved.error()));
        }
    }
    if (copies) {
        auto copied = co_await requestFinderTransfer(request.copySources, request.destination, ItemDropOperation::copy,
                                                     fileOperations);
        if (!copied && !isUserCancellation(copied.error())) {
            issues.push_back(transferIssue(Kind::finder, "The Finder request to copy these items failed.",
                                           request.copySources, request.destination, copied.error()));
        }
    }
    if (issues.empty()) {
        co_return Expected<void, FileTransferError>{};
    }
    fileOperations.reportTransferIssues(issues);
    co_return unexpected(FileTransferError{std::move(issues)});
}

} // namespace zelmar
