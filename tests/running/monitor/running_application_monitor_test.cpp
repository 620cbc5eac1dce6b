#include "support/running/running_application_monitor_fixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <vector>

namespace zelmar::test_support {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Backend = RunningApplicationMonitoringBackend;

constexpr const char* noSourceMessage =
    "Private LaunchServices application observation could not start. Falling back to NSWorkspace";
constexpr const char* noSnapshotMessage =
    "Private LaunchServices returned no initial application snapshot. Falling back to NSWorkspace";

TEST_F(RunningApplicationMonitorTest, StartingAndStoppingTwiceRunsEachOnce) {
    auto monitoringChanges = countChanges([this] { monitor->isMonitoring(); });
    start();
    monitor->startMonitoring();
    EXPECT_TRUE(monitor->isMonitoring());
    EXPECT_EQ(monitor->applicationMonitoringBackend(), Backend::workspace);
    EXPECT_EQ(monitoringChanges->count, 1);
    EXPECT_FALSE(monitor->unfilteredApplicationObjects().empty());

    monitor->stopMonitoring();
    monitor->stopMonitoring();
    EXPECT_FALSE(monitor->isMonitoring());
    EXPECT_EQ(monitor->applicationMonitoringBackend(), Backend::none);
    EXPECT_EQ(monitor->refresh().generation(), 1u);
    EXPECT_EQ(monitoringChanges->count, 2);
    EXPECT_THAT(monitor->applications(), IsEmpty());
    EXPECT_THAT(monitor->unfilteredApplicationObjects(), IsEmpty());
    EXPECT_THAT(monitor->applicationObservations(), IsEmpty());
}

TEST_F(RunningApplicationMonitorTest, ItRunsWhileAnyOfItsUsersNeedsIt) {
    using User = RunningApplicationMonitoringUser;
    struct Step {
        const char* name;
        std::function<void()> act;
        bool monitoring;
    };
    const std::vector<Step> steps = {
        {"the palettes need it", [&] { monitor->setMonitoringNeeded(User::paletteDelivery, true); }, true},
        {"minimization too", [&] { monitor->setMonitoringNeeded(User::minimization, true); }, true},
        {"the palettes no longer", [&] { monitor->setMonitoringNeeded(User::paletteDelivery, false); }, true},
        {"a change of backend", [&] { monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(true); }, true},
        {"the palettes say so again", [&] { monitor->setMonitoringNeeded(User::paletteDelivery, false); }, true},
        {"minimization no longer", [&] { monitor->setMonitoringNeeded(User::minimization, false); }, false},
        {"minimization again", [&] { monitor->setMonitoringNeeded(User::minimization, true); }, true},
        {"a direct stop", [&] { monitor->stopMonitoring(); }, false},
        // Whoever needs it afterwards starts it again.
        {"minimization after it", [&] { monitor->setMonitoringNeeded(User::minimization, true); }, true},
        {"minimization no longer, once more", [&] { monitor->setMonitoringNeeded(User::minimization, false); }, false},
        // A start that no user asked for lasts until a user says what it needs.
        {"a direct start", [&] { monitor->startMonitoring(); }, true},
        {"the palettes need nothing", [&] { monitor->setMonitoringNeeded(User::paletteDelivery, false); }, false},
    };
    for (const Step& step : steps) {
        step.act();
        executor.runUntilIdle();
        EXPECT_EQ(monitor->isMonitoring(), step.monitoring) << step.name;
        EXPECT_EQ(monitor->unfilteredApplicationObjects().empty(), !step.monitoring) << step.name;
    }
}

TEST_F(RunningApplicationMonitorTest, WithoutARegistrySourceTheWorkspaceIsFollowedAfterAnErrorLine) {
    providesSource = false;
    monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(true);
    LogCapture logs(LogLevel::error);
    start();
    EXPECT_THAT(logs.messages("app"), ElementsAre(noSourceMessage));
    EXPECT_EQ(monitor->applicationMonitoringBackend(), Backend::workspace);
    EXPECT_FALSE(monitor->unfilteredApplicationObjects().empty());
}

TEST_F(RunningApplicationMonitorTest, ASourceThatDoesNotStartObservingIsKeptAndTriedAgain) {
    source->startsObserving = false;
    monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(true);
    LogCapture logs(LogLevel::error);
    start();
    monitor->stopMonitoring();
    source->startsObserving = true;
    start();
    EXPECT_THAT(logs.messages("app"), ElementsAre(noSourceMessage));
    EXPECT_EQ(source->startCount, 2);
    EXPECT_EQ(monitor->applicationMonitoringBackend(), Backend::privateLaunchServices);
}

TEST_F(RunningApplicationMonitorTest, ASourceWithoutAFirstSnapshotIsStoppedAndTheWorkspaceFollowed) {
    source->records.reset();
    monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(true);
    LogCapture logs(LogLevel::error);
    start();
    EXPECT_THAT(logs.messages("app"), ElementsAre(noSnapshotMessage));
    EXPECT_EQ(source->stopCount, 1);
    EXPECT_EQ(monitor->applicationMonitoringBackend(), Backend::workspace);
}

TEST_F(RunningApplicationMonitorTest, TheRegistryBackendStopsObservingItsSourceAtStop) {
    monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(true);
    start();
    EXPECT_EQ(monitor->applicationMonitoringBackend(), Backend::privateLaunchServices);
    EXPECT_EQ(source->currentRecordsCount, 1);
    monitor->stopMonitoring();
    EXPECT_EQ(source->stopCount, 1);
}

TEST_F(RunningApplicationMonitorTest, ThePreferenceRestartsOnlyWhenItDisagreesWithTheRunningBackend) {
    struct Case {
        const char* name;
        bool monitoring;
        bool initial;
        bool next;
        Backend expectedBackend;
        std::uint64_t expectedGeneration;
    };
    const Case cases[] = {
        {"on while the workspace runs", true, false, true, Backend::privateLaunchServices, 1},
        {"off while the registry runs", true, true, false, Backend::workspace, 1},
        {"off while off", true, false, false, Backend::workspace, 0},
        {"on while stopped", false, false, true, Backend::none, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        makeMonitor();
        monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(test.initial);
        if (test.monitoring) {
            start();
        }
        monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(test.next);
        executor.runUntilIdle();
        EXPECT_EQ(monitor->prefersPrivateLaunchServicesApplicationMonitoring(), test.next);
        EXPECT_EQ(monitor->applicationMonitoringBackend(), test.expectedBackend);
        EXPECT_EQ(monitor->refresh().generation(), test.expectedGeneration);
        monitor.reset();
        executor.runUntilIdle();
    }
}

TEST_F(RunningApplicationMonitorTest, EventsDuringAPassCauseExactlyOneMorePass) {
    monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(true);
    start();
    monitor->scheduleRefresh();
    executor.runUntilIdle();
    ASSERT_EQ(source->loadCount, 1);
    for (int event = 0; event < 20; ++event) {
        monitor->scheduleRefresh();
    }
    clock.advance(std::chrono::seconds(1));
    executor.runUntilIdle();
    EXPECT_EQ(source->loadCount, 2);
    clock.advance(std::chrono::seconds(1));
    executor.runUntilIdle();
    EXPECT_EQ(source->loadCount, 2);
    EXPECT_FALSE(monitor->refresh().hasTask());
    EXPECT_FALSE(monitor->refresh().isPending());
}

TEST_F(RunningApplicationMonitorTest, AStopWhileASnapshotIsTakenLeavesThePassUndone) {
    monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(true);
    start();
    monitor->scheduleRefresh();
    executor.runUntilIdle();
    const int snapshots = source->currentRecordsCount;
    monitor->stopMonitoring();
    EXPECT_FALSE(monitor->refresh().hasTask());
    clock.advance(std::chrono::seconds(1));
    executor.runUntilIdle();
    EXPECT_EQ(source->currentRecordsCount, snapshots);
    EXPECT_FALSE(monitor->refresh().isPending());
}

TEST_F(RunningApplicationMonitorTest, AMonitorGoneWhileASnapshotIsTakenIsNotKeptAlive) {
    monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(true);
    start();
    monitor->scheduleRefresh();
    executor.runUntilIdle();
    ASSERT_EQ(source->loadCount, 1);
    const std::weak_ptr<RunningApplicationMonitor> weak = monitor;
    monitor.reset();
    EXPECT_TRUE(weak.expired());
    clock.advance(std::chrono::seconds(1));
    executor.runUntilIdle();
    EXPECT_EQ(source->loadCount, 1);
}

TEST_F(RunningApplicationMonitorTest, InvalidatingTheCachesReadsTheApplicationsAgain) {
    start();
    const auto browser = host.runningApplications->runningApplications("com.example.Browser").front();
    ASSERT_TRUE(monitor->metadataCache().contains(browser));
    monitor->savedApplication("com.example.Notes");
    monitor->invalidateApplicationCaches();
    EXPECT_EQ(monitor->metadataCache().size(), 0u);
    EXPECT_EQ(monitor->savedApplications().size(), 0u);
    EXPECT_TRUE(monitor->refresh().isPending());
    executor.runUntilIdle();
    EXPECT_TRUE(monitor->metadataCache().contains(browser));
}

TEST_F(RunningApplicationMonitorTest, AHandlerOfAnEarlierStartIsIgnored) {
    monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(true);
    start();
    const LaunchServicesRunningApplicationSourcing::ChangeHandler earlier = source->handler;
    monitor->stopMonitoring();
    start();
    monitor->savedApplication("com.example.Notes");
    earlier(RunningApplicationSerialNumber{}, std::nullopt);
    EXPECT_FALSE(monitor->refresh().isPending());
    EXPECT_EQ(monitor->savedApplications().size(), 1u);

    source->handler(RunningApplicationSerialNumber{}, std::nullopt);
    EXPECT_TRUE(monitor->refresh().isPending());
    EXPECT_EQ(monitor->savedApplications().size(), 0u);
}

TEST_F(RunningApplicationMonitorTest, EventsWhileStoppedScheduleNothing) {
    monitor->scheduleRefresh();
    EXPECT_FALSE(monitor->refresh().isPending());
    EXPECT_FALSE(monitor->refresh().hasTask());
}

TEST_F(RunningApplicationMonitorTest, WhileStoppedBundleIdentifiersAreLookedUpInTheWorkspaceIgnoringCase) {
    const auto browser = monitor->runningApplicationWithBundleIdentifier("COM.EXAMPLE.BROWSER");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->bundleIdentifier, "com.example.Browser");
    EXPECT_EQ(monitor->runningApplicationWithBundleIdentifier("com.example.Notes"), nullptr);
}

TEST_F(RunningApplicationMonitorTest, AnUnknownDescriptorHasNoLiveApplication) {
    start();
    RunningApplicationDescriptor unknown;
    unknown.id.bundleIdentifier = "com.example.Browser";
    unknown.id.processIdentifier = 99999;
    EXPECT_EQ(monitor->liveApplication(unknown), nullptr);
}

TEST_F(RunningApplicationMonitorTest, SavedApplicationsAreResolvedOnceUntilTheCachesAreInvalidated) {
    int resolved = 0;
    RunningApplicationMonitorHooks hooks = defaultRunningApplicationMonitorHooks(
        *host.runningApplications, executor, clock, nullptr, [](const std::string&) { return std::nullopt; });
    hooks.resolveSavedApplication = [&resolved](const std::string& bundleIdentifier) {
        ++resolved;
        return SavedApplicationDescriptor{bundleIdentifier, "Name " + std::to_string(resolved), std::nullopt};
    };
    monitor = RunningApplicationMonitor::create(monitorEnvironment(host, executor), std::move(hooks));
    EXPECT_EQ(monitor->savedApplication("com.example.Notes").localizedName, "Name 1");
    EXPECT_EQ(monitor->savedApplication("com.example.Notes").localizedName, "Name 1");
    EXPECT_EQ(monitor->savedApplication("COM.EXAMPLE.NOTES").localizedName, "Name 2");
    monitor->invalidateApplicationCaches();
    EXPECT_EQ(monitor->savedApplication("com.example.Notes").localizedName, "Name 3");
}

TEST_F(RunningApplicationMonitorTest, TheDefaultSavedApplicationIsNamedAfterItsBundle) {
    const SavedApplicationDescriptor notes = monitor->savedApplication("com.example.Notes");
    EXPECT_EQ(notes.localizedName, "Notes");
    ASSERT_TRUE(notes.bundleURL.has_value());
    EXPECT_EQ(notes.bundleURL->lastPathComponent(), "Notes.app");

    const SavedApplicationDescriptor missing = monitor->savedApplication("com.example.Missing");
    EXPECT_EQ(missing, (SavedApplicationDescriptor{"com.example.Missing", "com.example.Missing", std::nullopt}));
}

TEST_F(RunningApplicationMonitorTest, DestroyingTheMonitorStopsIt) {
    monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(true);
    start();
    monitor->scheduleRefresh();
    monitor.reset();
    EXPECT_EQ(source->stopCount, 1);
    clock.advance(std::chrono::seconds(1));
    executor.runUntilIdle();
    EXPECT_EQ(source->loadCount, 0);
}

} // namespace
} // namespace zelmar::test_support
