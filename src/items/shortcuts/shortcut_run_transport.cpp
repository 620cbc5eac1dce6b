/*
 * Queues run requests and turns each into an Apple event whose reply decides the result. A request
 * passes from run through enqueue into the waiting queue, startWaitingRuns gives it a slot and
 * posts it, and perform sends the event. Every outcome goes through finish, which resumes the
 * caller, frees the slot and starts the next request. The mutex guards only the waiting queue and
 * the slot count, and is never held while posting, sending or resuming.
 */
#include "items/shortcuts/shortcut_run_transport.h"

#include "foundation/async/cancellation_handler.h"
#include "foundation/async/continuation.h"
#include "foundation/logging/loggers.h"
#include "items/shortcuts/shortcut_service.h"
#include "platform/system/shortcuts.h"

namespace zelmar {

// One queued request. It is shared because the posted job and later the reply handler both need
// it, and its continuation must be resumed exactly once, which finish does.
struct ShortcutRunTransport::Operation {
    std::string identifier;
    Send send;
    std::shared_ptr<CancellationFlag> flag;
    Continuation<Expected<void, Error>> continuation;
};

std::shared_ptr<ShortcutRunTransport> ShortcutRunTransport::make(Executor& queue, std::size_t maxConcurrentRuns) {
    return std::shared_ptr<ShortcutRunTransport>(new ShortcutRunTransport(queue, maxConcurrentRuns));
}

// Builds a specifier that reads as "the shortcut whose unique ID is this identifier". The null in
// the from field means the container is the application itself, and the specifier becomes the
// direct object of the run event.
Expected<platform::AppleEvent, Error> ShortcutRunTransport::makeRunEvent(const std::string& identifier) {
    using platform::AppleEventDescriptor;
    if (identifier.empty()) {
        return unexpected(toError(ShortcutServiceError::missing));
    }
    const AppleEventDescriptor record = AppleEventDescriptor::record({
        {platform::AECodes::want, AppleEventDescriptor::typeCode(platform::ShortcutsCodes::shortcut)},
        {platform::AECodes::from, AppleEventDescriptor::null()},
        {platform::AECodes::form, AppleEventDescriptor::enumerated(platform::ShortcutsCodes::uniqueID)},
        {platform::AECodes::seld, AppleEventDescriptor::string(identifier)},
    });
    std::optional<AppleEventDescriptor> specifier = record.coercedToObjectSpecifier();
    if (!specifier) {
        Loggers::items.error("Could not encode the Shortcuts object specifier for %{public}s", identifier);
        return unexpected(toError(ShortcutServiceError::invalidResponse));
    }
    platform::AppleEvent event{platform::ShortcutsCodes::shortcut,
                               platform::ShortcutsCodes::run,
                               std::string(platform::kShortcutsEventsBundleIdentifier),
                               platform::kAutoGenerateReturnID,
                               platform::kAnyTransactionID,
                               {}};
    event.setParameter(platform::AECodes::directObject, std::move(*specifier));
    return event;
}

// A reply counts as success when its error number is absent, is not readable as an integer, or is
// 0. With any other number, such as -1728, the result is a failure carrying that number and the
// error text, or an empty text if there is none.
Expected<void, Error> ShortcutRunTransport::checkReply(const platform::AppleEvent& reply) {
    const platform::AppleEventDescriptor* number = reply.parameter(platform::AECodes::errorNumber);
    const std::int32_t code = number != nullptr ? number->asInt32().value_or(0) : 0;
    if (code == 0) {
        return {};
    }
    const platform::AppleEventDescriptor* text = reply.parameter(platform::AECodes::errorString);
    return unexpected(Error::osStatus(code, text != nullptr ? text->asString().value_or("") : ""));
}

Task<Expected<void, Error>> ShortcutRunTransport::run(std::string identifier, Send send) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    auto flag = std::make_shared<CancellationFlag>();
    const auto onCancel = [flag] { flag->cancel(); };
    // The cancellation handler can only set the flag. The flag is shared with the queued
    // operation, and perform reads it when the operation's turn comes.
    Expected<void, Error> result = co_await withCancellationHandler(
        enqueue(shared_from_this(), std::move(identifier), std::move(send), flag), onCancel);
    // Only a success is replaced by the cancellation error; a real failure is passed on even when
    // the caller was cancelled meanwhile.
    if (result && currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    co_return result;
}

Task<Expected<void, Error>> ShortcutRunTransport::enqueue(std::shared_ptr<ShortcutRunTransport> self,
                                                          std::string identifier, Send send,
                                                          std::shared_ptr<CancellationFlag> flag) {
    // Moves the request out of the coroutine's parameters, so it can be called only once. The
    // inner block releases the mutex before startWaitingRuns, which locks it again; std::mutex may
    // not be locked twice by one thread.
    const auto submit = [&](Continuation<Expected<void, Error>> continuation) {
        {
            std::lock_guard lock(self->mutex_);
            self->waiting_.push_back(std::make_shared<Operation>(
                Operation{std::move(identifier), std::move(send), std::move(flag), std::move(continuation)}));
        }
        self->startWaitingRuns();
    };
    co_return co_await withCheckedContinuation<Expected<void, Error>>(submit);
}

// Slots are counted under the lock before anything is posted, so two threads calling this together
// cannot exceed the limit. With a limit of 4, 3 active and 2 waiting, one operation is taken,
// active_ becomes 4 and the other stays queued.
void ShortcutRunTransport::startWaitingRuns() {
    std::vector<std::shared_ptr<Operation>> starting;
    {
        std::lock_guard lock(mutex_);
        while (active_ < maxConcurrentRuns_ && !waiting_.empty()) {
            starting.push_back(std::move(waiting_.front()));
            waiting_.pop_front();
            ++active_;
        }
    }
    for (std::shared_ptr<Operation>& operation : starting) {
        queue_.post([self = shared_from_this(), operation = std::move(operation)] { self->perform(operation); });
    }
}

// Runs with a slot already taken, so each path has to end in finish or the slot stays occupied for
// good.
void ShortcutRunTransport::perform(const std::shared_ptr<Operation>& operation) {
    if (operation->flag->isCancelled()) {
        finish(operation, unexpected(Error::cancelled()));
        return;
    }
    Expected<platform::AppleEvent, Error> event = makeRunEvent(operation->identifier);
    if (!event) {
        finish(operation, unexpected(std::move(event).error()));
        return;
    }
    // The handler holds both the transport and the operation, since the reply may arrive long
    // after this function has returned.
    operation->send(*event, [self = shared_from_this(), operation](Expected<platform::AppleEvent, Error> reply) {
        Expected<void, Error> result = reply ? checkReply(*reply) : Expected<void, Error>(unexpected(reply.error()));
        if (!result) {
            result = unexpected(mapShortcutsEventError(result.error()));
        }
        self->finish(operation, std::move(result));
    });
}

// The caller is resumed before the slot is freed, so it may still see its own run in
// activeRunCount.
void ShortcutRunTransport::finish(const std::shared_ptr<Operation>& operation, Expected<void, Error> result) {
    operation->continuation.resume(std::move(result));
    {
        std::lock_guard lock(mutex_);
        --active_;
    }
    startWaitingRuns();
}

std::size_t ShortcutRunTransport::activeRunCount() const {
    std::lock_guard lock(mutex_);
    return active_;
}

std::size_t ShortcutRunTransport::waitingRunCount() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

// The returned function shares ownership of appleEvents and keeps it alive for as long as a copy
// of the function exists.
ShortcutRunTransport::Send sendShortcutEvent(std::shared_ptr<platform::AppleEvents> appleEvents) {
    return [appleEvents](const platform::AppleEvent& event, platform::AppleEvents::ReplyHandler reply) {
        appleEvents->sendWithReply(event, platform::kAEDefaultSendMode, platform::kNoTimeOut, std::move(reply));
    };
}

} // namespace zelmar
