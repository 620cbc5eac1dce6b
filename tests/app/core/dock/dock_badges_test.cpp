/*
 * Drives the Dock badge monitor against a simulated Dock and checks what it publishes. A test
 * changes the simulated Dock or the permissions, sets which kinds of data are demanded, then runs
 * the manual executor until idle so that the reads and their publication complete before it looks
 * at the results. The remaining tests need no simulated world: they cover the clamping of the
 * reconciliation interval, the disabled access and the merging of change notices.
 */
#include "central/zelmar_model.h"
#include "dock/mirror/dock_badge_text.h"
#include "dock/mirror/zelmar_vek_dock_badge_monitor.h"
#include "dock/mirror/zelmar_vek_dock_badge_system_access.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_windows.h"

#include "support/palette/palette_content_fixtures.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/async/clocks/manual_clock.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using platform::sim::SimHandoffItem;

constexpr const char* kFinder = "com.apple.finder";

// The clock and tick grid are static, so they outlive every monitor made here. Nothing in these
// tests advances this clock, which is separate from the fixture's, so updates they see come from
// demand, observation or an explicit updateObservation rather than from elapsed time.
std::shared_ptr<ZelmarVekDockBadgeMonitor> makeMonitor(ZelmarVekDockBadgeAccessing& access, Executor& executor) {
    static ManualClock clock;
    static TickGrid ticks{std::chrono::seconds(10)};
    return ZelmarVekDockBadgeMonitor::create(
        access, executor, 10, ZelmarVekDockBadgeMonitor::taskReconciliationScheduler(executor, clock, ticks));
}

// Turns the badge setting on in an otherwise default palette, so that a missing label in the cell
// test points to the published labels and not to the setting.
PaletteConfiguration showingBadges() {
    PaletteConfiguration palette;
    palette.showsRunningApplicationNotificationBadges = true;
    return palette;
}

class DockBadgesTest : public platform::sim::SimWorldTest {
protected:
    // The base set-up has to run first, because the access is built from the simulated host and
    // the monitor from that access.
    void SetUp() override {
        SimWorldTest::SetUp();
        access = systemAccess();
        monitor = makeMonitor(*access, executor);
    }

    // The Dock is read on the manual executor too, and deadlines are measured on the manual clock.
    std::shared_ptr<ZelmarVekDockBadgeSystemAccess> systemAccess() {
        // One time source in seconds serves the snapshot background, the bundle identifier
        // resolver and the access, so their times are comparable. It captures the fixture, which
        // must therefore outlive whatever holds it.
        const auto uptime = [this] { return std::chrono::duration<double>(clock.now().time_since_epoch()).count(); };
        ZelmarVekDockBadgeSystemAccess::Environment environment;
        environment.accessibility = host.accessibility;
        environment.runningApplications = host.runningApplications;
        environment.mainExecutor = &executor;
        DockSnapshotBackground background;
        background.now = uptime;
        background.mainExecutor = &executor;
        environment.snapshotSource = std::make_shared<ZelmarVekDockSnapshotSource>(
            host.accessibility,
            ZelmarVekDockBundleIdentifierResolver::makeStandard(host.fileSystem, host.bundles, executor, uptime),
            executor, std::move(background));
        environment.now = uptime;
        return ZelmarVekDockBadgeSystemAccess::create(std::move(environment));
    }

    // The monitor is given this access by reference. Members are destroyed in reverse order, so
    // keeping the access declared first means the monitor goes before it.
    std::shared_ptr<ZelmarVekDockBadgeSystemAccess> access;
    std::shared_ptr<ZelmarVekDockBadgeMonitor> monitor;
};

TEST_F(DockBadgesTest, TrustedMonitorMirrorsTheDocksLabelsAndHandoffItem) {
    world->dock().setStatusLabel(kFinder, "3");
    // The title is padded on purpose: "  Notes\n" must come out as "Notes", and the device
    // identifier with its "-15" suffix must still be recognised as an iPhone.
    world->dock().setHandoffItem(SimHandoffItem{"  Notes\n", "com.apple.iphone-15"});
    // The first flag demands badge labels and the second the Handoff item.
    monitor->setDemand({true, true});
    executor.runUntilIdle();

    EXPECT_EQ(monitor->badgeLabelsByBundleIdentifier(), (std::map<std::string, std::string>{{kFinder, "3"}}));
    ASSERT_TRUE(monitor->handoffActivity());
    EXPECT_EQ(monitor->handoffActivity()->applicationName, "Notes");
    EXPECT_EQ(monitor->handoffActivity()->sourceDevice, HandoffSourceDevice::iPhone);
    // The application behind the title is the one running under that name.
    EXPECT_TRUE(monitor->handoffActivity()->applicationBundleIdentifier);
    EXPECT_TRUE(monitor->handoffActivity()->applicationBundleURL);

    // A change in the Dock is read again while the monitor observes it.
    world->dock().setStatusLabel(kFinder, "");
    // An empty status label and an absent item both have to clear what was published earlier, not
    // leave the old values standing.
    world->dock().setHandoffItem(std::nullopt);
    executor.runUntilIdle();
    EXPECT_TRUE(monitor->badgeLabelsByBundleIdentifier().empty());
    EXPECT_FALSE(monitor->handoffActivity());
}

