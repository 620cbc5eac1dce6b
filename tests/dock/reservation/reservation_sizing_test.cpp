// The sizing part's wait for the Dock's size to settle: one wait at a time, and a wait that ended
// early, failed or outlived its part does nothing.

#include "dock/reservation/reservation_sizing.h"

#include "support/foundation/log_contains.h"
#include "support/foundation/run_for.h"

#include "foundation/async/clocks/sleep.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// A free coroutine that takes the clock as a parameter, so it needs nothing from the lambda that
// started it once that has returned.
Task<void> settleAfter(ManualClock* clock, Duration duration) {
    co_await sleepUntil(*clock, clock->continuousNow() + duration);
}

// Throws after the wait, not at the start, so the failure arrives while the part is waiting.
Task<void> failAfter(ManualClock* clock, Duration duration) {
    co_await sleepUntil(*clock, clock->continuousNow() + duration);
    throw Error::cocoa(1, "The Dock went away.");
}

TEST(ReservationSizing, OnlyTheLatestWaitForTheDocksSizeEndsInAPass) {
    struct Case {
        const char* what;
        bool failing;
        // Gets the shared pointer itself by reference, so that a case can drop the last owner and
        // destroy the part during its wait.
        std::function<void(std::shared_ptr<ReservationSizing>&)> meanwhile;
        int settled;
    } const cases[] = {
        {"one wait", false, [](auto&) {}, 1},
        {"a second wait replaces the first", false, [](auto& sizing) { sizing->startCorrection(40, std::nullopt); }, 1},
        {"ended early", false, [](auto& sizing) { sizing->resetCorrection(); }, 0},
        {"ended by a reset", false, [](auto& sizing) { sizing->reset(); }, 0},
        {"the part is gone", false, [](auto& sizing) { sizing.reset(); }, 0},
        {"the wait fails", true, [](auto&) {}, 0},
    };
    for (const Case& c : cases) {
        ManualExecutor executor;
        ManualClock clock;
        LogCapture log;
        int settled = 0;
        auto sizing = std::make_shared<ReservationSizing>(
            ReservationSizing::Collaborators{&executor, nullptr, {}, [&clock, failing = c.failing] {
                                                 return failing ? failAfter(&clock, 1s) : settleAfter(&clock, 1s);
                                             }});
        sizing->onCorrectionSettled = [&settled] { ++settled; };
        sizing->startCorrection(30, std::nullopt);
        // Lets the first wait begin before the case interferes with it.
        executor.runUntilIdle();
        c.meanwhile(sizing);
        // 3 s is well past the 1 s wait. Where a second wait was started, both would have ended by
        // now, so a count of 1 shows that the first was dropped.
        test_support::runFor(executor, clock, 3s);
        EXPECT_EQ(settled, c.settled) << c.what;
        // Only a real failure is logged; a wait that was replaced, ended early or lost its part
        // leaves no such line.
        EXPECT_EQ(test_support::logContains(log, "Waiting for Dock size correction failed:"), c.failing) << c.what;
    }
}

} // namespace
} // namespace zelmar
