#include "dock/mirror/zelmar_vek_dock_badge_monitor.h"

#include "model/palettes/palette_configuration.h"

#include "support/palette/palette_content_fixtures.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"

#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Change = ZelmarVekDockChange;
using test_support::Cell;

// An access whose reads take one second of the manual clock and answer what the Dock showed when the
// read began, as far as it was demanded.
class ScriptedDockAccess final : public ZelmarVekDockBadgeAccessing {
public:
    struct Read {
        DockAccessibilityDemand demand;
        Change change;
        bool operator==(const Read&) const = default;
    };

    explicit ScriptedDockAccess(ManualClock& clock) : clock_(clock) {}

    bool isTrusted() const override { return trusted; }
    Task<ZelmarVekDockSnapshot> snapshot(DockAccessibilityDemand demand, Change change) override {
        reads.push_back({demand, std::move(change)});
        ZelmarVekDockSnapshot demanded;
        if (demand.notificationBadges) {
            demanded.badgeLabelsByBundleIdentifier = dock.badgeLabelsByBundleIdentifier;
        }
        if (demand.handoff) {
            demanded.handoffActivity = dock.handoffActivity;
        }
        return slowly(&clock_, std::move(demanded));
    }
    // With `checksOffMain`, a check waits in `checks` for the test to answer it, as a worker would.
    void check(DockAccessibilityDemand demand, Change change, ZelmarVekDockSnapshot shown,
               std::function<void()> changed) override {
        if (!checksOffMain) {
            changed();
            return;
        }
        checks.push_back({demand, std::move(change), std::move(shown), std::move(changed)});
    }
    // With `standsChecks`, the checks stand in `standing` until the monitor ends them.
    std::optional<Cancel> standChecks(DockAccessibilityDemand demand, ZelmarVekDockSnapshot shown,
                                      std::vector<CheckTick> ticks, std::function<void(Change)> changed) override {
        if (!standsChecks) {
            return std::nullopt;
        }
        auto ended = std::make_shared<bool>(false);
        standing.push_back({demand, std::move(shown), std::move(ticks), std::move(changed), ended});
        return [ended] { *ended = true; };
    }
    bool pressHandoffItem() override {
        ++presses;
        return pressSucceeds;
    }
    void startObserving(DockAccessibilityDemand, ChangeHandler onChange) override {
        ++starts;
        handler = std::move(onChange);
    }
    void stopObserving() override {
        ++stops;
        handler = nullptr;
    }

    struct Check {
        DockAccessibilityDemand demand;
        Change change;
        ZelmarVekDockSnapshot shown;
        std::function<void()> changed;
    };

    struct Standing {
        DockAccessibilityDemand demand;
        ZelmarVekDockSnapshot shown;
        std::vector<CheckTick> ticks;
        std::function<void(Change)> changed;
        std::shared_ptr<bool> ended;
    };
    // The standing checks not ended.
    std::size_t standingNow() const {
        return static_cast<std::size_t>(
            std::count_if(standing.begin(), standing.end(), [](const Standing& check) { return !*check.ended; }));
    }

    bool trusted = true;
    bool pressSucceeds = true;
    bool standsChecks = false;
    std::vector<Standing> standing;
    bool checksOffMain = false;
    std::vector<Check> checks;
    ZelmarVekDockSnapshot dock;
    std::vector<Read> reads;
    ChangeHandler handler;
    int starts = 0;
    int stops = 0;
    int presses = 0;

private:
    static Task<ZelmarVekDockSnapshot> slowly(ManualClock* clock, ZelmarVekDockSnapshot snapshot) {
        co_await sleepFor(*clock, 1s);
        co_return snapshot;
    }

    ManualClock& clock_;
};

HandoffActivityDescriptor handoff(const std::string& name) {
    HandoffActivityDescriptor descriptor;
    descriptor.applicationName = name;
    descriptor.sourceDevice = HandoffSourceDevice::iPhone;
    return descriptor;
}

class DockBadgeMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        access.dock.badgeLabelsByBundleIdentifier = {{"com.example.Mail", "3"}};
        access.dock.handoffActivity = handoff("Notes");
    }

    // Runs what is due, then lets every read in flight finish.
    void settle() {
        executor.runUntilIdle();
        for (int i = 0; i < 8 && monitor->isRefreshing(); ++i) {
            clock.advance(1s, executor);
        }
        executor.runUntilIdle();
    }

    // Turns the clock a second at a time until a reconciliation has begun a read.
    void untilAReconciliationReads() {
        for (int second = 0; second < 10 && !monitor->isRefreshing(); ++second) {
            clock.advance(1s, executor);
            executor.runUntilIdle();
        }
        ASSERT_TRUE(monitor->isRefreshing());
    }

    // Turns the clock a second at a time until the access was asked to check the values once.
    void untilAValuesCheck() {
        access.checks.clear();
        for (int second = 0; second < 10 && access.checks.empty(); ++second) {
            clock.advance(1s, executor);
            executor.runUntilIdle();
        }
        ASSERT_EQ(access.checks.size(), 1U);
    }

    ManualExecutor executor;
    ManualClock clock;
    TickGrid ticks{10s};
    ScriptedDockAccess access{clock};
    // Scheduled reconciliations by interval, so that restarts can be told.
    std::vector<Duration> scheduled;
    std::shared_ptr<ZelmarVekDockBadgeMonitor> monitor = ZelmarVekDockBadgeMonitor::create(
        access, executor, 10, [this](Duration interval, std::function<bool()> handler) {
            scheduled.push_back(interval);
            return ZelmarVekDockBadgeMonitor::taskReconciliationScheduler(executor, clock, ticks)(interval,
                                                                                                  std::move(handler));
        });
};

TEST_F(DockBadgeMonitorTest, MirrorsTheDockWhileDemandedAndTrusted) {
    monitor->setDemand({true, true});
    settle();
    EXPECT_EQ(monitor->badgeLabelsByBundleIdentifier(),
              (std::map<std::string, std::string>{{"com.example.mail", "3"}}));
    EXPECT_EQ(monitor->handoffActivity(), handoff("Notes"));
    EXPECT_TRUE(monitor->isObservingChanges());
    EXPECT_EQ(access.reads, (std::vector<ScriptedDockAccess::Read>{{{true, true}, Change::values()}}));
    EXPECT_EQ(scheduled, (std::vector<Duration>{10s, 60s}));

    // The same demand again changes nothing and reads nothing.
    monitor->setDemand({true, true});
    settle();
    EXPECT_EQ(access.reads.size(), 1U);
    EXPECT_EQ(access.starts, 1);
}

TEST_F(DockBadgeMonitorTest, AFeatureNoLongerDemandedGoesBeforeAnyRead) {
    monitor->setDemand({true, true});
    settle();
    monitor->setDemand({true, false});
    EXPECT_FALSE(monitor->handoffActivity());
    EXPECT_EQ(monitor->badgeLabelsByBundleIdentifier().size(), 1U);

    // No demand at all: nothing observed and nothing shown.
    monitor->setDemand({false, false});
    EXPECT_TRUE(monitor->badgeLabelsByBundleIdentifier().empty());
    EXPECT_FALSE(monitor->isObservingChanges());
    EXPECT_EQ(access.stops, 1);
}

TEST_F(DockBadgeMonitorTest, IdentifiersDifferingInCaseBecomeOneEntryTheLastSortedWins) {
    access.dock.badgeLabelsByBundleIdentifier = {{"com.example.MAIL", "1"}, {"com.example.mail", "2"}};
    monitor->setDemand({true, false});
    settle();
    EXPECT_EQ(monitor->badgeLabelsByBundleIdentifier(),
              (std::map<std::string, std::string>{{"com.example.mail", "2"}}));
}

TEST_F(DockBadgeMonitorTest, RequestsBeforeAReadMergeIntoOneAndThoseDuringItAreReadNextBySameTask) {
    struct Case {
        std::vector<Change> requests;
        Change read;
    };
    const Change one{Change::Kind::elements, {1}};
    const Change two{Change::Kind::elements, {2}};
    const Case cases[] = {
        {{one, two}, Change{Change::Kind::elements, {1, 2}}},
        {{one, two, Change::values()}, Change::values()},
        {{one, Change::values(), Change::topology()}, Change::topology()},
    };
    monitor->setDemand({true, false});
    settle();
    for (const Case& c : cases) {
        access.reads.clear();
        // A read in flight: what arrives meanwhile waits for the next one.
        monitor->refreshBadgeValues();
        executor.runUntilIdle();
        ASSERT_EQ(access.reads.size(), 1U);
        for (const Change& request : c.requests) {
            access.handler(request);
        }
        settle();
        ASSERT_EQ(access.reads.size(), 2U);
        EXPECT_EQ(access.reads[1].change, c.read);
        EXPECT_FALSE(monitor->isRefreshing());
    }
}

