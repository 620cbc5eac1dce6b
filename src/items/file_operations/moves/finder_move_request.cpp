/*
 * Turns an Apple event into a task that resumes with the first ending to arrive: a reply, a failed
 * send, the deadline, the Finder quitting or a cancellation. performOnMain hops to the main
 * executor and refuses a return ID in use, awaitReply suspends the caller, and start files the
 * continuation in pending_ and sends the event. While the object lives, the endings of a filed
 * request meet in finish, which takes the entry out before resuming the caller. pending_ has no
 * lock, so code that touches it must run on the main executor.
 */
#include "items/file_operations/moves/finder_move_request.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

#include <vector>

namespace zelmar {
namespace {

using platform::AppleEvent;
using Origin = FinderMoveFailure::Origin;
using Outcome = FinderMoveRequest::Outcome;

constexpr std::string_view kFinder = "com.apple.finder";

Outcome cancelled() {
    return unexpected(FinderTransferFailure{Error::cancelled()});
}

Outcome failed(Error error, bool outcomeIsUnknown, Origin origin) {
    return unexpected(FinderTransferFailure{FinderMoveFailure{std::move(error), outcomeIsUnknown, origin}});
}

bool isFinder(const platform::RunningApplication& application) {
    if (!application.bundleIdentifier) {
        return false;
    }
    const std::string& identifier = *application.bundleIdentifier;
    // The exact match is tried first; the second test accepts other letter case, such as
    // "com.apple.Finder".
    return identifier == kFinder || lowercased(identifier) == lowercased(std::string(kFinder));
}

// The Finder's answer: success without an error number, else the reported error. Only a lost
// connection, a time-out or a vanished Finder leave open what it did.
Outcome answerOutcome(const AppleEvent& answer) {
    const platform::AppleEventDescriptor* number = answer.parameter(platform::AECodes::errorNumber);
    const std::int32_t code = number != nullptr ? number->asInt32().value_or(0) : 0;
    if (code == 0) {
        return {};
    }
    const platform::AppleEventDescriptor* text = answer.parameter(platform::AECodes::errorString);
    const std::optional<std::string> description = text != nullptr ? text->asString() : std::nullopt;
    Error error = Error::osStatus(code, description.value_or(std::string()));
    // For example, -1712 is marked unknown and has to be checked on disk, while -50 is reported as
    // a definite failure.
    const bool unknown =
        code == platform::errAETimeout || code == kConnectionInvalidStatus || code == platform::procNotFound;
    return failed(std::move(error), unknown, Origin::reply);
}

} // namespace

std::shared_ptr<FinderMoveRequest> FinderMoveRequest::make(Executor& main, Clock& clock,
                                                           std::optional<Handlers> handlers, Duration replyTimeout,
                                                           SendEvent sendEvent) {
    std::shared_ptr<FinderMoveRequest> request(new FinderMoveRequest(main, clock, replyTimeout, std::move(sendEvent)));
    // Registration needs weak_from_this, which is empty until a shared_ptr owns the object, so it
    // cannot move into the constructor.
    if (handlers) {
        request->registerHandlers(std::move(*handlers));
    }
    return request;
}

std::shared_ptr<FinderMoveRequest> FinderMoveRequest::makeDefault(Executor& main, Clock& clock,
                                                                  std::shared_ptr<platform::AppleEvents> appleEvents,
                                                                  platform::RunningApplications& runningApplications) {
    // The raw pointer is taken before appleEvents is moved away on the next line. The facility
    // stays alive because the send function owns it.
    Handlers handlers{appleEvents.get(), observeTerminations(runningApplications)};
    return make(main, clock, std::move(handlers), kDefaultReplyTimeout, sendingThrough(std::move(appleEvents)));
}

FinderMoveRequest::SendEvent FinderMoveRequest::sendingThrough(std::shared_ptr<platform::AppleEvents> appleEvents) {
    return [appleEvents](const AppleEvent& event, std::int32_t options) {
        return appleEvents->send(event, options, platform::kAEDefaultTimeout);
    };
}

FinderMoveRequest::~FinderMoveRequest() {
    // Nothing can answer the waiting callers any more.
    for (auto& [returnID, pending] : pending_) {
        pending.deadline.cancel();
        pending.continuation.resume(cancelled());
    }
}

void FinderMoveRequest::registerHandlers(Handlers handlers) {
    // The handlers are stored outside this object and may be called after it is gone. A strong
    // reference here would keep the request alive for as long as they stay installed.
    const std::weak_ptr<FinderMoveRequest> weak = weak_from_this();
    if (handlers.appleEvents != nullptr) {
        handlers.appleEvents->setEventHandler(platform::fourCharCode("aevt"), platform::fourCharCode("ansr"),
                                              [weak](const AppleEvent& answer) {
                                                  if (const auto self = weak.lock()) {
                                                      self->receiveReply(answer);
                                                  }
                                              });
    }
    if (handlers.observeTerminations) {
        // The executor is captured by itself, so the callback can post without first locking the
        // request; it must outlive the observer.
        Executor* main = &main_;
        terminationObserver_.emplace(
            handlers.observeTerminations([weak, main](const platform::RunningApplication& application) {
                if (!isFinder(application)) {
                    return;
                }
                // The quit is handled in a later turn of the main executor, not inside the
                // observer's callback.
                main->post([weak] {
                    if (const auto self = weak.lock()) {
                        self->finderDidQuit();
                    }
                });
            }));
    }
}

// The coroutine takes a shared_ptr as its parameter, so the object stays alive while a caller
// waits, even if its other owners let go.
Task<Outcome> FinderMoveRequest::perform(AppleEvent event, std::int32_t options) {
    return performOnMain(shared_from_this(), std::move(event), options);
}

Task<Outcome> FinderMoveRequest::performOnMain(std::shared_ptr<FinderMoveRequest> self, AppleEvent event,
                                               std::int32_t options) {
    // Everything after this hop may use pending_ and nextSerial_ without a lock.
    co_await resumeOn(self->main_);
    if (currentTaskIsCancelled()) {
        co_return cancelled();
    }
    const std::int32_t returnID = event.returnID;
    // pending_ is keyed by return ID, so a second request with the same ID could not be told apart
    // when an answer comes. The newcomer fails as definite, since nothing was sent, and the first
    // request keeps waiting.
    if (self->pending_.contains(returnID)) {
        co_return failed(
            Error::osStatus(platform::errAEEventFailed, "The Finder request identifier is already in use."), false,
            Origin::preparation);
    }
    // The serial keeps a late cancellation from ending a newer request that reuses the return ID.
    const std::uint64_t serial = self->nextSerial_++;
    const std::weak_ptr<FinderMoveRequest> weak = self;
    Executor* main = &self->main_;
    // Cancellation may be signalled from another thread, so the handler just posts to the main
    // executor. If request 7 with serial 1 has ended and ID 7 is pending again with serial 2,
    // finish sees the mismatch and leaves the new one alone.
    const auto onCancel = [weak, main, returnID, serial] {
        main->post([weak, returnID, serial] {
            if (const auto request = weak.lock()) {
                request->finish(returnID, serial, cancelled());
            }
        });
    };
    co_return co_await withCancellationHandler(awaitReply(self, std::move(event), options, serial), onCancel);
}

Task<Outcome> FinderMoveRequest::awaitReply(std::shared_ptr<FinderMoveRequest> self, AppleEvent event,
                                            std::int32_t options, std::uint64_t serial) {
    // Capturing by reference works because event and self live in this coroutine's frame, which
    // remains until the continuation is resumed.
    const auto begin = [&](Continuation<Outcome> continuation) {
        self->start(std::move(continuation), event, options, serial);
    };
    co_return co_await withCheckedContinuation<Outcome>(begin);
}

void FinderMoveRequest::start(Continuation<Outcome> continuation, const AppleEvent& event, std::int32_t options,
                              std::uint64_t serial) {
    // A cancellation that arrived before the request was filed found nothing to finish. This check
    // catches it, and the event is not sent.
    if (currentTaskIsCancelled()) {
        continuation.resume(cancelled());
        return;
    }
    const std::int32_t returnID = event.returnID;
    // The time is counted from before the send: with the default of 600 seconds, a request started
    // at 100 seconds expires at 700.
    const ContinuousInstant deadline = clock_.continuousNow() + replyTimeout_;
    TaskHandle<void> expiry = spawn(main_, expireAt(weak_from_this(), &clock_, deadline, returnID, serial));
    // Stored before sending: an answer can only be matched to a pending request.
    pending_.emplace(returnID, Pending{std::move(continuation), std::move(expiry), serial});
    // A failed send ends through finish as well, which also cancels the deadline task started
    // above.
    if (auto sent = sendEvent_(event, options); !sent) {
        const Error& error = sent.error();
        // A send that fails with -1712, -609 or -600 may still have reached the Finder.
        // Cancellation is not definite either, so it has to be excluded separately or it would be
        // marked unknown.
        const bool unknown = !isDefiniteFailure(error) && !isUserCancellation(error);
        finish(returnID, serial, failed(error, unknown, Origin::delivery));
    }
}

Task<void> FinderMoveRequest::expireAt(std::weak_ptr<FinderMoveRequest> weak, Clock* clock, ContinuousInstant deadline,
                                       std::int32_t returnID, std::uint64_t serial) {
    try {
        co_await sleepUntil(*clock, deadline);
    } catch (const CancellationError&) {
        // finish and the destructor cancel this task once the request has ended, so there is
        // nothing left to report.
        co_return;
    }
    // The weak reference keeps a sleeping deadline from prolonging the request's life. The serial
    // guards against ending a newer request with the same return ID.
    if (const auto self = weak.lock()) {
        self->finish(returnID, serial,
                     failed(Error::osStatus(platform::errAETimeout, "Finder has not confirmed the operation's outcome. "
                                                                    "It may still be processing the request."),
                            true, Origin::observation));
    }
}

void FinderMoveRequest::receiveReply(const AppleEvent& answer) {
    // The answer carries the return ID of the request it answers.
    const std::int32_t returnID = answer.returnID;
    if (!pending_.contains(returnID)) {
        Loggers::items.info("Ignoring an unmatched or late Finder reply with return ID %{public}d", returnID);
        return;
    }
    // An answer carries no serial, so it is matched by return ID alone.
    finish(returnID, std::nullopt, answerOutcome(answer));
}

void FinderMoveRequest::finderDidQuit() {
    // The IDs are copied first because finish erases from pending_, which would invalidate the
    // iterator of a loop running over the map.
    std::vector<std::int32_t> returnIDs;
    for (const auto& [returnID, pending] : pending_) {
        returnIDs.push_back(returnID);
    }
    for (const std::int32_t returnID : returnIDs) {
        finish(returnID, std::nullopt,
               failed(Error::osStatus(platform::procNotFound, "Finder quit before confirming the operation's outcome."),
                      true, Origin::observation));
    }
}

bool FinderMoveRequest::finish(std::int32_t returnID, std::optional<std::uint64_t> serial, Outcome outcome) {
    const auto found = pending_.find(returnID);
    // Without a serial, whichever request holds the ID is ended; with one, both must match.
    if (found == pending_.end() || (serial && found->second.serial != *serial)) {
        return false;
    }
    // The entry leaves the map before the caller is resumed. Code that runs on resumption then
    // finds the ID free, and a second ending for this request finds nothing.
    Pending pending = std::move(found->second);
    pending_.erase(found);
    pending.deadline.cancel();
    pending.continuation.resume(std::move(outcome));
    return true;
}

FinderMoveRequest::TerminationObserver observeTerminations(platform::RunningApplications& applications) {
    return [&applications](std::function<void(const platform::RunningApplication&)> onTermination) {
        // The list is shared by pointer so that it survives from one change signal to the next.
        // The applications object is captured by reference and must outlive the connection.
        auto known = std::make_shared<std::vector<platform::RunningApplicationRef>>(applications.runningApplications());
        return applications.runningApplicationsChanged().connect([&applications, known, onTermination] {
            // An application that quit may be missing from the new list, so the previous one is
            // searched. The new list is stored before the callbacks run, ready for the next
            // change.
            const std::vector<platform::RunningApplicationRef> previous =
                std::exchange(*known, applications.runningApplications());
            for (const platform::RunningApplicationRef& application : previous) {
                if (application->isTerminated) {
                    onTermination(*application);
                }
            }
        });
    };
}

} // namespace zelmar
