// The Dock mirror as the program composes it, on the simulated Mac with every queue on a manual
// executor: a Handoff item named only by an installed application's title gains that
// application's bundle identifier, a bundle replaced or rewritten on disk behind a Dock tile
// moves its badge to the new bundle identifier, and the periodic checks keep to the source's queue.

#include "app/core/composition/dock_mirror_composition.h"

#include "dock/mirror/handoff/zelmar_vek_handoff_application_locator.h"
#include "dock/mirror/zelmar_vek_dock_badge_monitor.h"

#include "platform/linux/linux_file_events.h"
#include "platform/linux/linux_file_metadata.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"

#include "support/files/generated_bundles_file_system.h"
#include "support/foundation/log_contains.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zelmar::app {
namespace {

namespace fs = std::filesystem;
using platform::sim::SimHandoffItem;

class DockMirrorCompositionTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        compose();
    }
    // Every queue on the manual executor, the discovery's on its own when a test gives one.
    void compose(ManualExecutor* discoveryQueue = nullptr) {
        discoveryQueue_ = discoveryQueue;
        queues = std::make_shared<AppQueues>();
        queues->dockSnapshotExecutor = &sourceQueue;
        queues->dockBundleAvailabilityExecutor = &executor;
        queues->handoffDiscoveryExecutor = discoveryQueue ? discoveryQueue : &executor;
        queues->handoffDiscoveryEventsExecutor = &executor;
        access = dockBadgeSystemAccess(host, executor, clock, ticks, *queues);
        monitor = ZelmarVekDockBadgeMonitor::create(
            *access, executor, 10, ZelmarVekDockBadgeMonitor::taskReconciliationScheduler(executor, clock, ticks));
    }
    void TearDown() override {
        monitor->setDemand({false, false});
        settle();
        monitor.reset();
        access.reset();
        settle();
        queues->stop();
    }
    void settle() {
        while (executor.runUntilIdle() + sourceQueue.runUntilIdle() +
                   (discoveryQueue_ ? discoveryQueue_->runUntilIdle() : 0) >
               0) {
        }
    }
    // The Notes tile's badge as the first read shows it.
    void showNotesBadge() {
        world->dock().setStatusLabel("com.example.Notes", "3");
        monitor->setDemand({true, false});
        settle();
    }
    // Rewrites the Notes bundle's identifier to com.example.Jotter, unheard of by anything until
    // it is read; the line its next read logs.
    std::string renameNotesBundle() {
        const fs::path bundle = world->hostPath("/Applications/Notes.app");
        std::ofstream(bundle / "Contents" / "Info.plist", std::ios::trunc) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.example.Jotter</string></dict></plist>)";
        return "Dock application metadata became available or changed at " +
               Url::fileURL(bundle.string(), DirectoryHint::isDirectory).absoluteString() +
               ", bundle identifier com.example.Jotter";
    }
    static std::map<std::string, std::string> badge(const std::string& identifier, const std::string& label) {
        return {{identifier, label}};
    }
    // What the file-event service has seen by now reaches the queues.
    void deliverFileEvents() {
        dynamic_cast<platform::linux_host::LinuxFileEvents&>(*host.fileEvents).flushAll();
        settle();
    }

    LogCapture log;
    // The Dock and the bundle identifiers are read on the source's queue; every other queue is the
    // executor.
    ManualExecutor sourceQueue;
    ManualExecutor* discoveryQueue_ = nullptr;
    std::shared_ptr<AppQueues> queues;
    std::shared_ptr<ZelmarVekDockBadgeAccessing> access;
    TickGrid ticks{std::chrono::seconds(10)};
    std::shared_ptr<ZelmarVekDockBadgeMonitor> monitor;
};

TEST_F(DockMirrorCompositionTest, AHandoffTitleNamesTheInstalledApplication) {
    ASSERT_TRUE(world->apps().install("Paravel.app", "/Applications/Paravel.app"));
    world->dock().setHandoffItem(SimHandoffItem{"Paravel", "com.apple.iphone-15"});
    monitor->setDemand({false, true});
    settle();
    ASSERT_TRUE(monitor->handoffActivity());
    EXPECT_EQ(monitor->handoffActivity()->applicationName, "Paravel");
    EXPECT_EQ(monitor->handoffActivity()->applicationBundleIdentifier, "co.orvento.Paravel")
        << "neither running nor in the Dock: found among the installed applications";
    ASSERT_TRUE(monitor->handoffActivity()->applicationBundleURL);
    EXPECT_EQ(monitor->handoffActivity()->applicationBundleURL->path(),
              world->hostPath("/Applications/Paravel.app").string());
}

