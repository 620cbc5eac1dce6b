/*
 * Drives the application monitor through a simulated world and checks what each event does to its
 * caches, observations and published lists. An event does its immediate work, such as dropping
 * cached data, and asks for a refresh pass that runs later from the executor. Several tests
 * therefore stop between the two steps to look at the state before the pass fills it again. Others
 * call the synchronization directly with hand-made objects, or check the listing rules one case at
 * a time.
 */
#include "support/running/running_application_monitor_fixture.h"

#include <gmock/gmock.h>

namespace zelmar::test_support {
namespace {

using ::testing::IsEmpty;

class RunningApplicationMonitorEventsTest : public RunningApplicationMonitorTest {
protected:
    // Asks the host afresh on each call and gives the object itself, which later serves as the
    // cache key. The result is null when nothing with that bundle identifier is running.
    platform::RunningApplicationRef running(std::string_view bundleIdentifier) const {
        for (const auto& application : host.runningApplications->runningApplications()) {
            if (application->bundleIdentifier == bundleIdentifier) {
                return application;
            }
        }
        return nullptr;
    }

    // Runs queued work until an event has asked for a pass, leaving the pass itself queued.
    void runUntilRefreshIsPending() {
        // The pending check comes first, so no further work runs once a pass has been asked for.
        // If the queue empties before that, runOne() returns false and the assertion below reports
        // it.
        while (!monitor->refresh().isPending() && executor.runOne()) {
        }
        ASSERT_TRUE(monitor->refresh().isPending());
    }