TEST_F(DockBadgesTest, CellLabelFollowsThePublishedLabelsWhateverTheIdentifiersCase) {
    using test_support::Cell;
    // The cell says "com.apple.Finder" while the Dock label is set under "com.apple.finder", so
    // the lookup has to ignore case.
    const Cell finder =
        test_support::runningCell(test_support::runningApplication("com.apple.Finder", 10, 0, "Finder"));
    const Cell other = test_support::runningCell(test_support::runningApplication("com.example.Other", 11, 1, "Other"));
    // A window cell made without a running application has no badge to look up, even while other
    // labels are published.
    const Cell noApplication = test_support::windowCell(7, "Notes");
    const PaletteConfiguration palette = showingBadges();
    monitor->setDemand({true, false});
    executor.runUntilIdle();
    EXPECT_FALSE(monitor->badgeLabel(finder, palette));

    world->dock().setStatusLabel(kFinder, "3");
    executor.runUntilIdle();
    EXPECT_EQ(monitor->badgeLabel(finder, palette), "3");
    EXPECT_FALSE(monitor->badgeLabel(other, palette));
    EXPECT_FALSE(monitor->badgeLabel(noApplication, palette));

    // A label that changes or goes shows at the next ask.
    world->dock().setStatusLabel(kFinder, "12");
    executor.runUntilIdle();
    EXPECT_EQ(monitor->badgeLabel(finder, palette), "12");
    world->dock().setStatusLabel(kFinder, "");
    executor.runUntilIdle();
    EXPECT_FALSE(monitor->badgeLabel(finder, palette));
}