TEST_F(DockMirrorCompositionTest, ABundleReplacedBehindATileMovesItsBadge) {
    world->dock().setStatusLabel("com.example.Notes", "3");
    monitor->setDemand({true, false});
    executor.runUntilIdle();
    EXPECT_TRUE(monitor->badgeLabelsByBundleIdentifier().empty())
        << "the tile's bundle is read on the source's queue, which has not run";
    settle();
    EXPECT_EQ(monitor->badgeLabelsByBundleIdentifier(),
              (std::map<std::string, std::string>{{"com.example.notes", "3"}}));

    const fs::path bundle = world->hostPath("/Applications/Notes.app");
    fs::rename(bundle, world->hostPath("/Applications/Old Notes.app"));
    fs::create_directories(bundle / "Contents");
    std::ofstream(bundle / "Contents" / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.example.NewNotes</string></dict></plist>)";
    deliverFileEvents();
    EXPECT_EQ(monitor->badgeLabelsByBundleIdentifier(),
              (std::map<std::string, std::string>{{"com.example.newnotes", "3"}}));
    const std::string notes = Url::fileURL(bundle.string(), DirectoryHint::isDirectory).absoluteString();
    const std::vector<std::string> messages = log.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "Dock application metadata became available or changed at " + notes +
                             ", bundle identifier com.example.NewNotes"),
              1);

    // Its information file rewritten in place, inside the bundle.
    std::ofstream(bundle / "Contents" / "Info.plist", std::ios::trunc) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.example.Jotter</string></dict></plist>)";
    deliverFileEvents();
    EXPECT_EQ(monitor->badgeLabelsByBundleIdentifier(),
              (std::map<std::string, std::string>{{"com.example.jotter", "3"}}));
}

TEST_F(DockMirrorCompositionTest, WithoutTheAccountsHomeTheBundlesAreObservedAllTheSame) {
    TearDown();
    world->faults().on("SystemInfo.loginHomeDirectory").fail(Error::posix(ENOENT));
    compose();
    EXPECT_TRUE(
        test_support::logContains(log, "Could not determine the login home directory for Dock bundle observation"));

    world->dock().setStatusLabel("com.example.Notes", "3");
    monitor->setDemand({true, false});
    settle();
    const fs::path bundle = world->hostPath("/Applications/Notes.app");
    std::ofstream(bundle / "Contents" / "Info.plist", std::ios::trunc) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.example.Jotter</string></dict></plist>)";
    deliverFileEvents();
    EXPECT_EQ(monitor->badgeLabelsByBundleIdentifier(),
              (std::map<std::string, std::string>{{"com.example.jotter", "3"}}));
}

// While the Dock shows what was last read, the values' ticks and the tree's minute check it in the
// jobs their timers run on the source's queue: nothing reaches the main thread until a tick finds a
// difference, which is then read and shown.
TEST_F(DockMirrorCompositionTest, AnUnchangedDockWakesOnlyTheSourcesQueueAtItsTicks) {
    showNotesBadge();
    ASSERT_EQ(monitor->badgeLabelsByBundleIdentifier(), badge("com.example.notes", "3"));
    for (int tick = 1; tick <= 6; ++tick) {
        clock.advance(std::chrono::seconds(10));
        EXPECT_TRUE(executor.isIdle()) << "tick " << tick << " has no timer on the main thread";
        EXPECT_GT(sourceQueue.runUntilIdle(), 0U) << "tick " << tick << " ran on the source's queue";
        EXPECT_TRUE(executor.isIdle()) << "tick " << tick << " found the Dock unchanged";
    }

    world->dock().setStatusLabel("com.example.Notes", "4");
    clock.advance(std::chrono::seconds(10));
    sourceQueue.runUntilIdle();
    EXPECT_FALSE(executor.isIdle()) << "the difference goes to the main thread";
    settle();
    EXPECT_EQ(monitor->badgeLabelsByBundleIdentifier(), badge("com.example.notes", "4"));
    for (int tick = 1; tick <= 3; ++tick) {
        clock.advance(std::chrono::seconds(10));
        EXPECT_TRUE(executor.isIdle()) << "after the read, tick " << tick << " checks on the source's queue again";
        sourceQueue.runUntilIdle();
    }
}

// The bundle check that falls due at a tick runs in that tick's work on the source's queue: a bundle
// rewritten behind a tile, unheard of by the file events, is read again while only that queue runs
// (the file events would reach it through the executor, which does not run meanwhile).
TEST_F(DockMirrorCompositionTest, ABundleCheckThatFallsDueRunsInTheTicksWork) {
    showNotesBadge();
    const std::string line = renameNotesBundle();
    int tick = 0;
    while (tick < 6 && !test_support::logContains(log, line)) {
        ++tick;
        clock.advance(std::chrono::seconds(10));
        sourceQueue.runUntilIdle();
    }
    EXPECT_EQ(tick, 3) << "the check falls due with the tick thirty seconds after the read";
    settle();
    EXPECT_EQ(monitor->badgeLabelsByBundleIdentifier(), badge("com.example.jotter", "3"));
}

