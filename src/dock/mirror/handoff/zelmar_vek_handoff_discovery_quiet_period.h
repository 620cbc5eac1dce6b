#pragma once

// ZelmarVekHandoffDiscoveryQuietPeriod turns bursts of application-folder changes into one "ready"
// signal: each event (re)starts a one-second quiet delay; the first event of a burst also arms a
// 30-second limit, so a burst that never pauses still becomes ready. Becoming ready raises the
// readiness generation and calls the ready handler of the current lifetime.
// - While events keep arriving, `admit` refuses costly work, except once after each expiry of the
//   limit: that admission uses the permit and arms the next limit, so a storm admits work at most
//   once per 30 seconds.
// - Events and timers name their lifetime (`begin` and `end` start a new one) and their token, so a
//   late one does nothing.
// - Safe from any thread: one lock holds the state, and no handler, cancellation or `schedule`
//   runs while it is held. Destruction ends the lifetime, cancelling pending timers.

#include "foundation/async/clocks/clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zelmar {

class ZelmarVekHandoffDiscoveryQuietPeriod : public std::enable_shared_from_this<ZelmarVekHandoffDiscoveryQuietPeriod> {
public:
    using Cancel = std::function<void()>;
    // Runs the action once, no earlier than the delay, unless cancelled first; any thread.
    using Schedule = std::function<Cancel(Duration delay, std::function<void()> action)>;

    static constexpr Duration quietDelay = std::chrono::seconds(1);
    static constexpr Duration maximumDelay = std::chrono::seconds(30);

    struct Admission {
        std::uint64_t revision = 0;
        bool isSettling = false;
        bool hadAdmissionPermit = false;
        std::uint64_t readinessGeneration = 0;
        std::optional<std::uint64_t> lifetime;

        bool operator==(const Admission&) const = default;
    };

    struct Status {
        std::uint64_t lifetime = 0;
        std::uint64_t revision = 0;
        bool isSettling = false;
        std::uint64_t readinessGeneration = 0;
        bool isActive = false;

        bool operator==(const Status&) const = default;
    };

    static std::shared_ptr<ZelmarVekHandoffDiscoveryQuietPeriod> create(Schedule schedule);
    // Timers sleeping on the continuous clock, their actions run on `executor`.
    static Schedule taskSchedule(Clock& clock, Executor& executor);
    ~ZelmarVekHandoffDiscoveryQuietPeriod();
    ZelmarVekHandoffDiscoveryQuietPeriod(const ZelmarVekHandoffDiscoveryQuietPeriod&) = delete;
    ZelmarVekHandoffDiscoveryQuietPeriod& operator=(const ZelmarVekHandoffDiscoveryQuietPeriod&) = delete;

    std::uint64_t begin(std::function<void()> onReady);
    void end();
    void noteEvent(std::uint64_t lifetime);
    std::optional<Admission> admit();
    Status status() const;

private:
    enum class TimerKind : std::uint8_t { quiet, maximum };

    struct State {
        std::uint64_t lifetime = 0;
        std::uint64_t revision = 0;
        bool isSettling = false;
        bool hasAdmissionPermit = false;
        std::uint64_t readinessGeneration = 0;
        std::uint64_t maximumGeneration = 0;
        std::optional<std::uint64_t> maximumDeadline;
        std::function<void()> onReady;
        Cancel quietCancellation;
        Cancel maximumCancellation;
    };

    explicit ZelmarVekHandoffDiscoveryQuietPeriod(Schedule schedule) : schedule_(std::move(schedule)) {}
    std::uint64_t restart(std::function<void()> onReady);
    bool isCurrent(TimerKind kind, std::uint64_t lifetime, std::uint64_t token) const;
    void scheduleTimer(std::uint64_t token, TimerKind kind, std::uint64_t lifetime, Duration delay);
    void timerFired(std::uint64_t lifetime, std::uint64_t token, TimerKind kind);

    mutable std::mutex mutex_;
    State state_;
    Schedule schedule_;
};

} // namespace zelmar
