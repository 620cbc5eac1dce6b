/*
 * Sends the Finder one Apple event per transfer and turns its answer, or the lack of one, into a
 * typed failure. A copy ends once the event is sent; a move suspends until its reply arrives and
 * moveOutcome has judged it. Separately, FinderMoveInspection records the entries at both ends of
 * each move, and its retry compares them with the disk again to pick the sources that may be tried
 * anew. The inspection must therefore be made before the move starts, and retry called after it
 * failed.
 */
#include "items/finder_transfer.h"

#include "foundation/async/continuation.h"

namespace zelmar {
namespace {

using platform::AppleEvent;
using platform::AppleEventDescriptor;
using platform::fourCharCode;
using Origin = FinderMoveFailure::Origin;

constexpr std::string_view kFinder = "com.apple.finder";
constexpr std::int64_t kConnectionInvalid = -609;

// Under these statuses the Finder may have carried out the request, so a move that ends with one
// must not simply be repeated.
bool isUnknownOutcomeStatus(const Error& error) {
    return error.domain == ErrorDomain::osStatus &&
           (error.code == platform::errAETimeout || error.code == kConnectionInvalid ||
            error.code == platform::procNotFound);
}

// One event carries all sources, and a single path that cannot become a descriptor fails the whole
// build. Nothing has been sent at that point, so no item is left half handled.
Expected<AppleEvent, Error> finderEvent(const std::vector<Url>& sources, const Url& folder, bool move) {
    AppleEvent event;
    event.eventClass = fourCharCode("core");
    event.eventID = move ? fourCharCode("move") : fourCharCode("clon");
    event.targetBundleIdentifier = std::string(kFinder);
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

// The Finder's answer to a move: its reply's error, or the failure to get one.
Expected<void, FinderTransferFailure> moveOutcome(const Expected<AppleEvent, Error>& reply) {
    if (!reply) {
        const Error& error = reply.error();
        // The text is replaced but the status code is kept, because isDefiniteFinderFailure also
        // classifies by code. The origin is observation, since the request may have reached the
        // Finder and only its result was not seen.
        if (error.is(ErrorDomain::osStatus, platform::errAETimeout)) {
            return unexpected(FinderMoveFailure{
                Error::osStatus(error.code, "Finder has not confirmed the operation's outcome. It may still be "
                                            "processing the request."),
                true, Origin::observation});
        }
        if (error.is(ErrorDomain::osStatus, platform::procNotFound)) {
            return unexpected(
                FinderMoveFailure{Error::osStatus(error.code, "Finder quit before confirming the operation's outcome."),
                                  true, Origin::observation});
        }
        // Timeout and procNotFound have returned above, so of the unknown statuses only
        // kConnectionInvalid can still make this true. Other errors count as a definite failure to
        // deliver.
        const bool unknown = !isCancellation(error) && isUnknownOutcomeStatus(error);
        return unexpected(FinderMoveFailure{error, unknown, Origin::delivery});
    }
    // A reply without an error number, or with one that cannot be read as an integer, counts as 0
    // and so as success.
    const auto* number = reply->parameter(platform::AECodes::errorNumber);
    const auto code = number ? number->asInt32().value_or(0) : 0;
    if (code == 0) {
        return {};
    }
    const auto* text = reply->parameter(platform::AECodes::errorString);
    Error error = Error::osStatus(code, text ? text->asString().value_or(std::string()) : std::string());
    // A reply can itself carry an unknown status: an error number of -609 sets the flag, while one
    // outside the three statuses leaves it false.
    const bool unknown = isUnknownOutcomeStatus(error);
    return unexpected(FinderMoveFailure{std::move(error), unknown, Origin::reply});
}

Task<Expected<void, FinderTransferFailure>> awaitMove(std::shared_ptr<platform::AppleEvents> appleEvents,
                                                      AppleEvent event) {
    using Outcome = Expected<void, FinderTransferFailure>;
    // The closure holds its own copies of the event and the shared pointer, and the reply handler
    // needs nothing but the continuation, so neither refers to the caller's variables.
    const auto start = [appleEvents, event](Continuation<Outcome> continuation) {
        appleEvents->sendWithReply(
            event, platform::kAEDefaultSendMode, platform::kAEDefaultTimeout,
            [continuation](const Expected<AppleEvent, Error>& reply) { continuation.resume(moveOutcome(reply)); });
    };
    co_return co_await withCheckedContinuation<Outcome>(start);
}

// The parameters are taken by value because the coroutine may outlast the call that started it.
Task<Expected<void, FinderTransferFailure>> transferInFinder(std::shared_ptr<platform::AppleEvents> appleEvents,
                                                             std::vector<Url> sources, Url folder, bool move) {
    auto event = finderEvent(sources, folder, move);
    if (!event) {
        // A copy reports its plain error, while a move wraps it with the preparation origin. The
        // outcome is marked as known, since no event was sent.
        if (!move) {
            co_return unexpected(FinderTransferFailure{event.error()});
        }
        co_return unexpected(FinderTransferFailure{FinderMoveFailure{event.error(), false, Origin::preparation}});
    }
    if (!move) {
        auto sent = appleEvents->send(*event, platform::kAENoReply, platform::kAEDefaultTimeout);
        if (!sent) {
            co_return unexpected(FinderTransferFailure{sent.error()});
        }
        co_return Expected<void, FinderTransferFailure>{};
    }
    co_return co_await awaitMove(appleEvents, std::move(*event));
}

// The Finder's moves have no recovery record here, so the issue offers no recovery location and
// cannot be marked as resolved, nor is its source offered for another try.
FileTransferIssue uncertainItem(const FinderMoveInspection::Item& item, std::string message,
                                const std::optional<Error>& failure) {
    std::string details = "Source: " + item.source.path() + "\nDestination: " + item.destination.path();
    if (failure) {
        details += "\n" + failure->localizedDescription();
    }
    return FileTransferIssue{Uuid::random(),     FileTransferIssue::Kind::uncertain,
                             item.destination,   std::nullopt,
                             std::nullopt,       false,
                             std::move(message), std::move(details)};
}

} // namespace

// The returned function shares ownership of the event sender and passes it on to each transfer, so
// a running transfer keeps it alive.
std::function<Task<Expected<void, FinderTransferFailure>>(std::vector<Url>, Url, bool)>
makeFinderTransfer(std::shared_ptr<platform::AppleEvents> appleEvents) {
    return [appleEvents](std::vector<Url> sources, Url folder, bool move) {
        return transferInFinder(appleEvents, std::move(sources), std::move(folder), move);
    };
}

// Derives each destination from the source's last path component: /a/x.txt moved into /b is
// expected at /b/x.txt. If either read fails, the item keeps the error and both entries stay
// empty; the source's error wins when both fail. Items follow the order of the sources.
FinderMoveInspection FinderMoveInspection::make(const platform::FileSystem& files, const std::vector<Url>& sources,
                                                const Url& folder) {
    FinderMoveInspection inspection;
    for (const auto& source : sources) {
        Item item{source, folder.appendingPathComponent(source.lastPathComponent(), false), {}, {}, {}};
        auto sourceEntry = FileMoveAttempt::readEntry(files, source);
        auto destinationEntry = FileMoveAttempt::readEntry(files, item.destination);
        if (!sourceEntry) {
            item.inspectionFailure = sourceEntry.error();
        } else if (!destinationEntry) {
            item.inspectionFailure = destinationEntry.error();
        } else {
            item.sourceEntry = *sourceEntry;
            item.destinationEntry = *destinationEntry;
        }
        inspection.items.push_back(std::move(item));
    }
    return inspection;
}

// Each item ends up either in the sources to retry or in the issues, never in both. It is retried
// only if both ends read the same as before. If x.txt has left /a and now stands in /b, both
// comparisons differ and the item is reported as uncertain.
FinderMoveInspection::Retry FinderMoveInspection::retry(const platform::FileSystem& files) const {
    Retry retry;
    for (const auto& item : items) {
        // An absent source has to be caught here: an empty entry before and after would compare as
        // equal below and pass for unchanged.
        if (item.inspectionFailure || !item.sourceEntry) {
            retry.issues.push_back(uncertainItem(item, "The source could not be identified before Finder started.",
                                                 item.inspectionFailure));
            continue;
        }
        auto sourceNow = FileMoveAttempt::readEntry(files, item.source);
        auto destinationNow = FileMoveAttempt::readEntry(files, item.destination);
        // A failed read proves nothing about the item, so it is reported rather than retried; when
        // both reads fail the source's error is shown.
        if (!sourceNow || !destinationNow) {
            retry.issues.push_back(
                uncertainItem(item, "The original locations could not be verified as unchanged after Finder's failure.",
                              !sourceNow ? sourceNow.error() : destinationNow.error()));
            continue;
        }
        // The destination may be empty both times, which counts as unchanged. An item that already
        // stood there before the move also passes, provided its entry is the same.
        if (*sourceNow != item.sourceEntry || *destinationNow != item.destinationEntry) {
            retry.issues.push_back(
                uncertainItem(item, "The outcome of a Finder move could not be confirmed.", std::nullopt));
            continue;
        }
        retry.sources.push_back(item.source);
    }
    return retry;
}

} // namespace zelmar
