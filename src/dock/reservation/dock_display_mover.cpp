/*
 * Carries out one Dock move at a time as an awaitable operation that ends by arrival, transport
 * failure, timeout or cancellation. The move method records an operation identifier and
 * destination, and begin stores the continuation, switches on monitoring, sends the request and
 * starts the deadline. All endings meet in finish, which clears the shared state before resuming
 * the caller. Delayed work carries the identifier and checks it first, so leftovers of an earlier
 * move cannot end a later one.
 */
#include "dock/reservation/dock_display_mover.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

Error ZelmarVekDockDisplayMover::transportFailure(const std::string& message) {
    return Error::cocoa(1, "Could not move the macOS Dock to another display: " + message);
}

Error ZelmarVekDockDisplayMover::timedOut(platform::DisplayID display) {
    return Error::cocoa(2, "The macOS Dock did not confirm its move to display " + std::to_string(display) + ".");
}

std::shared_ptr<ZelmarVekDockDisplayMover>
ZelmarVekDockDisplayMover::create(Executor& mainExecutor, Access access,
                                  std::shared_ptr<DockPositionMonitoring> monitor) {
    std::shared_ptr<ZelmarVekDockDisplayMover> mover(
        new ZelmarVekDockDisplayMover(mainExecutor, std::move(access), std::move(monitor)));
    // The handler holds the mover weakly, so the subscription that the mover itself owns does not
    // keep it alive.
    mover->monitorChanges_ = mover->monitor_->changed().connect([weak = std::weak_ptr(mover)] {
        if (const auto self = weak.lock()) {
            self->confirmIfArrived();
        }
    });
    return mover;
}

ZelmarVekDockDisplayMover::ZelmarVekDockDisplayMover(Executor& mainExecutor, Access access,
                                                     std::shared_ptr<DockPositionMonitoring> monitor)
    : mainExecutor_(mainExecutor), access_(std::move(access)), monitor_(std::move(monitor)) {}

ZelmarVekDockDisplayMover::~ZelmarVekDockDisplayMover() {
    if (deadline_) {
        deadline_->cancel();
    }
    monitor_->setMonitoring(false);
    monitorChanges_.disconnect();
    if (closeTransport_) {
        closeTransport_();
    }
}

Task<void> ZelmarVekDockDisplayMover::move(platform::DisplayID display, Duration timeout) {
    // Keeps the mover alive while the coroutine is suspended, even if its owner lets go.
    const auto self = shared_from_this();
    // Checked before the line below, so a call that is already cancelled does not disturb a move
    // under way.
    checkCancellation();
    // A new move supersedes the earlier one, whose caller receives CancellationError; with none
    // waiting this does nothing.
    finish(std::make_exception_ptr(CancellationError()));
    // The Dock is already there, so no request is sent and no monitoring begins.
    if (access_.displayID() == display) {
        co_return;
    }
    const Uuid operation = Uuid::random();
    // Set before begin and the cancellation handler, both of which compare against it.
    operationID_ = operation;
    destination_ = display;
    // Cancellation is posted to the main executor rather than handled in place, so finish runs
    // there with the other endings.
    detail::CancellationRegistration onCancel([weak = weak_from_this(), operation, &executor = mainExecutor_] {
        executor.post([weak, operation] {
            const auto mover = weak.lock();
            if (mover && mover->isCurrent(operation)) {
                mover->finish(std::make_exception_ptr(CancellationError()));
            }
        });
    });
    co_await withCheckedThrowingContinuation<void>(
        [&](ThrowingContinuation<void> continuation) { begin(std::move(continuation), operation, display, timeout); });
}

void ZelmarVekDockDisplayMover::begin(ThrowingContinuation<void> continuation, const Uuid& operation,
                                      platform::DisplayID display, Duration timeout) {
    // Stored first because finish does nothing without a continuation, and the calls below may
    // already lead to it.
    continuation_ = std::move(continuation);
    monitor_->setMonitoring(true);
    // Switching on monitoring may report a change that confirms arrival at once; the request is
    // then no longer needed.
    if (!isCurrent(operation)) {
        return;
    }
    std::function<void()> close =
        access_.send(display, [weak = weak_from_this(), operation, &executor = mainExecutor_](std::string message) {
            executor.post([weak, operation, message = std::move(message)] {
                const auto mover = weak.lock();
                if (mover && mover->isCurrent(operation)) {
                    mover->finish(std::make_exception_ptr(transportFailure(message)));
                }
            });
        });
    // The move may also end during send, before closeTransport_ is set. The finish call then had
    // nothing to close, so the returned function has to be called here.
    if (!isCurrent(operation)) {
        if (close) {
            close();
        }
        return;
    }
    closeTransport_ = std::move(close);
    deadline_ = spawn(mainExecutor_, deadline(weak_from_this(), operation, display, timeout, access_.wait));
    // Catches an arrival that came after the check in move but brought no change signal.
    confirmIfArrived();
}

// Takes the weak pointer and the wait function by value, so the waiting task neither keeps the
// mover alive nor reads its members while suspended.
Task<void> ZelmarVekDockDisplayMover::deadline(std::weak_ptr<ZelmarVekDockDisplayMover> weak, Uuid operation,
                                               platform::DisplayID display, Duration timeout,
                                               std::function<Task<void>(Duration)> wait) {
    std::exception_ptr failure;
    try {
        co_await wait(timeout);
    } catch (...) {
        failure = std::current_exception();
    }
    const auto mover = weak.lock();
    if (!mover || !mover->isCurrent(operation)) {
        co_return;
    }
    if (failure) {
        mover->finish(failure);
        co_return;
    }
    if (currentTaskIsCancelled()) {
        mover->finish(std::make_exception_ptr(CancellationError()));
        co_return;
    }
    // One last look at the Dock's display before giving up: an arrival that was never signalled
    // counts as success, and only a move still current times out.
    mover->confirmIfArrived();
    if (mover->isCurrent(operation)) {
        mover->finish(std::make_exception_ptr(timedOut(display)));
    }
}

void ZelmarVekDockDisplayMover::confirmIfArrived() {
    // Between moves there is no destination, so a change signal ends nothing.
    if (destination_ && access_.displayID() == destination_) {
        finish(std::nullopt);
    }
}

// No error means success. The first ending wins: it takes the continuation, and later calls return
// at once.
void ZelmarVekDockDisplayMover::finish(std::optional<std::exception_ptr> error) {
    if (!continuation_) {
        return;
    }
    // The continuation is moved out and the members are cleared before it resumes, so a caller
    // that starts another move right away finds a clean state and the continuation is resumed
    // once.
    const ThrowingContinuation<void> continuation = std::move(*continuation_);
    continuation_.reset();
    operationID_.reset();
    destination_.reset();
    if (deadline_) {
        deadline_->cancel();
    }
    deadline_.reset();
    monitor_->setMonitoring(false);
    // Emptied before the call, so that a nested finish or the destructor cannot close the
    // transport twice.
    if (const std::function<void()> close = std::exchange(closeTransport_, {})) {
        close();
    }
    if (!error) {
        continuation.resume();
        return;
    }
    // Cancellation is an expected ending and is not logged. Other errors are rethrown only to
    // recover their type: an Error is logged, anything else passes silently, and the caller
    // receives either one below.
    if (!isCancellation(*error)) {
        try {
            std::rethrow_exception(*error);
        } catch (const Error& failure) {
            Loggers::dock.error("Dock display placement failed: %{public}@", failure);
        } catch (...) {
        }
    }
    continuation.resumeThrowing(*error);
}

} // namespace zelmar