// The bundle check keeps to its thirty seconds on the tick grid although its reads take time: each
// job of the source's queue takes 40 ms of the clock here, so a deadline counted from the end of the
// reads would fall just after the tick thirty seconds on and wait for the next one, ten seconds late.
// Only the source's queue runs, as in the test above.
TEST_F(DockMirrorCompositionTest, ABundleCheckStaysOnItsGridHoweverLongItsReadsTake) {
    using namespace std::chrono_literals;
    showNotesBadge();
    Instant nextTick = clock.now() + 10s;
    const auto tick = [&] {
        clock.advanceTo(nextTick);
        nextTick += 10s;
        while (sourceQueue.runOne()) {
            clock.advance(40ms);
        }
    };
    // The first read came with the badge, off the grid; the check thirty seconds after it reads
    // the bundle again, unchanged, at the third tick.
    for (int ticks = 0; ticks < 3; ++ticks) {
        tick();
    }
    const std::string line = renameNotesBundle();
    int ticks = 0;
    while (ticks < 6 && !test_support::logContains(log, line)) {
        ++ticks;
        tick();
    }
    EXPECT_EQ(ticks, 3) << "the next check falls due with the tick thirty seconds after the one that read";
    settle();
    EXPECT_EQ(monitor->badgeLabelsByBundleIdentifier(), badge("com.example.jotter", "3"));
}

// A large installation: a hundred thousand bundles in /Applications, which take no disk here.
class DockMirrorOverManyBundlesTest : public DockMirrorCompositionTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        files = std::make_shared<test_support::GeneratedBundlesFileSystem>(
            host.fileSystem, world->hostPath("/Applications").string(), 100'000, discoveryQueue);
        host.fileSystem = files;
        host.fileMetadata = std::make_shared<platform::linux_host::LinuxFileMetadata>(
            files, host.volumes, host.aliasFiles, std::vector<std::string>{world->localeIdentifier()});
        compose(&discoveryQueue);
    }
    // A new Handoff title, and time for a deferred lookup to be asked again.
    void handoff(const std::string& title) {
        world->dock().setHandoffItem(SimHandoffItem{title, "com.apple.iphone-15"});
        settle();
        clock.advance(std::chrono::seconds(31));
        settle();
    }

    ManualExecutor discoveryQueue{"co.orvento.ZelmarVek.HandoffApplicationDiscovery"};
    std::shared_ptr<test_support::GeneratedBundlesFileSystem> files;
};

// The walk of the application folders runs on the discovery's queue only and stops at its entry
// limit in the big folder, whose applications are then left out while the other folders' are
// offered.
TEST_F(DockMirrorOverManyBundlesTest, HandoffDiscoveryStaysBoundedAndOffTheMainThread) {
    const fs::path jotter = world->hostPath("/System/Applications/Jotter.app");
    fs::create_directories(jotter / "Contents");
    std::ofstream(jotter / "Contents" / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.example.Jotter</string></dict></plist>)";
    world->dock().setHandoffItem(SimHandoffItem{"Jotter", "com.apple.iphone-15"});
    monitor->setDemand({false, true});
    executor.runUntilIdle();
    EXPECT_EQ(files->generatedCalls(), 0U) << "the program's own queues walked nothing";
    settle();
    ASSERT_TRUE(monitor->handoffActivity());
    EXPECT_EQ(monitor->handoffActivity()->applicationBundleIdentifier, "com.example.Jotter");
    EXPECT_GT(files->generatedCalls(), 0U);
    EXPECT_EQ(files->generatedCallsElsewhere(), 0U);
    EXPECT_LE(files->bundlesTouched(), ZelmarVekHandoffApplicationLocator::entryLimit);
    EXPECT_TRUE(test_support::logContains(log, "Handoff application search exceeded 4096 entries while inspecting " +
                                                   world->hostPath("/Applications").string()));

    handoff("App 99999");
    ASSERT_TRUE(monitor->handoffActivity());
    EXPECT_EQ(monitor->handoffActivity()->applicationName, "App 99999");
    EXPECT_FALSE(monitor->handoffActivity()->applicationBundleIdentifier);
    EXPECT_TRUE(test_support::logContains(log, "No installed application matched Handoff title App 99999"));
    EXPECT_EQ(files->generatedCallsElsewhere(), 0U);
}

} // namespace
} // namespace zelmar::app
