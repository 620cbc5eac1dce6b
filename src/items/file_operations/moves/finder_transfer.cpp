/*
 * Builds one Apple event for a whole drop and hands it to the Finder. A move goes through
 * FinderMoveRequest and waits for the Finder's answer, while other operations are sent without
 * asking for a reply. The caller gets a function that hides this difference behind one result
 * type.
 */
#include "items/file_operations/moves/finder_transfer.h"

#include "platform/identifiers.h"

namespace zelmar {
namespace {

using platform::AppleEvent;
using platform::AppleEventDescriptor;
using platform::fourCharCode;

// The event is all or nothing: the first URL without a descriptor stops it, and no items are sent.
// Since the sources travel as one list, the Finder's answer covers them together and does not tell
// which item failed.
Expected<AppleEvent, Error> finderEvent(const std::vector<Url>& sources, const Url& folder, bool move) {
    AppleEvent event = AppleEvent::make(fourCharCode("core"), move ? fourCharCode("move") : fourCharCode("clon"),
                                        std::string(platform::kFinderBundleIdentifier));
    std::vector<AppleEventDescriptor> items;
    for (const auto& source : sources) {
        auto item = AppleEventDescriptor::fileURL(source);
        if (!item) {
            return unexpected(Error::cocoa(CocoaError::fileReadInvalidFileName, {}, source.path()));
        }
        items.push_back(std::move(*item));
    }
    auto target = AppleEventDescriptor::fileURL(folder);
    if (!target) {
        return unexpected(Error::cocoa(CocoaError::fileReadInvalidFileName, {}, folder.path()));
    }
    event.setParameter(platform::AECodes::directObject, AppleEventDescriptor::list(std::move(items)));
    event.setParameter(fourCharCode("insh"), std::move(*target));
    return event;
}

Task<Expected<void, FinderTransferFailure>> transferInFinder(std::shared_ptr<FinderMoveRequest> request,
                                                             std::shared_ptr<platform::AppleEvents> appleEvents,
                                                             std::vector<Url> sources, Url folder, bool move) {
    // With no sources there is nothing to ask, so this succeeds without an event.
    if (sources.empty()) {
        co_return Expected<void, FinderTransferFailure>{};
    }
    auto event = finderEvent(sources, folder, move);
    if (!event) {
        if (!move) {
            co_return unexpected(FinderTransferFailure{event.error()});
        }
        // Nothing has been sent yet, so the outcome is known and the failure can count as
        // definite.
        co_return unexpected(
            FinderTransferFailure{FinderMoveFailure{event.error(), false, FinderMoveFailure::Origin::preparation}});
    }
    // Success here means that the event was sent, not that the Finder has finished or even begun
    // the copy.
    if (!move) {
        auto sent = appleEvents->send(*event, platform::kAENoReply, platform::kAEDefaultTimeout);
        if (!sent) {
            co_return unexpected(FinderTransferFailure{sent.error()});
        }
        co_return Expected<void, FinderTransferFailure>{};
    }
    // The queued reply arrives later as a separate event, which receiveReply matches by return ID;
    // the task stays suspended until then or until another ending.
    co_return co_await request->perform(std::move(*event), platform::kAEQueueReply);
}

} // namespace

std::function<Task<Expected<void, FinderTransferFailure>>(std::vector<Url>, Url, ItemDropOperation)>
makeFinderTransfer(std::shared_ptr<FinderMoveRequest> request, std::shared_ptr<platform::AppleEvents> appleEvents) {
    // The function holds shared ownership of both objects, so it can be stored and called after
    // the caller has dropped its own references. Any operation other than move takes the path
    // without a reply.
    return [request, appleEvents](std::vector<Url> sources, Url folder, ItemDropOperation operation) {
        return transferInFinder(request, appleEvents, std::move(sources), std::move(folder),
                                operation == ItemDropOperation::move);
    };
}

} // namespace zelmar
