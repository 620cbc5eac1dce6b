/*
 * Checks when palettes call for screenshot protection, and how the coordinator turns that demand
 * into staged Dock settings, a timing preparation and the observation of captures. StagingDock
 * records each value that was staged, and the fixture's access records its calls as strings, so a
 * test can compare both their number and their order. Coordinator work waits in a manual executor,
 * and a preparation also waits for one second of the manual clock. A test can therefore stop
 * between two steps and look at what has happened so far.
 */
#include "dock/presentation/screenshots/screenshot_protection_demand.h"
#include "dock/presentation/screenshots/zelmar_vek_screenshot_coordinator.h"

#include "support/foundation/log_contains.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/observation/observed.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Applications = ZelmarVekScreenshotCoordinator::Applications;

// Screenshots need protecting only while a palette that reserves space in the Dock is shown on an
// attached display.
TEST(ScreenshotProtectionDemand, AReservingPaletteOnAnAttachedDisplay) {
    const Uuid one = Uuid::random();
    const Uuid two = Uuid::random();
    // Each palette belongs to display one, whatever its mode, so a case that attaches only display
    // two shows whether the mode looks beyond the palette's own display.
    const auto palette = [&](PaletteDisplayMode mode, std::set<Uuid> several, bool reserves = true) {
        PaletteConfiguration configuration = PaletteConfiguration::makeNew("Palette", one);
        configuration.displayMode = mode;
        configuration.multipleDisplayRecordIDs = std::move(several);
        configuration.reserveSpaceInMacOS = reserves;
        return configuration;
    };
    struct Case {
        const char* name;
        std::vector<PaletteConfiguration> palettes;
        std::set<Uuid> attached;
        bool demand;
    };
    // An empty set of several displays falls back to the palette's own display: with one attached,
    // that case demands protection. Once the set names two, only two counts, and attaching one
    // gives false. The mode for every display needs some attached display, so an empty attached
    // set gives false there too.
    const Case cases[] = {
        {"no palettes", {}, {one}, false},
        {"not reserving", {palette(PaletteDisplayMode::thisDisplay, {}, false)}, {one}, false},
        {"this display attached", {palette(PaletteDisplayMode::thisDisplay, {})}, {one}, true},
        {"this display detached", {palette(PaletteDisplayMode::thisDisplay, {})}, {two}, false},
        {"several, none named, single attached", {palette(PaletteDisplayMode::multipleDisplays, {})}, {one}, true},
        {"several, one attached", {palette(PaletteDisplayMode::multipleDisplays, {two})}, {two}, true},
        {"several, none attached", {palette(PaletteDisplayMode::multipleDisplays, {two})}, {one}, false},
        {"every display, one attached", {palette(PaletteDisplayMode::everyDisplay, {})}, {two}, true},
        {"every display, none attached", {palette(PaletteDisplayMode::everyDisplay, {})}, {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screenshotProtectionDemand(c.palettes, c.attached), c.demand) << c.name;
    }
}

// The Dock settings the coordinator stages protection in: staging is recorded and may fail once.
class StagingDock final : public DockReservationSettings {
public:
    // Holds successful stagings only. A failed call leaves no entry, so a failure followed by a
    // retry with true reads as {true}.
    std::vector<bool> staged;
    bool failNextStaging = false;
    // Set and cleared by the tests alone. A finished preparation does not clear it, and changing
    // it sends no signal.
    std::optional<Uuid> pendingReload;

    std::optional<Uuid> pendingAutoHideTimingReloadID() const override { return pendingReload; }
    Expected<void, Error> setScreenshotProtectionEnabled(bool enabled) override {
        // Reading the flag also clears it, so exactly one call fails and the next one succeeds.
        if (std::exchange(failNextStaging, false)) {
            return unexpected(Error::posix(EIO));
        }
        staged.push_back(enabled);
        return {};
    }
    // From here on the overrides describe an idle Dock: no reservation, no restart, nothing
    // concealed. The setters report success and keep nothing.
    std::optional<DockReservation> reservation() const override { return std::nullopt; }
    bool reservationIsConcealed() const override { return false; }
    bool screenshotRestartIsConcealed() const override { return false; }
    std::optional<Error> reservationFailure() const override { return std::nullopt; }
    std::optional<std::string> pendingReservationOrientation() const override { return std::nullopt; }
    bool isTerminating() const override { return false; }
    Expected<void, Error> setReservation(std::optional<DockReservation>, bool) override { return {}; }
    Expected<void, Error> setReservationConcealed(bool, bool) override { return {}; }
    Expected<bool, Error> confirmPendingReservationOrientation() override { return false; }
    std::optional<double> currentTileSize() override { return std::nullopt; }
    bool screenshotCaptureIsActive() const override { return false; }
    bool isPreparingScreenshotDock() const override { return false; }
    void setPreparingScreenshotDock(bool) override {}
    bool isMinimizationTransitioning() const override { return false; }
    bool hasPendingReloads() const override { return false; }
    bool isDockRestarting() const override { return false; }
    Expected<void, Error> setScreenshotRestartConcealed(bool) override { return {}; }
    // Finishes at once and drops the function it is given without calling it.
    Task<void> applyPendingReloadsUnderCoverage(std::function<Expected<void, Error>()>) override { co_return; }
    void resumeDeferredWork() override {}
    Signal<>& changed() override { return changed_; }

private:
    Signal<> changed_;
};

class ScreenshotCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZelmarVekScreenshotCoordinator::Access access;
        access.prepareTiming = [this] {
            calls.push_back("prepare");
            // The flag is copied when the preparation is requested, so a test must set
            // failPreparation beforehand; a later change does not reach a preparation that is
            // already waiting.
            return preparation(&clock, failPreparation);
        };
        access.start = [this](Applications applications) {
            // The number is the count of applications handed over. The provider below returns one,
            // hence "start 1" and "update 1" in the tests.
            calls.push_back("start " + std::to_string(applications.size()));
        };
        access.update = [this](Applications applications) {
            calls.push_back("update " + std::to_string(applications.size()));
        };
        access.stop = [this] { calls.push_back("stop"); };
        coordinator = ZelmarVekScreenshotCoordinator::create(
            dock, [this] { return demand.get(); },
            [] {
                return Applications{{42, "com.apple.screencaptureui", {}}};
            },
            access, executor);
    }

    // A static coroutine with plain parameters keeps what it needs in its own frame. Were the
    // lambda above the coroutine, its captures would have to outlive every suspension.
    static Task<void> preparation(ManualClock* clock, bool fail) {
        co_await sleepUntil(*clock, clock->continuousNow() + std::chrono::seconds(1));
        if (fail) {
            throw Error::posix(EIO);
        }
    }

    void settle() {
        // The first run takes a preparation as far as its sleep, the advance makes that sleep due,
        // and the last run finishes what follows. Without the first run, the sleep would start
        // after the advance and remain pending.
        executor.runUntilIdle();
        clock.advance(std::chrono::seconds(1), executor);
        executor.runUntilIdle();
    }

    ManualExecutor executor;
    ManualClock clock;
    LogCapture log;
    std::shared_ptr<StagingDock> dock = std::make_shared<StagingDock>();
    Observed<bool> demand{false};
    bool failPreparation = false;
    std::vector<std::string> calls;
    // Declared last and so released first, while the executor, clock, demand and call list that
    // its callbacks refer to still exist.
    std::shared_ptr<ZelmarVekScreenshotCoordinator> coordinator;
};

