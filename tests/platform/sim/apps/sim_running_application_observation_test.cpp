#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/world_apps.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace zelmar::platform::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SimRunningApplicationObservationTest : public SimWorldTest {
protected:
    // Records every message and property notice in the order they arrive.
    void record(const RunningApplicationRef& observed) {
        ApplicationMessages& messages = host.runningApplications->applicationMessages();
        connections.add(messages.willLaunch.connect([this] { events.push_back("willLaunch"); }));
        connections.add(messages.didLaunch.connect([this](const RunningApplicationRef& application) {
            events.push_back("didLaunch " + application->bundleIdentifier.value_or(""));
        }));
        connections.add(messages.didTerminate.connect([this](const RunningApplicationRef& application) {
            events.push_back("didTerminate " + application->bundleIdentifier.value_or(""));
        }));
        const std::pair<RunningApplicationProperty, const char*> properties[] = {
            {RunningApplicationProperty::activationPolicy, "activationPolicy"},
            {RunningApplicationProperty::isTerminated, "isTerminated"},
            {RunningApplicationProperty::processIdentifier, "processIdentifier"},
            {RunningApplicationProperty::isFinishedLaunching, "isFinishedLaunching"},
        };
        for (const auto& [property, name] : properties) {
            connections.add(host.runningApplications->observe(
                observed, property, [this, name = std::string(name)] { events.push_back(name); }));
        }
    }

    std::vector<std::string> events;
    ScopedConnections connections;
};

TEST_F(SimRunningApplicationObservationTest, ALaunchPostsWillLaunchThenDidLaunchWithItsRecord) {
    record(nullptr);
    const auto pid = world->apps().launch("com.example.Notes");
    ASSERT_TRUE(pid.has_value());
    EXPECT_THAT(events, IsEmpty()) << "messages arrive through the main executor";
    executor.runUntilIdle();
    EXPECT_THAT(events, ElementsAre("willLaunch", "didLaunch com.example.Notes"));
}

TEST_F(SimRunningApplicationObservationTest, ControlVerbsReportTheChangedPropertyOfThatRecordOnly) {
    const auto pid = world->apps().launch("com.example.Notes", {.finishesLaunchingLater = true});
    ASSERT_TRUE(pid.has_value());
    executor.runUntilIdle();
    const RunningApplicationRef notes = host.runningApplications->runningApplication(*pid);
    ASSERT_NE(notes, nullptr);
    EXPECT_FALSE(notes->isFinishedLaunching);
    record(notes);

    ASSERT_TRUE(world->apps().finishLaunching(*pid));
    ASSERT_TRUE(world->apps().finishLaunching(*pid));
    ASSERT_TRUE(world->apps().setActivationPolicy(*pid, ActivationPolicy::accessory));
    ASSERT_TRUE(world->apps().changeProcessIdentifier(*pid, 9000));
    const RunningApplicationRef browser = host.runningApplications->runningApplications("com.example.Browser").front();
    ASSERT_TRUE(world->apps().setActivationPolicy(browser->processIdentifier, ActivationPolicy::accessory));
    ASSERT_TRUE(world->apps().quit(9000));
    executor.runUntilIdle();

    EXPECT_THAT(events, ElementsAre("isFinishedLaunching", "activationPolicy", "processIdentifier",
                                    "didTerminate com.example.Notes", "isTerminated"));
    EXPECT_TRUE(notes->isFinishedLaunching);
    EXPECT_EQ(notes->activationPolicy, ActivationPolicy::accessory);
    EXPECT_EQ(notes->processIdentifier, 9000);
    EXPECT_TRUE(notes->isTerminated);
}

TEST_F(SimRunningApplicationObservationTest, VerbsOnAbsentOrTakenProcessesAreRefused) {
    const RunningApplicationRef browser = host.runningApplications->runningApplications("com.example.Browser").front();
    const RunningApplicationRef mail = host.runningApplications->runningApplications("com.example.Mail").front();
    EXPECT_FALSE(world->apps().finishLaunching(12345));
    EXPECT_FALSE(world->apps().setActivationPolicy(12345, ActivationPolicy::accessory));
    EXPECT_FALSE(world->apps().changeProcessIdentifier(12345, 12346));
    EXPECT_FALSE(world->apps().changeProcessIdentifier(browser->processIdentifier, mail->processIdentifier));
}

TEST_F(SimRunningApplicationObservationTest, ADroppedObservationHearsNothingMore) {
    const RunningApplicationRef browser = host.runningApplications->runningApplications("com.example.Browser").front();
    record(browser);
    connections.clear();
    ASSERT_TRUE(world->apps().setActivationPolicy(browser->processIdentifier, ActivationPolicy::accessory));
    executor.runUntilIdle();
    EXPECT_THAT(events, IsEmpty());
}

} // namespace
} // namespace zelmar::platform::sim
