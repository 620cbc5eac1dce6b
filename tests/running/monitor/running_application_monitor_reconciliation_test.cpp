#include "support/running/running_application_monitor_fixture.h"

#include "support/running/launch_services_record_fixtures.h"

#include <gmock/gmock.h>

namespace zelmar::test_support {
namespace {

using ::testing::ElementsAre;

// The simulated workspace with extra objects listed after its own: objects without name or
// process, which the simulated Mac never makes by itself.
class WorkspaceWithExtras final : public platform::RunningApplications {
public:
    explicit WorkspaceWithExtras(platform::RunningApplications& base) : base_(base) {}

    std::vector<platform::RunningApplicationRef> runningApplications() const override {
        std::vector<platform::RunningApplicationRef> list = base_.runningApplications();
        list.insert(list.end(), extras.begin(), extras.end());
        return list;
    }
    platform::RunningApplicationRef runningApplication(platform::Pid pid) const override {
        return base_.runningApplication(pid);
    }
    platform::RunningApplicationRef frontmostApplication() const override { return base_.frontmostApplication(); }
    Signal<>& runningApplicationsChanged() override { return base_.runningApplicationsChanged(); }
    platform::ApplicationMessages& applicationMessages() override { return base_.applicationMessages(); }
    Connection observe(const platform::RunningApplicationRef& application,
                       platform::RunningApplicationProperty property, std::function<void()> onChange) override {
        return base_.observe(application, property, std::move(onChange));
    }

    std::vector<platform::RunningApplicationRef> extras;

private:
    platform::RunningApplications& base_;
};

class RunningApplicationMonitorReconciliationTest : public RunningApplicationMonitorTest {
protected:
    platform::RunningApplicationRef running(std::string_view bundleIdentifier) const {
        const auto list = host.runningApplications->runningApplications(bundleIdentifier);
        return list.empty() ? nullptr : list.front();
    }

    const RunningApplicationDescriptor* listed(std::string_view bundleIdentifier) const {
        for (const RunningApplicationDescriptor& descriptor : monitor->applications()) {
            if (descriptor.id.bundleIdentifier == bundleIdentifier) {
                return &descriptor;
            }
        }
        return nullptr;
    }

    LaunchServicesRunningApplicationRecord recordOf(std::uint32_t lowPart, std::string_view bundleIdentifier) const {
        const auto application = running(bundleIdentifier);
        return testing::registryRecord(lowPart, RunningApplicationType::foreground(), application->processIdentifier,
                                       std::string(bundleIdentifier));
    }

    void startOnRegistry(std::vector<LaunchServicesRunningApplicationRecord> records) {
        source->records = std::move(records);
        monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(true);
        start();
        ASSERT_EQ(monitor->applicationMonitoringBackend(), RunningApplicationMonitoringBackend::privateLaunchServices);
    }
};

TEST_F(RunningApplicationMonitorReconciliationTest, TheWorkspacePassListsRegularApplicationsInNameOrder) {
    start();
    EXPECT_THAT(listedBundleIdentifiers(),
                ElementsAre("com.example.Browser", "com.apple.finder", "com.example.Mail", "com.example.Terminal"));
    const RunningApplicationDescriptor* browser = listed("com.example.Browser");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->localizedName, "Browser");
    EXPECT_TRUE(browser->hasLiveProcess);
    EXPECT_FALSE(browser->isLaunching);
    EXPECT_EQ(browser->launchOrdinal, 0u) << "it ran before the monitor was made";
    EXPECT_TRUE(browser->workspaceRecordIdentifier.has_value());
    EXPECT_EQ(browser->applicationType, RunningApplicationType::foreground());
    EXPECT_EQ(monitor->liveApplication(*browser), running("com.example.Browser"));
    EXPECT_EQ(monitor->runningApplicationWithBundleIdentifier("COM.EXAMPLE.BROWSER"), running("com.example.Browser"));