// A label the Dock draws nothing for shows no badge; one of any length shows a few characters.
TEST_F(DockBadgesTest, BlankOrOverlongLabelsShowWhatTheDockShows) {
    monitor->setDemand({true, false});
    // Ten thousand nines are published as exactly kDockBadgeTextLimit nines, so the cut happens
    // before the label reaches the map.
    world->dock().setStatusLabel(kFinder, std::string(10'000, '9'));
    executor.runUntilIdle();
    EXPECT_EQ(monitor->badgeLabelsByBundleIdentifier(),
              (std::map<std::string, std::string>{{kFinder, std::string(kDockBadgeTextLimit, '9')}}));
    // U+200F is the invisible right-to-left mark. Stripping spaces alone would leave it behind and
    // publish a badge with nothing to see.
    world->dock().setStatusLabel(kFinder, " \u200F ");
    executor.runUntilIdle();
    EXPECT_TRUE(monitor->badgeLabelsByBundleIdentifier().empty());
}

TEST_F(DockBadgesTest, MonitorReadsOnlyWhatIsDemanded) {
    world->dock().setStatusLabel(kFinder, "•");
    world->dock().setHandoffItem(SimHandoffItem{"Safari", "com.apple.ipad-7"});
    // Labels are not demanded here, so the map must stay empty although the Dock does carry one.
    monitor->setDemand({false, true});
    executor.runUntilIdle();
    EXPECT_TRUE(monitor->badgeLabelsByBundleIdentifier().empty());
    ASSERT_TRUE(monitor->handoffActivity());
    EXPECT_EQ(monitor->handoffActivity()->sourceDevice, HandoffSourceDevice::iPad);

    // Without demand it stops observing and shows nothing.
    monitor->setDemand({false, false});
    executor.runUntilIdle();
    EXPECT_FALSE(monitor->isObservingChanges());
    EXPECT_FALSE(monitor->handoffActivity());
}

TEST_F(DockBadgesTest, UntrustedAccessShowsNothingAndPressesNothing) {
    world->dock().setStatusLabel(kFinder, "3");
    world->dock().setHandoffItem(SimHandoffItem{"Notes", "com.apple.mac"});
    // Permission is withdrawn before the demand is set, so the monitor never gets a trusted start
    // in this first half.
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);
    monitor->setDemand({true, true});
    executor.runUntilIdle();

    EXPECT_FALSE(monitor->isObservingChanges());
    EXPECT_TRUE(monitor->badgeLabelsByBundleIdentifier().empty());
    EXPECT_FALSE(monitor->handoffActivity());
    // The return value and the simulated Dock's press count are checked together, so a press that
    // was made but reported as failed would also be caught.
    EXPECT_FALSE(monitor->openHandoffItem());
    EXPECT_EQ(world->dock().handoffPresses(), 0);

    // Granting Accessibility takes effect at the next re-check.
    world->permissions().setGranted(platform::sim::Permission::accessibility, true);
    // The demand has not changed since the refusal, so this call is what makes the monitor look at
    // the permission again and start observing.
    monitor->updateObservation();
    executor.runUntilIdle();
    EXPECT_TRUE(monitor->handoffActivity());
    EXPECT_TRUE(monitor->openHandoffItem());
    EXPECT_EQ(world->dock().handoffPresses(), 1);
}

TEST_F(DockBadgesTest, HandoffTitleEmptyAfterTrimmingIsNoItem) {
    // Trimming " \n " leaves an empty title, which counts as no item even though the device
    // identifier is valid.
    world->dock().setHandoffItem(SimHandoffItem{" \n ", "com.apple.iphone"});
    monitor->setDemand({false, true});
    executor.runUntilIdle();
    EXPECT_FALSE(monitor->handoffActivity());
}

TEST_F(DockBadgesTest, ReadFinishingAfterStopPublishesNothing) {
    world->dock().setHandoffItem(SimHandoffItem{"Notes", "com.apple.iphone"});
    monitor->setDemand({false, true});
    // Stopping before the executor has run leaves the work queued by setDemand pending; when it
    // runs afterwards, its result must be dropped.
    monitor->stop();
    executor.runUntilIdle();
    EXPECT_FALSE(monitor->handoffActivity());
    // Running once more after the monitor is released lets anything still queued finish without
    // it.
    monitor.reset();
    executor.runUntilIdle();
}

TEST(DockBadgeMonitorInterval, IsWholeSecondsWithinOneToSixty) {
    const std::unique_ptr<ZelmarVekDockBadgeAccessing> disabled = ZelmarModel::makeDisabledDockBadgeAccess();
    ManualExecutor executor;
    const std::shared_ptr<ZelmarVekDockBadgeMonitor> monitor = makeMonitor(*disabled, executor);
    // Fractions are cut off, not rounded, so 1.9 gives 1 and 7.5 gives 7. The result is held
    // between 1 and 60: 0 is raised to 1 and 600 is lowered to 60.
    const std::pair<double, double> cases[] = {{0, 1}, {1.9, 1}, {2, 2}, {7.5, 7}, {60, 60}, {600, 60}};
    for (const auto& [given, expected] : cases) {
        monitor->setReconciliationInterval(given);
        EXPECT_EQ(monitor->reconciliationInterval(), std::chrono::seconds(static_cast<int>(expected))) << given;
    }
}

TEST(DisabledDockBadgeAccess, IsNeverTrustedAndReadsPressesAndObservesNothing) {
    const std::unique_ptr<ZelmarVekDockBadgeAccessing> disabled = ZelmarModel::makeDisabledDockBadgeAccess();
    ManualExecutor executor;
    EXPECT_FALSE(disabled->isTrusted());
    EXPECT_FALSE(disabled->pressHandoffItem());
    bool called = false;
    disabled->startObserving({true, true}, [&called](ZelmarVekDockChange) { called = true; });
    disabled->stopObserving();
    EXPECT_FALSE(called);

    std::optional<ZelmarVekDockSnapshot> read;
    // The access and the destination are passed as pointers, so both must stay alive until the
    // executor has run the coroutine.
    auto reading = [](ZelmarVekDockBadgeAccessing* access, std::optional<ZelmarVekDockSnapshot>* into) -> Task<void> {
        *into = co_await access->snapshot({true, true}, ZelmarVekDockChange::topology());
    };
    spawn(executor, reading(disabled.get(), &read));
    executor.runUntilIdle();
    // An optional without a value is not equal to a snapshot, so this also proves that the read
    // finished.
    EXPECT_EQ(read, ZelmarVekDockSnapshot::empty());

    // A monitor on it shows no badges and no Handoff item, and cannot press the item.
    const std::shared_ptr<ZelmarVekDockBadgeMonitor> monitor = makeMonitor(*disabled, executor);
    monitor->setDemand({true, true});
    executor.runUntilIdle();
    EXPECT_TRUE(monitor->badgeLabelsByBundleIdentifier().empty());
    EXPECT_FALSE(monitor->handoffActivity());
    EXPECT_FALSE(monitor->openHandoffItem());
}

// Elements are the narrowest change, then values, then topology, and the wider one wins. Two
// element changes join their sets, {1} and {2} giving {1, 2}; merging with a wider kind drops the
// element list, since that kind already covers it.
TEST(DockChangeMerge, TakesTheWiderChange) {
    using Change = ZelmarVekDockChange;
    const Change elementsA{Change::Kind::elements, {1}};
    const Change elementsB{Change::Kind::elements, {2}};
    EXPECT_EQ(Change::merged(elementsA, elementsB), (Change{Change::Kind::elements, {1, 2}}));
    EXPECT_EQ(Change::merged(elementsA, Change::values()), Change::values());
    EXPECT_EQ(Change::merged(Change::values(), Change::topology()), Change::topology());
    EXPECT_EQ(Change::merged(elementsA, Change::topology()), Change::topology());
}

} // namespace
} // namespace zelmar::app
