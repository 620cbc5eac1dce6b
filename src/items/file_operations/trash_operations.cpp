/*
 * Moves items to the Trash in two stages and empties the Trash through the Finder.
 * recycleThroughWorkspace asks the workspace first; completeWorkspaceRecycle works out which items
 * were left behind and spawns a task that asks the Finder for those. When items remain in the end,
 * a TrashFailure packs both errors and the remaining URLs into one Error, from which
 * remainingURLsOf can read the URLs back. The caller's completion is called once on each path
 * through these functions.
 */
#include "items/file_operations/trash_operations.h"

#include "foundation/async/cancellation.h"

#include "platform/identifiers.h"

#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"
#include "items/file_operations/standard_file_operations.h"

#include <exception>
#include <optional>
#include <set>
#include <string>

namespace zelmar {

namespace {

using platform::AppleEvent;
using platform::AppleEventDescriptor;
using platform::fourCharCode;

// Trashing asks for a reply, so its outcome can be awaited; emptying below asks for none.
constexpr std::int32_t kFinderTrashSendMode =
    platform::kAEQueueReply | platform::kAECanInteract | platform::kAECanSwitchLayer;
constexpr std::int32_t kFinderEmptySendMode =
    platform::kAENoReply | platform::kAECanInteract | platform::kAECanSwitchLayer;

Error errorOf(const FinderTransferFailure& failure) {
    if (const auto* move = std::get_if<FinderMoveFailure>(&failure)) {
        return move->underlyingError;
    }
    return std::get<Error>(failure);
}

std::string descriptionOf(const FinderTransferFailure& failure) {
    if (const auto* move = std::get_if<FinderMoveFailure>(&failure)) {
        return move->localizedDescription();
    }
    return std::get<Error>(failure).localizedDescription();
}

std::string joinedPaths(const std::vector<Url>& urls) {
    std::string joined;
    for (const Url& url : urls) {
        joined += joined.empty() ? "" : "\n";
        joined += url.path();
    }
    return joined;
}

// The failure an exception from the Finder request stands for in the completion.
FinderTransferFailure failureOfCurrentException() {
    // Call this only from inside a catch handler: rethrowing with no exception in flight
    // terminates the process. The cancellation handler stands first so that a cancelled request is
    // not reported as a failed write.
    try {
        throw;
    } catch (const CancellationError&) {
        return FinderTransferFailure{Error::cancelled()};
    } catch (const std::exception& exception) {
        return FinderTransferFailure{Error::cocoa(CocoaError::fileWriteUnknown, exception.what())};
    } catch (...) {
        return FinderTransferFailure{Error::cocoa(CocoaError::fileWriteUnknown)};
    }
}

Task<void> trashRemainingInFinder(FinderTrash trashInFinder, std::vector<Url> remaining, Error workspaceError,
                                  FileOperationCompletion completion) {
    // Kept outside the try block so that the completions below run outside it as well. Otherwise
    // an exception thrown by the completion would land in the handler and call it a second time.
    std::optional<Expected<void, FinderTransferFailure>> outcome;
    try {
        // `remaining` is not moved, because either failure path still has to report it.
        outcome = co_await trashInFinder(remaining);
    } catch (...) {
        // The caller still hears once; the exception goes on to be reported as a fault.
        completion(unexpected(TrashFailure{remaining, workspaceError, failureOfCurrentException()}.toError()));
        throw;
    }
    auto& trashed = *outcome;
    if (trashed) {
        completion(Expected<void, Error>{});
        co_return;
    }
    completion(unexpected(TrashFailure{std::move(remaining), std::move(workspaceError), trashed.error()}.toError()));
}

} // namespace

std::string TrashFailure::errorDescription() const {
    // No Finder error means that the Finder was not asked, so the workspace's message stands
    // alone. Otherwise both messages appear, one per line, in the order of the attempts.
    if (!finderError) {
        return workspaceError.localizedDescription();
    }
    return "Initial attempt: " + workspaceError.localizedDescription() + "\nFinder: " + descriptionOf(*finderError);
}

Error TrashFailure::toError() const {
    Error error;
    error.domain = std::string(kTrashFailureDomain);
    error.code = 1;
    error.description = errorDescription();
    // The Finder's error is the primary one when there is one, since that attempt came last. The
    // workspace's error is then kept beside it in `multipleUnderlying`.
    const Error primary = finderError ? errorOf(*finderError) : workspaceError;
    error.underlying = {primary};
    if (finderError) {
        error.multipleUnderlying = {workspaceError, primary};
    }
    std::string remaining;
    for (const Url& url : remainingURLs) {
        // remainingURLsOf splits this text at newlines and parses each part as a URL, so the
        // separator and the absolute form must stay in step with it.
        remaining += (remaining.empty() ? "" : "\n") + url.absoluteString();
    }
    error.userInfo[std::string(kTrashFailureRemainingURLsKey)] = remaining;
    return error;
}

std::optional<std::vector<Url>> TrashFailure::remainingURLsOf(const Error& error) {
    const auto found = error.userInfo.find(std::string(kTrashFailureRemainingURLsKey));
    // An error of another kind answers nothing, which differs from an empty list: that means a
    // Trash failure with no readable URLs.
    if (error.domain != kTrashFailureDomain || found == error.userInfo.end()) {
        return std::nullopt;
    }
    std::vector<Url> urls;
    std::string_view text = found->second;
    while (!text.empty()) {
        // The last entry has no newline, so the minimum turns "not found" into the end of the
        // text. For "a\nbc" the first pass takes "a" and drops two characters; the second takes
        // "bc" and would drop three, which the minimum below cuts to the two that are left.
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (Expected<Url, UrlParseError> url = Url::parse(text.substr(0, end))) {
            urls.push_back(std::move(*url));
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return urls;
}

void completeWorkspaceRecycle(const std::vector<std::pair<Url, Url>>& moved, std::optional<Error> error,
                              FileOperationCompletion completion, const std::vector<Url>& requested,
                              bool finderFallbackAllowed, Executor& main, FinderTrash trashInFinder) {
    // Without an error the request counts as done; `moved` is not compared with `requested`.
    if (!error) {
        completion(Expected<void, Error>{});
        return;
    }
    std::set<std::string> movedPaths;
    for (const auto& [from, to] : moved) {
        // Both sides are standardized before comparing, so "/a/./b" and "/a/b" count as the same
        // item. With /a, /b and /c requested and /a moved, /b and /c remain, in the order
        // requested.
        movedPaths.insert(from.standardized().path());
    }
    std::vector<Url> remaining;
    for (const Url& url : requested) {
        if (!movedPaths.contains(url.standardized().path())) {
            remaining.push_back(url);
        }
    }
    if (remaining.empty()) {
        // Everything reached the Trash, which is what the caller asked for.
        Loggers::items.error("Workspace Trash request reported an error although every item was moved: %{public}@",
                             *error);
        completion(Expected<void, Error>{});
        return;
    }
    // A user who cancelled must not see the Finder try the same move again, so a cancellation ends
    // here with the items still listed as remaining.
    if (!finderFallbackAllowed || isUserCancellation(*error)) {
        completion(unexpected(TrashFailure{std::move(remaining), std::move(*error), std::nullopt}.toError()));
        return;
    }
    Loggers::items.error("Workspace Trash request failed for %{public}s. Asking Finder to trash the remaining items: "
                         "%{public}@",
                         joinedPaths(remaining), *error);
    // This returns before the Finder has answered; the completion is called later by the spawned
    // task.
    spawn(main, trashRemainingInFinder(std::move(trashInFinder), std::move(remaining), std::move(*error),
                                       std::move(completion)));
}

void recycleThroughWorkspace(std::vector<Url> urls, FileOperationCompletion completion,
                             const WorkspaceRecycle& workspace, Executor& main, FinderTrash trashInFinder) {
    if (urls.empty()) {
        completion(Expected<void, Error>{});
        return;
    }
    if (currentTaskIsCancelled()) {
        completion(unexpected(Error::cancelled()));
        return;
    }
    // The list itself is moved into the request, so a copy is kept for working out what was left
    // behind.
    auto requested = urls;
    // The closure is mutable and moves its contents out, so the workspace may call it only once.
    // It holds `main` by reference, so the executor must outlive the request.
    workspace(std::move(urls), [completion = std::move(completion), requested = std::move(requested), &main,
                                trashInFinder = std::move(trashInFinder)](std::vector<std::pair<Url, Url>> moved,
                                                                          std::optional<Error> error) mutable {
        completeWorkspaceRecycle(moved, std::move(error), std::move(completion), requested, true, main,
                                 std::move(trashInFinder));
    });
}

Task<Expected<void, FinderTransferFailure>> trashItemsInFinder(std::shared_ptr<FinderMoveRequest> request,
                                                               std::vector<Url> urls) {
    if (urls.empty()) {
        co_return Expected<void, FinderTransferFailure>{};
    }
    if (!request) {
        co_return unexpected(FinderTransferFailure{Error::cocoa(CocoaError::featureUnsupported)});
    }
    std::vector<AppleEventDescriptor> items;
    // All or nothing: one URL without a descriptor ends the request before any event is sent, so
    // no item is moved while another is silently left out.
    for (const Url& url : urls) {
        auto item = AppleEventDescriptor::fileURL(url);
        if (!item) {
            co_return unexpected(FinderTransferFailure{
                FinderMoveFailure{Error::cocoa(CocoaError::fileReadInvalidFileName, {}, url.path()), false,
                                  FinderMoveFailure::Origin::preparation}});
        }
        items.push_back(std::move(*item));
    }
    // The standard delete event, which the Finder carries out by moving the items to the Trash
    // rather than erasing them.
    AppleEvent event =
        AppleEvent::make(fourCharCode("core"), fourCharCode("delo"), std::string(platform::kFinderBundleIdentifier));
    event.setParameter(platform::AECodes::directObject, AppleEventDescriptor::list(std::move(items)));
    co_return co_await request->perform(std::move(event), kFinderTrashSendMode);
}

Expected<void, Error> emptyTrashInFinder(platform::AppleEvents& appleEvents) {
    const AppleEvent event =
        AppleEvent::make(fourCharCode("fndr"), fourCharCode("empt"), std::string(platform::kFinderBundleIdentifier));
    // With no reply requested, success means only that the event was sent.
    return appleEvents.send(event, kFinderEmptySendMode, platform::kAEDefaultTimeout);
}

} // namespace zelmar