TEST_F(DockBadgeMonitorTest, AReadFinishingAfterStopOrADemandChangeIsDropped) {
    monitor->setDemand({true, true});
    executor.runUntilIdle();
    ASSERT_TRUE(monitor->isRefreshing());
    monitor->stop();
    settle();
    EXPECT_TRUE(monitor->badgeLabelsByBundleIdentifier().empty());
    EXPECT_FALSE(monitor->handoffActivity());

    // Here the read for badges and Handoff is overtaken by a demand for badges only.
    monitor->setDemand({true, true});
    executor.runUntilIdle();
    monitor->setDemand({true, false});
    access.dock.badgeLabelsByBundleIdentifier = {};
    settle();
    EXPECT_FALSE(monitor->handoffActivity());
    EXPECT_TRUE(monitor->badgeLabelsByBundleIdentifier().empty());
}

TEST_F(DockBadgeMonitorTest, TrustLostMidReadShowsNothingAndGrantingItBringsTheMirrorBack) {
    monitor->setDemand({true, true});
    executor.runUntilIdle();
    access.trusted = false;
    settle();
    EXPECT_TRUE(monitor->badgeLabelsByBundleIdentifier().empty());
    EXPECT_FALSE(monitor->openHandoffItem());
    EXPECT_EQ(access.presses, 0);

    monitor->updateObservation();
    EXPECT_FALSE(monitor->isObservingChanges());
    access.trusted = true;
    monitor->updateObservation();
    settle();
    EXPECT_EQ(monitor->handoffActivity(), handoff("Notes"));
}

TEST_F(DockBadgeMonitorTest, HandoffPressNeedsAnItemAndAFailedOneReadsTheValuesAgain) {
    monitor->setDemand({true, false});
    settle();
    EXPECT_FALSE(monitor->openHandoffItem()) << "Handoff is not demanded";
    access.dock.handoffActivity.reset();
    monitor->setDemand({true, true});
    settle();
    EXPECT_FALSE(monitor->openHandoffItem()) << "the Dock offers no Handoff item";
    EXPECT_EQ(access.presses, 0);

    access.dock.handoffActivity = handoff("Notes");
    monitor->refreshBadgeValues();
    settle();
    EXPECT_TRUE(monitor->openHandoffItem());
    access.pressSucceeds = false;
    access.reads.clear();
    EXPECT_FALSE(monitor->openHandoffItem());
    executor.runUntilIdle();
    EXPECT_EQ(access.reads, (std::vector<ScriptedDockAccess::Read>{{{true, true}, Change::values()}}));
    EXPECT_EQ(access.presses, 2);
}

TEST_F(DockBadgeMonitorTest, ReconcilesValuesEveryIntervalAndTheTreeEveryMinute) {
    monitor->setDemand({true, false});
    settle();
    access.reads.clear();
    for (int second = 0; second < 60; ++second) {
        clock.advance(1s, executor);
    }
    executor.runUntilIdle();
    std::vector<Change> changes;
    for (const ScriptedDockAccess::Read& read : access.reads) {
        changes.push_back(read.change);
    }
    // Each value reconciliation waits 10 s after the one before; a read takes 1 s of its own.
    EXPECT_EQ(changes.size(), 6U);
    EXPECT_EQ(changes.back(), Change::topology());

    // A new interval restarts the value reconciliation only; the same one twice does nothing.
    monitor->setReconciliationInterval(61);
    monitor->setReconciliationInterval(60);
    EXPECT_EQ(scheduled, (std::vector<Duration>{10s, 60s, 60s}));
    EXPECT_EQ(monitor->reconciliationInterval(), 60s);

    // Without demand nothing more is read.
    monitor->setDemand({false, false});
    access.reads.clear();
    clock.advance(120s, executor);
    executor.runUntilIdle();
    EXPECT_TRUE(access.reads.empty());
}

