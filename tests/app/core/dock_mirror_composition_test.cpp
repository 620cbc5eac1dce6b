// The Dock mirror as the program composes it, on the simulated Mac with every queue on the manual
// executor: a Handoff item named only by an installed application's title gains that
// application's bundle identifier, and a bundle replaced or rewritten on disk behind a Dock tile
// moves its badge to the new bundle identifier.

#include "app/core/composition/dock_mirror_composition.h"

#include "dock/mirror/zelmar_vek_dock_badge_monitor.h"

#include "platform/linux/linux_file_events.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"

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
        queues = std::make_shared<AppQueues>();
        queues->dockSnapshotExecutor = &executor;
        queues->dockBundleIdentifierResolverExecutor = &resolverQueue;
        queues->dockBundleAvailabilityExecutor = &executor;
        queues->handoffDiscoveryExecutor = &executor;
        queues->handoffDiscoveryEventsExecutor = &executor;
        access = dockBadgeSystemAccess(host, executor, clock, *queues);
        monitor = ZelmarVekDockBadgeMonitor::create(
            *access, executor, 10, ZelmarVekDockBadgeMonitor::taskReconciliationScheduler(executor, clock));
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
        while (executor.runUntilIdle() + resolverQueue.runUntilIdle() > 0) {
        }
    }
    // What the file-event service has seen by now reaches the queues.
    void deliverFileEvents() {
        dynamic_cast<platform::linux_host::LinuxFileEvents&>(*host.fileEvents).flushAll();
        settle();
    }

    LogCapture log;
    // Bundle identifiers are read on the resolver's own queue; every other queue is the executor.
    ManualExecutor resolverQueue;
    std::shared_ptr<AppQueues> queues;
    std::shared_ptr<ZelmarVekDockBadgeAccessing> access;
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
        << "the tile's bundle is read on the resolver's queue, which has not run";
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

} // namespace
} // namespace zelmar::app