    const auto dock = running("com.apple.dock");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(listed("com.apple.dock"), nullptr) << "an accessory is not listed";
    const auto& objects = monitor->unfilteredApplicationObjects();
    EXPECT_NE(std::find(objects.begin(), objects.end(), dock), objects.end()) << "but it stays unfiltered";
}

TEST_F(RunningApplicationMonitorReconciliationTest, APassOverAnUnchangedWorkspaceNotifiesNoObserver) {
    start();
    auto changes = countChanges([this] { monitor->applications(); });
    monitor->scheduleRefresh();
    executor.runUntilIdle();
    EXPECT_EQ(changes->count, 0);

    monitor->stopMonitoring();
    EXPECT_EQ(changes->count, 1);
    monitor->stopMonitoring();
    EXPECT_EQ(changes->count, 1);
}

TEST_F(RunningApplicationMonitorReconciliationTest, ObjectsWithoutNameOrProcessFollowTheListingRules) {
    WorkspaceWithExtras workspace(*host.runningApplications);
    const auto nameless = std::make_shared<platform::RunningApplication>();
    nameless->processIdentifier = 123;
    const auto starting = std::make_shared<platform::RunningApplication>();
    starting->processIdentifier = -1;
    starting->bundleIdentifier = "com.example.Starting";
    const auto kernelOwned = std::make_shared<platform::RunningApplication>();
    kernelOwned->processIdentifier = 0;
    kernelOwned->bundleIdentifier = "com.example.Zero";
    workspace.extras = {nameless, starting, kernelOwned};
    RunningApplicationMonitorEnvironment environment = monitorEnvironment(host, executor);
    monitor = RunningApplicationMonitor::create(
        {workspace, *host.volumes, executor, executor, environment.ownBundleIdentifier,
         environment.customAppIdentifiers, environment.identityProbe},
        defaultRunningApplicationMonitorHooks(workspace, executor, clock, nullptr, nullptr));
    start();

    const RunningApplicationDescriptor* startingDescriptor = listed("com.example.Starting");
    ASSERT_NE(startingDescriptor, nullptr);
    EXPECT_EQ(startingDescriptor->localizedName, "com.example.Starting");
    EXPECT_FALSE(startingDescriptor->hasLiveProcess);
    EXPECT_EQ(listed("com.example.Zero"), nullptr);
    const auto& applications = monitor->applications();
    EXPECT_NE(std::find_if(applications.begin(), applications.end(),
                           [](const RunningApplicationDescriptor& descriptor) {
                               return descriptor.localizedName == "Process 123";
                           }),
              applications.end());
    monitor.reset();
}

TEST_F(RunningApplicationMonitorReconciliationTest, ALaterLaunchIsLaunchingUntilItFinishes) {
    start();
    clock.advance(std::chrono::seconds(5));
    const auto pid = world->apps().launch("com.example.Notes", {.finishesLaunchingLater = true});
    ASSERT_TRUE(pid.has_value());
    executor.runUntilIdle();
    const RunningApplicationDescriptor* notes = listed("com.example.Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isLaunching);
    EXPECT_GT(notes->launchOrdinal, 0u);

    ASSERT_TRUE(world->apps().finishLaunching(*pid));
    executor.runUntilIdle();
    notes = listed("com.example.Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_FALSE(notes->isLaunching);
}

TEST_F(RunningApplicationMonitorReconciliationTest, AQuitApplicationLeavesTheListAndHasNoLiveApplication) {
    start();
    const RunningApplicationDescriptor mail = *listed("com.example.Mail");
    ASSERT_TRUE(world->apps().quit(running("com.example.Mail")->processIdentifier));
    executor.runUntilIdle();
    EXPECT_EQ(listed("com.example.Mail"), nullptr);
    EXPECT_EQ(monitor->liveApplication(mail), nullptr);
    EXPECT_FALSE(monitor->launchOrdinals().contains(mail.id));
}

TEST_F(RunningApplicationMonitorReconciliationTest, ARegistryEntryWithoutWorkspaceObjectKeepsTheRecordsFlags) {
    LaunchServicesRunningApplicationRecord exited =
        testing::registryRecord(9, RunningApplicationType::foreground(), 8000, "com.example.Exited");
    exited.isHidden = true;
    exited.isStopped = true;
    exited.isRunningInBackground = true;
    startOnRegistry({recordOf(1, "com.example.Browser"), exited});

    const RunningApplicationDescriptor* descriptor = listed("com.example.Exited");
    ASSERT_NE(descriptor, nullptr);
    EXPECT_FALSE(descriptor->hasLiveProcess);
    EXPECT_FALSE(descriptor->launchDate.has_value());
    EXPECT_EQ(descriptor->localizedName, "App 9");
    EXPECT_TRUE(descriptor->isHidden);
    EXPECT_TRUE(descriptor->isStopped);
    EXPECT_TRUE(descriptor->isRunningInBackground);
    EXPECT_EQ(monitor->liveApplication(*descriptor), nullptr);

    const RunningApplicationDescriptor* browser = listed("com.example.Browser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->hasLiveProcess);
    EXPECT_EQ(browser->localizedName, "Browser") << "the workspace's name wins";
    EXPECT_EQ(monitor->liveApplication(*browser), running("com.example.Browser"));
}

TEST_F(RunningApplicationMonitorReconciliationTest, AttentionEventsUpdateTheListedDescriptorInPlace) {
    startOnRegistry({recordOf(1, "com.example.Browser")});
    auto changes = countChanges([this] { monitor->applications(); });

    source->handler(RunningApplicationSerialNumber{0, 1}, true);
    const RunningApplicationAttentionState requested = listed("com.example.Browser")->attention;
    EXPECT_TRUE(requested.isRequested);
    ASSERT_TRUE(requested.requestID.has_value());
    EXPECT_FALSE(monitor->refresh().isPending()) << "no pass for a listed application";

    source->handler(RunningApplicationSerialNumber{0, 1}, true);
    EXPECT_EQ(listed("com.example.Browser")->attention, requested);

    source->handler(RunningApplicationSerialNumber{0, 1}, false);
    EXPECT_EQ(listed("com.example.Browser")->attention, (RunningApplicationAttentionState{requested.requestID, false}));
    EXPECT_EQ(changes->count, 2);
    EXPECT_FALSE(monitor->refresh().isPending());
}

TEST_F(RunningApplicationMonitorReconciliationTest, AnAttentionEventNewerThanTheSnapshotWinsUntilTheNextSnapshot) {
    LaunchServicesRunningApplicationRecord browser = recordOf(1, "com.example.Browser");
    browser.wantsAttention = false;
    startOnRegistry({browser});

    monitor->scheduleRefresh();
    executor.runUntilIdle();
    source->handler(RunningApplicationSerialNumber{0, 1}, true);
    clock.advance(std::chrono::seconds(1));
    executor.runUntilIdle();
    EXPECT_TRUE(listed("com.example.Browser")->attention.isRequested) << "the snapshot was asked for before the event";

    monitor->scheduleRefresh();
    executor.runUntilIdle();
    clock.advance(std::chrono::seconds(1));
    executor.runUntilIdle();
    EXPECT_FALSE(listed("com.example.Browser")->attention.isRequested);
}

TEST_F(RunningApplicationMonitorReconciliationTest, APassWithoutSnapshotReusesTheLastRecords) {
    startOnRegistry({recordOf(1, "com.example.Browser"), recordOf(2, "com.example.Mail")});
    source->records.reset();
    monitor->scheduleRefresh();
    executor.runUntilIdle();
    clock.advance(std::chrono::seconds(1));
    executor.runUntilIdle();
    ASSERT_NE(listed("com.example.Mail"), nullptr);
    EXPECT_EQ(listed("com.example.Mail")->id.applicationSerialNumber, (RunningApplicationSerialNumber{0, 2}));
    EXPECT_EQ(source->loadCount, 1);
    EXPECT_FALSE(monitor->refresh().hasTask());
}

TEST_F(RunningApplicationMonitorReconciliationTest,
       TheSystemRegistrySourceListsTheRunningApplicationsWithSerialNumbers) {
    RunningApplicationMonitorHooks hooks = defaultRunningApplicationMonitorHooks(
        *host.runningApplications, executor, clock,
        launchServicesApplicationSourceFactory(*host.privateApplicationServices, executor, executor), nullptr);
    monitor = RunningApplicationMonitor::create(monitorEnvironment(host, executor), std::move(hooks));
    monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(true);
    start();
    ASSERT_EQ(monitor->applicationMonitoringBackend(), RunningApplicationMonitoringBackend::privateLaunchServices);
    const RunningApplicationDescriptor* browser = listed("com.example.Browser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->id.applicationSerialNumber.has_value());
    EXPECT_EQ(monitor->liveApplication(*browser), running("com.example.Browser"));

    ASSERT_TRUE(world->apps().launch("com.example.Notes").has_value());
    executor.runUntilIdle();
    EXPECT_NE(listed("com.example.Notes"), nullptr);
}

} // namespace
} // namespace zelmar::test_support
