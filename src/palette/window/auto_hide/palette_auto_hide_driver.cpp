/*
 * Runs auto-hide as a loop around one state machine. Pointer, drag and pin calls, expired timers
 * and the poll all become events passed to handleAutoHideEvent, which carries out the effects the
 * machine returns; a timer effect spawns a task that later feeds the next event back in. Each kind
 * of task has one optional handle, and a filled handle means that task is pending. Starting a task
 * cancels its predecessor, and a task that ends by itself empties its own handle.
 */
#include "palette/window/auto_hide/palette_auto_hide_driver.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"

#include <type_traits>

namespace zelmar {

namespace {

Duration seconds(double value) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(value));
}

template <typename Function, typename... Args> auto call(const Function& function, Args&&... args) {
    using Result = std::invoke_result_t<Function, Args...>;
    // An unset callback answers with an empty value: false, 0 or an empty optional. Callers
    // therefore need no check unless that default is wrong for them.
    if (!function) {
        return Result{};
    }
    return function(std::forward<Args>(args)...);
}

// The handle is emptied as well as cancelled, so hasShowTimer and isPolling turn false at once,
// even if the task has yet to wake.
void cancel(std::optional<TaskHandle<void>>& task) {
    if (task) {
        task->cancel();
        task.reset();
    }
}

} // namespace

std::shared_ptr<PaletteAutoHideDriver> PaletteAutoHideDriver::create(Environment environment, Executor& mainExecutor,
                                                                     Clock& clock) {
    return std::shared_ptr<PaletteAutoHideDriver>(
        new PaletteAutoHideDriver(std::move(environment), mainExecutor, clock));
}

PaletteAutoHideDriver::PaletteAutoHideDriver(Environment environment, Executor& mainExecutor, Clock& clock)
    : environment_(std::move(environment)), mainExecutor_(mainExecutor), clock_(clock) {}

PaletteAutoHideDriver::~PaletteAutoHideDriver() {
    cancelTimers();
    cancelAutoHidePoll();
}

void PaletteAutoHideDriver::handleAutoHideEvent(const AutoHideStateMachine::Event& event) {
    // Tested directly rather than through `call`, whose default of false would drop every event
    // when no callback is set.
    if (environment_.isAvailable && !environment_.isAvailable()) {
        return;
    }
    // Read afresh for each event, so a changed setting applies from the next one. Dividing by
    // 1000.0 keeps fractions: 250 milliseconds become 0.25 seconds.
    machine_.showDelay = call(environment_.autoHideDelayMilliseconds) / 1000.0;
    const AutoHideStateMachine::State before = machine_.state;
    for (const AutoHideStateMachine::Effect& effect : machine_.handle(event)) {
        if (const auto* show = std::get_if<AutoHideStateMachine::StartShowTimer>(&effect)) {
            startShowTimer(show->seconds);
        } else if (const auto* hide = std::get_if<AutoHideStateMachine::StartHideTimer>(&effect)) {
            startHideTimer(hide->seconds);
        } else if (std::holds_alternative<AutoHideStateMachine::CancelTimers>(effect)) {
            cancelTimers();
        } else if (std::holds_alternative<AutoHideStateMachine::Reveal>(effect)) {
            call(environment_.reveal);
        } else {
            // Whatever is not matched above is taken to be a conceal, so a new kind of effect
            // needs its own branch before this one.
            call(environment_.conceal, true);
        }
    }
    // Compared after the effects have run, so stateDidChange is called once per changed event,
    // with any reveal or conceal already requested.
    if (machine_.state != before) {
        call(environment_.stateDidChange);
        // Only entering suppression starts the poll here; the Reveal branch above does not start
        // it itself.
        if (machine_.state == AutoHideStateMachine::State::suppressed) {
            startAutoHidePoll();
        }
    }
}

void PaletteAutoHideDriver::pointerEntered(Point location, bool shiftDown, std::optional<ContinuousInstant> instant) {
    handleAutoHideEvent(
        AutoHideStateMachine::PointerEntered{location, instant.value_or(clock_.continuousNow()), shiftDown});
}

void PaletteAutoHideDriver::pointerExited(Point location, std::optional<ContinuousInstant> instant) {
    handleAutoHideEvent(AutoHideStateMachine::PointerExited{location, instant.value_or(clock_.continuousNow())});
}

void PaletteAutoHideDriver::dragEntered() {
    handleAutoHideEvent(AutoHideStateMachine::DragEntered{clock_.continuousNow()});
}

void PaletteAutoHideDriver::pin() {
    handleAutoHideEvent(AutoHideStateMachine::Pin{});
}

void PaletteAutoHideDriver::unpin(bool pointerInside) {
    handleAutoHideEvent(AutoHideStateMachine::Unpin{pointerInside});
}