// The first pass stages false even though nothing was on before, and the second start adds no
// further entry.
TEST_F(ScreenshotCoordinatorTest, WithoutDemandProtectionIsStagedOffOnceAndNothingObserved) {
    coordinator->start();
    coordinator->start();
    settle();
    EXPECT_EQ(dock->staged, std::vector<bool>{false});
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(coordinator->transition());
}

TEST_F(ScreenshotCoordinatorTest, AnOwedReloadIsPreparedBeforeObservationStarts) {
    demand.set(true);
    dock->pendingReload = Uuid::random();
    coordinator->start();
    // The clock has not moved, so the preparation is still asleep. Protection is already staged,
    // but the missing "start 1" shows that observation waits for the preparation to end.
    executor.runUntilIdle();
    EXPECT_EQ(dock->staged, std::vector<bool>{true});
    EXPECT_EQ(calls, std::vector<std::string>{"prepare"});
    settle();
    EXPECT_EQ(calls, (std::vector<std::string>{"prepare", "start 1"}));

    // The demand ends: observation stops and protection goes off in the same update.
    dock->pendingReload.reset();
    // The owed reload had to be cleared by hand first, since the fake would go on reporting it
    // after the preparation.
    demand.set(false);
    executor.runUntilIdle();
    EXPECT_EQ(calls.back(), "stop");
    EXPECT_EQ(dock->staged, (std::vector<bool>{true, false}));
}