// The program gives back what a reconciliation ran once its read is applied: told once per
// reconciliation, after what it read is shown and after any read that joined it, and never for the
// reads the Dock's notices ask for.
TEST_F(DockBadgeMonitorTest, TellsWhenTheReadAReconciliationAskedForIsApplied) {
    std::vector<std::map<std::string, std::string>> shownWhenTold;
    const Connection told =
        monitor->reconciled().connect([&] { shownWhenTold.push_back(monitor->badgeLabelsByBundleIdentifier()); });
    monitor->setDemand({true, false});
    settle();
    access.handler(Change::values());
    settle();
    EXPECT_TRUE(shownWhenTold.empty()) << "the first read and a notice's are no reconciliation";

    access.dock.badgeLabelsByBundleIdentifier = {{"com.example.Mail", "4"}};
    untilAReconciliationReads();
    // A notice during the read is read next by the same task, and told with it.
    access.handler(Change::values());
    clock.advance(1s, executor);
    executor.runUntilIdle();
    EXPECT_TRUE(shownWhenTold.empty()) << "the joined read is still to come";
    settle();
    EXPECT_EQ(shownWhenTold, (std::vector<std::map<std::string, std::string>>{{{"com.example.mail", "4"}}}));

    // A reconciliation whose read a stop dropped tells nothing, neither do the reads after a restart.
    untilAReconciliationReads();
    monitor->stop();
    monitor->setDemand({true, false});
    settle();
    access.handler(Change::values());
    settle();
    EXPECT_EQ(shownWhenTold.size(), 1U);
}

// An idle values tick only has the access check the values against the last read: the same values
// leave the main thread alone, and only a change found is read and shown.
TEST_F(DockBadgeMonitorTest, AValuesTickChecksTheLastReadAndReadsOnlyWhatChanged) {
    access.checksOffMain = true;
    monitor->setDemand({true, false});
    settle();
    access.reads.clear();
    untilAValuesCheck();
    EXPECT_EQ(access.checks[0].shown.badgeLabelsByBundleIdentifier, access.dock.badgeLabelsByBundleIdentifier);
    EXPECT_TRUE(access.reads.empty());
    EXPECT_FALSE(monitor->isRefreshing());
    EXPECT_TRUE(executor.isIdle()) << "an unchanged tick posts nothing to the main thread";

    access.dock.badgeLabelsByBundleIdentifier = {{"com.example.Mail", "4"}};
    access.checks[0].changed();
    settle();
    EXPECT_EQ(access.reads, (std::vector<ScriptedDockAccess::Read>{{{true, false}, Change::values()}}));
    EXPECT_EQ(monitor->badgeLabelsByBundleIdentifier(),
              (std::map<std::string, std::string>{{"com.example.mail", "4"}}));

    // A check answered after a stop reads nothing.
    access.reads.clear();
    untilAValuesCheck();
    monitor->stop();
    access.checks[0].changed();
    settle();
    EXPECT_TRUE(access.reads.empty());
}

// The minute's topology tick checks the Dock the same way: the same tree posts nothing to the main
// thread, and a difference found is read as the topology change it is.
TEST_F(DockBadgeMonitorTest, ATopologyTickChecksTheLastReadAndReadsOnlyWhatChanged) {
    access.checksOffMain = true;
    monitor->setDemand({true, false});
    settle();
    access.reads.clear();
    for (auto second = 1s; second <= ZelmarVekDockBadgeMonitor::kTopologyReconciliationInterval; second += 1s) {
        clock.advance(1s, executor);
        executor.runUntilIdle();
    }
    const auto topology = std::find_if(access.checks.begin(), access.checks.end(),
                                       [](const auto& check) { return check.change == Change::topology(); });
    ASSERT_NE(topology, access.checks.end());
    EXPECT_EQ(topology->shown.badgeLabelsByBundleIdentifier, access.dock.badgeLabelsByBundleIdentifier);
    EXPECT_TRUE(access.reads.empty());
    EXPECT_TRUE(executor.isIdle()) << "an unchanged tree posts nothing to the main thread";

    topology->changed();
    settle();
    EXPECT_EQ(access.reads, (std::vector<ScriptedDockAccess::Read>{{{true, false}, Change::topology()}}));
}