void PaletteAutoHideDriver::resetMachine() {
    // Replaces only the machine's values. Running timers and the poll go on and would feed their
    // events to the fresh machine, so a caller that wants them stopped must cancel them too.
    machine_ = AutoHideStateMachine{};
}

void PaletteAutoHideDriver::cancelTimers() {
    cancel(showTimerTask_);
    cancel(hideTimerTask_);
}

void PaletteAutoHideDriver::startShowTimer(double delay) {
    cancel(showTimerTask_);
    // The wake time is fixed now as an absolute instant, so a late start of the task does not
    // lengthen the delay.
    showTimerTask_ =
        spawn(mainExecutor_, runShowTimer(weak_from_this(), clock_, clock_.continuousNow() + seconds(delay)));
}

void PaletteAutoHideDriver::startHideTimer(double delay) {
    cancel(hideTimerTask_);
    hideTimerTask_ =
        spawn(mainExecutor_, runHideTimer(weak_from_this(), clock_, clock_.continuousNow() + seconds(delay)));
}

// Static, with a weak pointer, so a sleeping timer does not keep the driver alive. The clock is
// held by reference and must outlive the task.
Task<void> PaletteAutoHideDriver::runShowTimer(std::weak_ptr<PaletteAutoHideDriver> driver, Clock& clock,
                                               ContinuousInstant wake) {
    co_await sleepUntil(clock, wake);
    // A cancelled timer must stop before touching the driver, whose handle may by now belong to a
    // newer timer.
    if (currentTaskIsCancelled()) {
        co_return;
    }
    if (const auto self = driver.lock()) {
        self->showTimerFired();
    }
}

void PaletteAutoHideDriver::showTimerFired() {
    // Emptied before the event is handled: the machine may ask for a new timer, whose handle a
    // later reset would throw away.
    showTimerTask_.reset();
    const Point pointer = call(environment_.pointerLocation);
    const std::optional<Rect> ghost = call(environment_.ghostWindowFrame);
    // The pointer may have left the ghost window during the delay without an exit being reported,
    // so its position is checked again and an exit is fed instead of a reveal.
    if (ghost && ghost->contains(pointer)) {
        handleAutoHideEvent(AutoHideStateMachine::ShowDelayFired{clock_.continuousNow()});
    } else {
        handleAutoHideEvent(AutoHideStateMachine::PointerExited{pointer, clock_.continuousNow()});
    }
}

Task<void> PaletteAutoHideDriver::runHideTimer(std::weak_ptr<PaletteAutoHideDriver> driver, Clock& clock,
                                               ContinuousInstant wake) {
    co_await sleepUntil(clock, wake);
    if (currentTaskIsCancelled()) {
        co_return;
    }
    if (const auto self = driver.lock()) {
        self->hideTimerTask_.reset();
        self->handleAutoHideEvent(AutoHideStateMachine::HideDelayFired{});
    }
}

void PaletteAutoHideDriver::startAutoHidePoll() {
    // This return comes before the cancel, so a poll already running is left alone.
    if (!call(environment_.isAutoHideActive)) {
        return;
    }
    cancel(pollTask_);
    pollTask_ = spawn(mainExecutor_, runPoll(weak_from_this(), clock_));
}

void PaletteAutoHideDriver::cancelAutoHidePoll() {
    cancel(pollTask_);
}

bool PaletteAutoHideDriver::pollFindsPointerInside() const {
    const Point pointer = call(environment_.pointerLocation);
    const std::optional<Rect> ghost = call(environment_.ghostWindowFrame);
    if (ghost && ghost->contains(pointer)) {
        return true;
    }
    return call(environment_.isInMagnificationRegion, pointer);
}

bool PaletteAutoHideDriver::pollContinues() const {
    return call(environment_.isRevealed) || machine_.state == AutoHideStateMachine::State::suppressed;
}

Task<void> PaletteAutoHideDriver::runPoll(std::weak_ptr<PaletteAutoHideDriver> driver, Clock& clock) {
    for (;;) {
        if (currentTaskIsCancelled()) {
            co_return;
        }
        co_await sleepUntil(clock, clock.continuousNow() + kPollInterval);
        if (currentTaskIsCancelled()) {
            co_return;
        }
        // The strong reference lives only for this pass of the loop and is released before the
        // next sleep.
        const auto self = driver.lock();
        if (!self) {
            co_return;
        }
        self->handleAutoHideEvent(AutoHideStateMachine::PollVerified{self->pollFindsPointerInside()});
        // Handling the event may have cancelled this poll or, on entering suppression, replaced
        // it. Stopping here keeps the reset below from dropping the replacement's handle.
        if (currentTaskIsCancelled()) {
            co_return;
        }
        if (!self->pollContinues()) {
            self->pollTask_.reset();
            co_return;
        }
    }
}

} // namespace zelmar