    // Gives a changeable object, so a test can mark it as terminated or alter its policy before
    // handing it over. Two calls with one process identifier give separate objects for the same
    // process.
    static std::shared_ptr<platform::RunningApplication> application(platform::Pid pid, std::string bundleIdentifier) {
        auto made = std::make_shared<platform::RunningApplication>();
        made->processIdentifier = pid;
        made->bundleIdentifier = std::move(bundleIdentifier);
        made->localizedName = "Sample";
        made->bundlePath = "/Applications/Sample.app";
        made->executablePath = "/Applications/Sample.app/Contents/MacOS/Sample";
        made->launchDate = std::chrono::system_clock::time_point(std::chrono::seconds(1'000'000));
        made->isFinishedLaunching = true;
        return made;
    }
};

TEST_F(RunningApplicationMonitorEventsTest, AVolumeNoticeDropsTheCachesBeforeThePass) {
    start();
    const auto browser = running("com.example.Browser");
    // The start has already read this application. Without that entry, the empty cache seen later
    // would prove nothing.
    ASSERT_TRUE(monitor->metadataCache().contains(browser));
    monitor->savedApplication("com.example.Notes");

    platform::VolumeNotice mounted;
    mounted.volumeURL = Url::fileURL("/Volumes/Backup", DirectoryHint::isDirectory);
    world->volumes().postNotice(mounted);
    runUntilRefreshIsPending();
    // Looked at while the pass is still queued; once it has run, the cache holds the browser
    // again.
    EXPECT_EQ(monitor->metadataCache().size(), 0u);
    EXPECT_EQ(monitor->savedApplications().size(), 0u);
    executor.runUntilIdle();
    EXPECT_TRUE(monitor->metadataCache().contains(browser));
    EXPECT_FALSE(monitor->refresh().isPending());
}

TEST_F(RunningApplicationMonitorEventsTest, ALaunchEmptiesTheSavedApplicationsAndRefreshes) {
    start();
    monitor->savedApplication("com.example.Notes");
    ASSERT_TRUE(world->apps().launch("com.example.Notes").has_value());
    runUntilRefreshIsPending();
    EXPECT_EQ(monitor->savedApplications().size(), 0u);
    executor.runUntilIdle();
    EXPECT_NE(running("com.example.Notes"), nullptr);
    const auto& objects = monitor->unfilteredApplicationObjects();
    // The launched application must reach the monitor's own list, not just the host's.
    EXPECT_TRUE(std::find(objects.begin(), objects.end(), running("com.example.Notes")) != objects.end());
}

TEST_F(RunningApplicationMonitorEventsTest, AProcessIdentifierChangeDropsTheCachedMetadataBeforeThePass) {
    start();
    const auto browser = running("com.example.Browser");
    ASSERT_TRUE(monitor->metadataCache().contains(browser));
    ASSERT_TRUE(world->apps().changeProcessIdentifier(browser->processIdentifier, 9000));
    runUntilRefreshIsPending();
    // The entry goes as soon as the change is noticed, so the pass cannot pick up metadata that
    // belongs to the old process identifier.
    EXPECT_FALSE(monitor->metadataCache().contains(browser));
    executor.runUntilIdle();
    EXPECT_EQ(monitor->metadataForApplication(browser, 9000).processIdentifier, 9000);
}

TEST_F(RunningApplicationMonitorEventsTest, AQuitApplicationLeavesTheUnfilteredListAndItsObservationEnds) {
    start();
    const auto mail = running("com.example.Mail");
    // Counted before the quit, so the test does not depend on how many applications the world
    // starts with.
    const std::size_t observed = monitor->applicationObservations().size();
    ASSERT_TRUE(world->apps().quit(mail->processIdentifier));
    executor.runUntilIdle();
    EXPECT_EQ(monitor->applicationObservations().size(), observed - 1);
    EXPECT_FALSE(monitor->metadataCache().contains(mail));
    for (const auto& object : monitor->unfilteredApplicationObjects()) {
        EXPECT_NE(object, mail);
    }
}

TEST_F(RunningApplicationMonitorEventsTest, ChangesAfterAStopOrAfterTheMonitorIsGoneDoNothing) {
    start();
    const auto browser = running("com.example.Browser");
    monitor->stopMonitoring();
    ASSERT_TRUE(world->apps().setActivationPolicy(browser->processIdentifier, platform::ActivationPolicy::accessory));
    executor.runUntilIdle();
    // After the stop a policy change must not ask for a pass, even with all queued work done.
    EXPECT_FALSE(monitor->refresh().isPending());

    start();
    // Made while the monitor is running again. The executor is run only after the monitor is
    // destroyed, so work left in the queue must cope with its absence; reaching the end of the
    // test is the check.
    ASSERT_TRUE(world->apps().changeProcessIdentifier(browser->processIdentifier, 9001));
    monitor.reset();
    executor.runUntilIdle();
}

TEST_F(RunningApplicationMonitorEventsTest, AChangeOfActivationPolicyIsPublishedInTheUnfilteredStates) {
    start();
    const auto terminal = running("com.example.Terminal");
    // The callback reads the list, so the counter goes up when that list is announced as changed.
    auto stateChanges = countChanges([this] { monitor->unfilteredApplicationObjects(); });
    ASSERT_TRUE(world->apps().setActivationPolicy(terminal->processIdentifier, platform::ActivationPolicy::accessory));
    executor.runUntilIdle();
    EXPECT_EQ(stateChanges->count, 1);
    const auto& states = monitor->unfilteredApplicationStates();
    // States are matched by the address of the application object.
    const auto state = std::find_if(states.begin(), states.end(), [&](const UnfilteredApplicationState& entry) {
        return entry.objectIdentifier == terminal.get();
    });
    ASSERT_NE(state, states.end());
    EXPECT_EQ(state->activationPolicy, platform::ActivationPolicy::accessory);

    // Forces a second pass with nothing changed, so the count has to stay at 1.
    monitor->scheduleRefresh();
    executor.runUntilIdle();
    EXPECT_EQ(stateChanges->count, 1) << "an unchanged list is stored without notifying";
}

TEST_F(RunningApplicationMonitorEventsTest, AReplacedObjectGetsANewObservationUnderTheSameIdentifier) {
    const auto first = application(7000, "com.example.Sample");
    const auto second = application(7000, "com.example.Sample");
    monitor->synchronizeApplicationObservations({first});
    ASSERT_EQ(monitor->applicationObservations().size(), 1u);
    // A copy of the record, because the next synchronization replaces the one in the map. It still
    // refers to the old observation, so its end can be checked afterwards.
    const ApplicationObservations firstRecord = monitor->applicationObservations().begin()->second;

    monitor->synchronizeApplicationObservations({second});
    ASSERT_EQ(monitor->applicationObservations().size(), 1u);
    const ApplicationObservations secondRecord = monitor->applicationObservations().begin()->second;
    // The new object has the same process identifier and launch date, so it takes over the
    // identifier although it is observed anew.
    EXPECT_EQ(secondRecord.identifier, firstRecord.identifier);
    EXPECT_EQ(secondRecord.application, second);
    EXPECT_FALSE(firstRecord.observation->isActive());
    EXPECT_TRUE(secondRecord.observation->isActive());

    monitor->synchronizeApplicationObservations({});
    EXPECT_THAT(monitor->applicationObservations(), IsEmpty());
    EXPECT_FALSE(secondRecord.observation->isActive());
}

TEST_F(RunningApplicationMonitorEventsTest, TwoRecordsOfOneProcessAreObservedOnceThroughTheLaterOne) {
    const auto first = application(7004, "com.example.Sample");
    const auto second = application(7004, "com.example.Sample");
    // Both objects stand for process 7004. One observation remains, and it belongs to the last
    // object in the list.
    monitor->synchronizeApplicationObservations({first, second});
    ASSERT_EQ(monitor->applicationObservations().size(), 1u);
    EXPECT_EQ(monitor->applicationObservations().begin()->second.application, second);
}

TEST_F(RunningApplicationMonitorEventsTest, TerminatedObjectsAreNotObservedButKeepTheirMetadataWhileListed) {
    const auto quit = application(7001, "com.example.Sample");
    quit->isTerminated = true;
    // Puts the metadata in the cache before the synchronization, so the test can tell keeping it
    // from never having had it.
    monitor->metadataForApplication(quit, 7001);
    monitor->synchronizeApplicationObservations({quit});
    EXPECT_THAT(monitor->applicationObservations(), IsEmpty());
    EXPECT_TRUE(monitor->metadataCache().contains(quit));
    // Now the object is no longer listed, and this is what removes its metadata; being terminated
    // was not enough.
    monitor->synchronizeApplicationObservations({});
    EXPECT_FALSE(monitor->metadataCache().contains(quit));
}

TEST_F(RunningApplicationMonitorEventsTest, AttentionForAnUnlistedSerialNumberAsksForAPass) {
    monitor->setPrefersPrivateLaunchServicesApplicationMonitoring(true);
    start();
    // Calls the source's handler directly with a serial number that no listed application has. The
    // executor is not run afterwards, so the requested pass is still waiting when it is checked.
    source->handler(RunningApplicationSerialNumber{0, 77}, true);
    EXPECT_EQ(monitor->attention().revision(), 1u);
    EXPECT_TRUE(monitor->refresh().isPending());
}

TEST_F(RunningApplicationMonitorEventsTest, ListingRulesForWorkspaceApplications) {
    struct Case {
        const char* name;
        platform::Pid pid;
        std::optional<std::string> bundleIdentifier;
        platform::ActivationPolicy policy;
        bool terminated;
        bool listed;
    };
    using platform::ActivationPolicy;
    // Each unlisted case breaks one rule while the rest of the row stays acceptable. Of the
    // identifiers that are not positive, only -1 is listed, since it stands for an application
    // still without a process. Other editions are left out whatever their letter case, but the
    // identifier ending in ".dev", which is the running program's own here, stays listed.
    const Case cases[] = {
        {"a regular application", 501, "com.example.Sample", ActivationPolicy::regular, false, true},
        {"one still without process", -1, "com.example.Sample", ActivationPolicy::regular, false, true},
        {"process identifier 0", 0, "com.example.Sample", ActivationPolicy::regular, false, false},
        {"process identifier -2", -2, "com.example.Sample", ActivationPolicy::regular, false, false},
        {"an accessory", 502, "com.example.Sample", ActivationPolicy::accessory, false, false},
        {"a background-only process", 503, "com.example.Sample", ActivationPolicy::prohibited, false, false},
        {"a terminated one", 504, "com.example.Sample", ActivationPolicy::regular, true, false},
        {"another edition of the program", 505, "co.orvento.Zelmar", ActivationPolicy::regular, false, false},
        {"an edition in other letter case", 506, "CO.ORVENTO.ZELMARVEK", ActivationPolicy::regular, false, false},
        {"the keyboard tool's agent", 507, "org.pqrs.Karabiner-MultitouchExtension", ActivationPolicy::regular, false,
         false},
        {"the program itself", 508, "co.orvento.ZelmarVek.dev", ActivationPolicy::regular, false, true},
        {"without bundle identifier", 509, std::nullopt, ActivationPolicy::regular, false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto object = application(test.pid, "");
        // Replaces the placeholder given to the helper, which takes a plain string and so cannot
        // express a missing bundle identifier.
        object->bundleIdentifier = test.bundleIdentifier;
        object->activationPolicy = test.policy;
        object->isTerminated = test.terminated;
        EXPECT_EQ(monitor->isEligibleApplication(monitor->metadataForApplication(object, test.pid)), test.listed);
    }
}

} // namespace
} // namespace zelmar::test_support