// Each tick keeps to the main thread's grid whatever its handler took, so the values' sixth tick, the
// tree's minute and a minute's job started later (the wallpaper poll) fall due at the same instant,
// one wake of the main thread.
TEST(DockBadgeReconciliationScheduler, TicksKeepToTheGridSoThatMeetingIntervalsShareAnInstant) {
    ManualExecutor executor;
    ManualClock clock;
    TickGrid ticks{10s};
    const ZelmarVekDockBadgeMonitor::ReconciliationScheduler schedule =
        ZelmarVekDockBadgeMonitor::taskReconciliationScheduler(executor, clock, ticks);
    const ContinuousInstant start = clock.continuousNow();
    std::vector<ContinuousInstant> values;
    std::vector<ContinuousInstant> tree;
    std::vector<ContinuousInstant> later;
    const ZelmarVekDockBadgeMonitor::Cancel cancelValues = schedule(10s, [&] {
        values.push_back(clock.continuousNow());
        // A handler takes a while.
        clock.advance(5ms);
        return true;
    });
    const ZelmarVekDockBadgeMonitor::Cancel cancelTree = schedule(60s, [&] {
        tree.push_back(clock.continuousNow());
        return true;
    });
    clock.advance(195ms, executor);
    TaskHandle<void> minute = spawn(executor, repeatOnGrid(clock, ticks, 60s, [&] {
                                        later.push_back(clock.continuousNow());
                                        return true;
                                    }));
    clock.advance(61s, executor);
    ASSERT_EQ(values.size(), 6U);
    ASSERT_EQ(tree.size(), 1U);
    ASSERT_EQ(later.size(), 1U);
    EXPECT_EQ(values.back(), start + 60s);
    EXPECT_EQ(tree.front(), start + 60s);
    EXPECT_EQ(later.front(), start + 60s) << "joined the grid, 195 ms short of a minute after it started";

    // A tick that comes late joins the grid again.
    clock.sleepMachine(35s);
    executor.runUntilIdle();
    ASSERT_EQ(values.size(), 7U);
    clock.advance(14s, executor);
    ASSERT_EQ(values.size(), 8U);
    EXPECT_EQ(values.back(), start + 110s);
    minute.cancel();
    cancelValues();
    cancelTree();
    executor.runUntilIdle();
}

// An access that can check off the main thread takes both reconciliations once a read is shown: the
// monitor's own ticks end, a difference it finds is read (and told as a reconciliation's), any read
// ends the checks and brings the monitor's ticks back until the read is applied, and a new interval
// stands them again with it.
TEST_F(DockBadgeMonitorTest, AnAccessThatStandsChecksTakesTheTicksWhileTheLastReadIsShown) {
    access.standsChecks = true;
    int told = 0;
    const Connection reconciled = monitor->reconciled().connect([&] { ++told; });
    monitor->setDemand({true, false});
    settle();
    ASSERT_EQ(access.standingNow(), 1U);
    const ScriptedDockAccess::Standing& first = access.standing.back();
    EXPECT_EQ(first.shown.badgeLabelsByBundleIdentifier, access.dock.badgeLabelsByBundleIdentifier);
    ASSERT_EQ(first.ticks.size(), 2U);
    EXPECT_EQ(first.ticks[0].interval, 10s);
    EXPECT_EQ(first.ticks[0].change, Change::values());
    EXPECT_EQ(first.ticks[1].interval, ZelmarVekDockBadgeMonitor::kTopologyReconciliationInterval);
    EXPECT_EQ(first.ticks[1].change, Change::topology());
    access.reads.clear();
    clock.advance(120s, executor);
    executor.runUntilIdle();
    EXPECT_TRUE(access.reads.empty()) << "the monitor's own ticks ended";

    access.dock.badgeLabelsByBundleIdentifier = {{"com.example.Mail", "4"}};
    access.standing.back().changed(Change::topology());
    EXPECT_EQ(access.standingNow(), 0U) << "the read ends the checks";
    settle();
    EXPECT_EQ(access.reads, (std::vector<ScriptedDockAccess::Read>{{{true, false}, Change::topology()}}));
    EXPECT_EQ(told, 1);
    ASSERT_EQ(access.standingNow(), 1U);
    EXPECT_EQ(access.standing.back().shown.badgeLabelsByBundleIdentifier, access.dock.badgeLabelsByBundleIdentifier);

    // A notice's read ends them too; they stand again after it.
    access.handler(Change::values());
    EXPECT_EQ(access.standingNow(), 0U);
    settle();
    EXPECT_EQ(access.standingNow(), 1U);

    monitor->setReconciliationInterval(20);
    ASSERT_EQ(access.standingNow(), 1U);
    EXPECT_EQ(access.standing.back().ticks[0].interval, 20s);

    // A change answered after a stop reads nothing, and nothing stands.
    const std::function<void(Change)> late = access.standing.back().changed;
    monitor->stop();
    EXPECT_EQ(access.standingNow(), 0U);
    access.reads.clear();
    late(Change::values());
    settle();
    EXPECT_TRUE(access.reads.empty());
}

