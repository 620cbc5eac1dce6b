/*
 * Turns events, timer expiries and admissions into changes of one mutex-guarded state. Each method
 * gathers under the lock the callbacks or tokens it needs and acts on them after unlocking. An
 * event or an admission first records a token in the state, then scheduleTimer arms a timer
 * carrying it, and timerFired signals only if lifetime and token still match. begin has to come
 * first, because noteEvent drops events that don't carry the number it returned.
 */
#include "dock/mirror/handoff/zelmar_vek_handoff_discovery_quiet_period.h"

#include <utility>

namespace zelmar {
namespace {

void callIfSet(const std::function<void()>& operation) {
    if (operation) {
        operation();
    }
}

} // namespace

std::shared_ptr<ZelmarVekHandoffDiscoveryQuietPeriod> ZelmarVekHandoffDiscoveryQuietPeriod::create(Schedule schedule) {
    return std::shared_ptr<ZelmarVekHandoffDiscoveryQuietPeriod>(
        new ZelmarVekHandoffDiscoveryQuietPeriod(std::move(schedule)));
}

// The returned function holds references, so the clock and the executor must outlive it and every
// object that uses it.
ZelmarVekHandoffDiscoveryQuietPeriod::Schedule ZelmarVekHandoffDiscoveryQuietPeriod::taskSchedule(Clock& clock,
                                                                                                  Executor& executor) {
    return [&clock, &executor](Duration delay, std::function<void()> action) -> Cancel {
        auto timer =
            std::make_shared<Timer>(clock.schedule(clock.continuousNow() + delay, executor, std::move(action)));
        return [timer] { timer->cancel(); };
    };
}

ZelmarVekHandoffDiscoveryQuietPeriod::~ZelmarVekHandoffDiscoveryQuietPeriod() {
    end();
}

std::uint64_t ZelmarVekHandoffDiscoveryQuietPeriod::restart(std::function<void()> onReady) {
    Cancel quiet;
    Cancel maximum;
    std::uint64_t lifetime = 0;
    {
        const std::lock_guard lock(mutex_);
        // Raising the lifetime makes earlier timers stale even if their cancellation below comes
        // too late. The revision and the generations are not reset, so a token is not reused in a
        // later lifetime.
        lifetime = ++state_.lifetime;
        state_.isSettling = false;
        state_.hasAdmissionPermit = false;
        state_.maximumDeadline.reset();
        state_.onReady = std::move(onReady);
        quiet = std::exchange(state_.quietCancellation, nullptr);
        maximum = std::exchange(state_.maximumCancellation, nullptr);
    }
    callIfSet(quiet);
    callIfSet(maximum);
    return lifetime;
}

std::uint64_t ZelmarVekHandoffDiscoveryQuietPeriod::begin(std::function<void()> onReady) {
    // A set handler is what marks a lifetime as active, so an empty one is replaced by a no-op;
    // otherwise begin would act like end.
    return restart(onReady ? std::move(onReady) : [] {});
}

void ZelmarVekHandoffDiscoveryQuietPeriod::end() {
    restart(nullptr);
}

void ZelmarVekHandoffDiscoveryQuietPeriod::noteEvent(std::uint64_t lifetime) {
    Cancel quiet;
    std::uint64_t revision = 0;
    std::optional<std::uint64_t> armed;
    {
        const std::lock_guard lock(mutex_);
        if (!state_.onReady || lifetime != state_.lifetime) {
            return;
        }
        // The revision doubles as the quiet timer's token. With events at 0 s and 0.6 s, the first
        // timer no longer matches at 1 s, and the second signals at 1.6 s.
        revision = ++state_.revision;
        state_.isSettling = true;
        quiet = std::exchange(state_.quietCancellation, nullptr);
        // While a permit waits unused no new limit is armed; admit does that when it spends the
        // permit.
        if (!state_.hasAdmissionPermit && !state_.maximumDeadline) {
            armed = ++state_.maximumGeneration;
            state_.maximumDeadline = armed;
        }
    }
    callIfSet(quiet);
    scheduleTimer(revision, TimerKind::quiet, lifetime, quietDelay);
    if (armed) {
        scheduleTimer(*armed, TimerKind::maximum, lifetime, maximumDelay);
    }
}

// The caller must hold the mutex. An empty maximumDeadline equals no token, so a limit that was
// reset cannot match.
bool ZelmarVekHandoffDiscoveryQuietPeriod::isCurrent(TimerKind kind, std::uint64_t lifetime,
                                                     std::uint64_t token) const {
    if (!state_.onReady || lifetime != state_.lifetime) {
        return false;
    }
    return kind == TimerKind::maximum ? state_.maximumDeadline == token : state_.isSettling && state_.revision == token;
}

void ZelmarVekHandoffDiscoveryQuietPeriod::scheduleTimer(std::uint64_t token, TimerKind kind, std::uint64_t lifetime,
                                                         Duration delay) {
    Cancel cancel = schedule_(delay, [weak = weak_from_this(), lifetime, token, kind] {
        if (const auto self = weak.lock()) {
            self->timerFired(lifetime, token, kind);
        }
    });
    {
        const std::lock_guard lock(mutex_);
        // The timer was armed without the lock, so it may already have fired or been replaced.
        // Storing its cancellation then would overwrite the newer timer's, so it is called
        // instead.
        if (isCurrent(kind, lifetime, token)) {
            (kind == TimerKind::maximum ? state_.maximumCancellation : state_.quietCancellation) = std::move(cancel);
            return;
        }
    }
    callIfSet(cancel);
}

void ZelmarVekHandoffDiscoveryQuietPeriod::timerFired(std::uint64_t lifetime, std::uint64_t token, TimerKind kind) {
    Cancel maximum;
    std::function<void()> onReady;
    {
        const std::lock_guard lock(mutex_);
        if (!isCurrent(kind, lifetime, token)) {
            return;
        }
        // The limit leaves isSettling set and the quiet timer pending, so a storm signals again
        // once it pauses. The quiet expiry ends the burst and drops the limit.
        if (kind == TimerKind::maximum) {
            state_.hasAdmissionPermit = true;
            state_.maximumCancellation = nullptr;
        } else {
            state_.isSettling = false;
            state_.quietCancellation = nullptr;
            maximum = std::exchange(state_.maximumCancellation, nullptr);
        }
        state_.maximumDeadline.reset();
        ++state_.readinessGeneration;
        onReady = state_.onReady;
    }
    callIfSet(maximum);
    onReady();
}

std::optional<ZelmarVekHandoffDiscoveryQuietPeriod::Admission> ZelmarVekHandoffDiscoveryQuietPeriod::admit() {
    Admission answer;
    std::optional<std::uint64_t> armed;
    {
        const std::lock_guard lock(mutex_);
        if (state_.isSettling && !state_.hasAdmissionPermit) {
            return std::nullopt;
        }
        // Filled before the permit is cleared, so hadAdmissionPermit tells whether this admission
        // used one up.
        answer = {state_.revision, state_.isSettling, state_.hasAdmissionPermit, state_.readinessGeneration,
                  state_.onReady ? std::optional(state_.lifetime) : std::nullopt};
        state_.hasAdmissionPermit = false;
        // Arming requires a handler, which also guarantees that the answer's lifetime has a value
        // when it is dereferenced below.
        if (state_.isSettling && state_.onReady && !state_.maximumDeadline) {
            armed = ++state_.maximumGeneration;
            state_.maximumDeadline = armed;
        }
    }
    if (armed) {
        scheduleTimer(*armed, TimerKind::maximum, *answer.lifetime, maximumDelay);
    }
    return answer;
}

ZelmarVekHandoffDiscoveryQuietPeriod::Status ZelmarVekHandoffDiscoveryQuietPeriod::status() const {
    const std::lock_guard lock(mutex_);
    return {state_.lifetime, state_.revision, state_.isSettling, state_.readinessGeneration,
            static_cast<bool>(state_.onReady)};
}

} // namespace zelmar