TEST_F(ScreenshotCoordinatorTest, AFailedStagingIsTriedAgainByTheNextPass) {
    demand.set(true);
    dock->failNextStaging = true;
    coordinator->start();
    // One run without moving the clock covers both the failed pass and the one that stages again,
    // so the retry does not wait for a timer. No reload is owed, which is why calls has no
    // "prepare".
    executor.runUntilIdle();
    EXPECT_TRUE(test_support::logContains(log, "Staging screenshot protection failed: "));
    EXPECT_EQ(dock->staged, std::vector<bool>{true}) << "the pass staged again";
    EXPECT_EQ(calls, std::vector<std::string>{"start 1"});
}

TEST_F(ScreenshotCoordinatorTest, AFailedPreparationStillObservesAndIsRetriedOnRefresh) {
    demand.set(true);
    dock->pendingReload = Uuid::random();
    failPreparation = true;
    coordinator->start();
    // The preparation throws after its second, and "start 1" still follows: a failed reload must
    // not leave captures unobserved.
    settle();
    EXPECT_TRUE(coordinator->timingPreparationFailed());
    EXPECT_TRUE(test_support::logContains(log, "Completing masked screenshot Dock reload failed: "));
    EXPECT_TRUE(test_support::logContains(log, ". Recovery remains journaled."));
    EXPECT_EQ(calls, (std::vector<std::string>{"prepare", "start 1"}));

    failPreparation = false;
    dock->pendingReload.reset();
    // Clearing pendingReload sends no signal, so the refresh is asked for directly. No reload is
    // owed any more, yet "prepare" runs again, which shows that the earlier failure alone is
    // enough to bring a retry. The applications are updated before it.
    coordinator->refreshApplications();
    settle();
    EXPECT_FALSE(coordinator->timingPreparationFailed());
    EXPECT_EQ(calls, (std::vector<std::string>{"prepare", "start 1", "update 1", "prepare"}));
}

TEST_F(ScreenshotCoordinatorTest, StopEndsObservationStagesOffAndCompletesTheOwedReload) {
    demand.set(true);
    coordinator->start();
    executor.runUntilIdle();
    ASSERT_TRUE(coordinator->isObservingCaptures());
    // The reload becomes owed only after the start, so calls holds no "prepare" yet and the one
    // seen later belongs to the stop.
    dock->pendingReload = Uuid::random();
    coordinator->stop();
    // The executor has not run since stop(), so ending the observation and staging protection off
    // both happen inside that call. Only the preparation is left for the executor.
    EXPECT_EQ(calls, (std::vector<std::string>{"start 1", "stop"}));
    EXPECT_EQ(dock->staged, (std::vector<bool>{true, false}));
    settle();
    EXPECT_EQ(calls.back(), "prepare");
    // Demand changes after the stop bring nothing back.
    demand.set(false);
    // Demand goes off and on again, so its value really changes. Were the coordinator still
    // listening, another true would be staged.
    demand.set(true);
    settle();
    EXPECT_EQ(dock->staged, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace zelmar