TEST_F(DockBadgeMonitorTest, IntervalIsWholeSecondsWithinOneToSixty) {
    const std::pair<double, std::chrono::seconds> cases[] = {{0, 1s},   {-5, 1s},  {1.9, 1s}, {2, 2s},
                                                             {7.5, 7s}, {61, 60s}, {600, 60s}};
    for (const auto& [given, expected] : cases) {
        monitor->setReconciliationInterval(given);
        EXPECT_EQ(monitor->reconciliationInterval(), expected) << given;
    }
}

TEST_F(DockBadgeMonitorTest, BadgeTextShowsOnlyOnBadgedApplicationsOfPalettesThatShowIt) {
    access.dock.badgeLabelsByBundleIdentifier = {{"com.example.Mail", "3"}, {"com.example.Missing", "5"}};
    monitor->setDemand({true, false});
    settle();

    PaletteConfiguration shows;
    shows.showsRunningApplicationNotificationBadges = true;
    PaletteConfiguration hides = shows;
    hides.hideNotificationBadgesForBundleIdentifiers = {"COM.EXAMPLE.MAIL"};
    PaletteConfiguration off;
    off.showsRunningApplicationNotificationBadges = false;

    const Cell mail = test_support::runningCell(test_support::runningApplication("com.example.Mail", 20, 0, "Mail"));
    ResolvedItem missing =
        test_support::resolvedItem(test_support::pinnedItem(1, PaletteItemKind::app, "Missing"), "com.example.Missing");
    missing.status = ResolvedState::Status::missing;
    ResolvedItem present = missing;
    present.status = ResolvedState::Status::resolved;

    struct Case {
        const char* what;
        Cell cell;
        const PaletteConfiguration* palette;
        std::optional<std::string> label;
    };
    const Case cases[] = {
        {"running application", mail, &shows, "3"},
        {"badge exclusion", mail, &hides, std::nullopt},
        {"palette without badges", mail, &off, std::nullopt},
        {"resolved application item", test_support::fileCell(present), &shows, "5"},
        {"missing application item", test_support::fileCell(missing), &shows, std::nullopt},
        {"saved application", test_support::savedCell("com.example.Mail"), &shows, std::nullopt},
        {"Handoff", test_support::handoffCell("Mail"), &shows, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(monitor->badgeLabel(c.cell, *c.palette), c.label) << c.what;
    }
}

TEST_F(DockBadgeMonitorTest, AnUntrustedAccessKeepsTheMonitorIdle) {
    access.trusted = false;
    monitor->setDemand({true, true});
    settle();
    EXPECT_FALSE(monitor->isObservingChanges());
    EXPECT_TRUE(access.reads.empty());
    EXPECT_EQ(access.starts, 0);
    EXPECT_TRUE(monitor->badgeLabelsByBundleIdentifier().empty());
}

TEST_F(DockBadgeMonitorTest, ReleasedWhileReadingItsTasksEndQuietly) {
    monitor->setDemand({true, true});
    executor.runUntilIdle();
    ASSERT_TRUE(monitor->isRefreshing());
    monitor.reset();
    clock.advance(120s, executor);
    executor.runUntilIdle();
    EXPECT_EQ(access.reads.size(), 1U);
}

} // namespace
} // namespace zelmar
