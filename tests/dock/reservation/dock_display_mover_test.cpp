/*
 * Tests moving the macOS Dock to another display without a real Dock. Replaced access functions
 * record the request, report the Dock's display from a member and wait on a manual clock. A move
 * ends when a position change or the last check finds the Dock on the wanted display, or else by
 * timeout, transport error or cancellation. Each ending that follows a request must close its
 * connection.
 */
#include "dock/reservation/dock_display_mover.h"

#include "support/foundation/run_for.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// It reports no geometry, so where the Dock is comes from the display that the fixture's access
// returns. Tests emit the change signal themselves.
class FakeMonitor final : public DockPositionMonitoring {
public:
    Signal<>& changed() override { return onChange; }
    void setMonitoring(bool on) override { monitoring = on; }
    std::optional<DockGeometry> currentGeometry(const DisplaySnapshot&) override { return std::nullopt; }

    Signal<> onChange;
    bool monitoring = false;
};

// The clock is held by reference across the suspension, so it must outlive the task.
Task<void> waitOn(Clock& clock, Duration duration) {
    co_await sleepUntil(clock, clock.continuousNow() + duration);
}

struct Outcome {
    bool done = false;
    std::string error;
    bool cancelled = false;
};

// The shared pointers are taken by value, so the coroutine keeps the mover and the outcome alive
// until it ends.
Task<void> moveAndRecord(std::shared_ptr<ZelmarVekDockDisplayMover> mover, platform::DisplayID display,
                         std::shared_ptr<Outcome> outcome) {
    try {
        co_await mover->move(display, std::chrono::seconds(3));
    } catch (const CancellationError&) {
        outcome->cancelled = true;
    } catch (const Error& error) {
        outcome->error = error.description;
    }
    outcome->done = true;
}

class DockDisplayMoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZelmarVekDockDisplayMover::Access access;
        // Each request adds one to open and the returned function takes it off, so 0 means that
        // each connection was closed. The error handler kept is that of the latest request.
        access.send = [this](platform::DisplayID display, std::function<void(std::string)> onError) {
            sent.push_back(display);
            failTransport = std::move(onError);
            ++open;
            return [this] { --open; };
        };
        access.displayID = [this] { return dockDisplay; };
        access.wait = [this](Duration duration) { return waitOn(clock, duration); };
        mover = ZelmarVekDockDisplayMover::create(executor, std::move(access), monitor);
    }
    // The executor is drained before returning, so the move has either ended or is waiting for an
    // event or the clock.
    std::shared_ptr<Outcome> move(platform::DisplayID display) {
        auto outcome = std::make_shared<Outcome>();
        handles.push_back(spawn(executor, moveAndRecord(mover, display, outcome)));
        executor.runUntilIdle();
        return outcome;
    }
    void runFor(Duration duration) { test_support::runFor(executor, clock, duration); }

    ManualExecutor executor;
    ManualClock clock;
    std::shared_ptr<FakeMonitor> monitor = std::make_shared<FakeMonitor>();
    std::shared_ptr<ZelmarVekDockDisplayMover> mover;
    std::optional<platform::DisplayID> dockDisplay = 1;
    std::vector<platform::DisplayID> sent;
    std::function<void(std::string)> failTransport;
    int open = 0;
    std::vector<TaskHandle<void>> handles;
};

TEST_F(DockDisplayMoverTest, AMoveToTheDocksDisplaySendsNothing) {
    const auto outcome = move(1);
    EXPECT_TRUE(outcome->done);
    EXPECT_TRUE(sent.empty());
}

TEST_F(DockDisplayMoverTest, ConfirmedByAPositionChangeOrTheLastCheckAndOtherwiseTimedOut) {
    const auto byEvent = move(2);
    // The display must change before the signal is sent, because the signal only prompts a check
    // of where the Dock is.
    dockDisplay = 2;
    monitor->onChange.emit();
    executor.runUntilIdle();
    EXPECT_TRUE(byEvent->done && byEvent->error.empty() && !byEvent->cancelled);

    dockDisplay = 1;
    const auto atDeadline = move(2);
    dockDisplay = 2;
    // Four seconds pass the limit of three given to the move, and no event is sent.
    runFor(std::chrono::seconds(4));
    EXPECT_TRUE(atDeadline->done && atDeadline->error.empty()) << "no event came, the last check confirms it";

    const auto elsewhere = move(3);
    dockDisplay = 1;
    runFor(std::chrono::seconds(4));
    EXPECT_EQ(elsewhere->error, "The macOS Dock did not confirm its move to display 3.");
    EXPECT_FALSE(monitor->monitoring);
    EXPECT_EQ(open, 0);
}

TEST_F(DockDisplayMoverTest, ANewerMoveCancelsTheOneInFlightAndATransportErrorEndsAtOnce) {
    const auto first = move(2);
    const auto second = move(3);
    EXPECT_TRUE(first->cancelled);
    // Two connections were opened and the first was closed by its cancellation, which leaves 1.
    EXPECT_EQ(open, 1) << "only the second's connection stays open";
    failTransport("Connection invalid");
    executor.runUntilIdle();
    EXPECT_EQ(second->error, "Could not move the macOS Dock to another display: Connection invalid");
    EXPECT_EQ(open, 0);
    EXPECT_FALSE(monitor->monitoring);
    // An error may arrive after its move has ended. It must find nothing left to finish.
    failTransport("late");
    executor.runUntilIdle();
}

TEST_F(DockDisplayMoverTest, CancellingTheCallerEndsTheMove) {
    const auto outcome = move(2);
    handles.back().cancel();
    executor.runUntilIdle();
    EXPECT_TRUE(outcome->cancelled);
    EXPECT_EQ(open, 0);
}

} // namespace
} // namespace zelmar
