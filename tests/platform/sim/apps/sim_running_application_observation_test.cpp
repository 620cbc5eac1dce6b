/*
 * Checks which messages and property notices an observer of running applications receives, and in
 * what order. The tests cause changes through world->apps() or host.runningApplications, and
 * connected callbacks append a line of text for each notice to an events vector. Notices wait for
 * the executor, so a test acts first, calls executor.runUntilIdle() and then compares the vector.
 * The connections are kept in a ScopedConnections member, and a callback hears nothing more once
 * that is cleared. One fixture connects when a test calls record(), the other during SetUp.
 */
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/world_apps.h"

#include <gmock/gmock.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace zelmar::platform::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Nothing is connected until a test calls record(), so a test can get its launches out of the way
// first and keep them out of the events.
class SimRunningApplicationObservationTest : public SimWorldTest {
protected:
    // Records every message and property notice in the order they arrive.
    void record(const RunningApplicationRef& observed) {
        ApplicationMessages& messages = host.runningApplications->applicationMessages();
        connections.add(messages.willLaunch.connect([this] { events.push_back("willLaunch"); }));
        // A record without a bundle identifier still leaves an entry, with nothing after the
        // space.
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
            // The messages above are heard for whichever application they concern, while these
            // notices are tied to the one observed record. The lambda outlives the loop, so it
            // takes its own copy of the name.
            connections.add(host.runningApplications->observe(
                observed, property, [this, name = std::string(name)] { events.push_back(name); }));
        }
    }

    std::vector<std::string> events;
    // Declared after events and therefore destroyed before it, so the callbacks are disconnected
    // while the vector they write to still exists.
    ScopedConnections connections;
};

TEST_F(SimRunningApplicationObservationTest, ALaunchPostsWillLaunchThenDidLaunchWithItsRecord) {
    // There is no record to observe before the launch, so null is passed. The expected events then
    // hold the two messages and no property notice.
    record(nullptr);
    const auto pid = world->apps().launch("com.example.Notes");
    ASSERT_TRUE(pid.has_value());
    EXPECT_THAT(events, IsEmpty()) << "messages arrive through the main executor";
    executor.runUntilIdle();
    EXPECT_THAT(events, ElementsAre("willLaunch", "didLaunch com.example.Notes"));
}

TEST_F(SimRunningApplicationObservationTest, ControlVerbsReportTheChangedPropertyOfThatRecordOnly) {
    // Holding back the end of the launch leaves isFinishedLaunching false even after the executor
    // has run, so finishLaunching() has a change to report later.
    const auto pid = world->apps().launch("com.example.Notes", {.finishesLaunchingLater = true});
    ASSERT_TRUE(pid.has_value());
    // This delivers the launch messages before record() connects, which keeps them out of the
    // events compared below.
    executor.runUntilIdle();
    const RunningApplicationRef notes = host.runningApplications->runningApplication(*pid);
    ASSERT_NE(notes, nullptr);
    EXPECT_FALSE(notes->isFinishedLaunching);
    record(notes);

    ASSERT_TRUE(world->apps().finishLaunching(*pid));
    // Repeating the verb succeeds but changes nothing, so isFinishedLaunching appears once in the
    // events.
    ASSERT_TRUE(world->apps().finishLaunching(*pid));
    ASSERT_TRUE(world->apps().setActivationPolicy(*pid, ActivationPolicy::accessory));
    // From here on the process is addressed as 9000, which is why quit() takes that number and not
    // *pid.
    ASSERT_TRUE(world->apps().changeProcessIdentifier(*pid, 9000));
    const RunningApplicationRef browser = host.runningApplications->runningApplications("com.example.Browser").front();
    // The browser goes through the same policy change, yet the events hold a single
    // "activationPolicy", the one from Notes.
    ASSERT_TRUE(world->apps().setActivationPolicy(browser->processIdentifier, ActivationPolicy::accessory));
    ASSERT_TRUE(world->apps().quit(9000));
    executor.runUntilIdle();

    // All the verbs ran before this one pass of the executor, and their notices still come out in
    // the order of the calls. Quitting gives two: the message first, then the property.
    EXPECT_THAT(events, ElementsAre("isFinishedLaunching", "activationPolicy", "processIdentifier",
                                    "didTerminate com.example.Notes", "isTerminated"));
    // The record fetched before the changes shows the new values, so it is updated in place and a
    // holder has no need to look it up again, even after the process identifier changed.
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
    // Both processes exist here. The change is refused because Mail already has the identifier, so
    // two processes can't end up sharing one.
    EXPECT_FALSE(world->apps().changeProcessIdentifier(browser->processIdentifier, mail->processIdentifier));
}

TEST_F(SimRunningApplicationObservationTest, ADroppedObservationHearsNothingMore) {
    const RunningApplicationRef browser = host.runningApplications->runningApplications("com.example.Browser").front();
    record(browser);
    // The connections go before the change is made, so this covers a change made after the
    // observation ended, not a notice already queued.
    connections.clear();
    ASSERT_TRUE(world->apps().setActivationPolicy(browser->processIdentifier, ActivationPolicy::accessory));
    executor.runUntilIdle();
    EXPECT_THAT(events, IsEmpty());
}

} // namespace
} // namespace zelmar::platform::sim

namespace zelmar::platform::sim {
namespace {

// The four signals are connected before the test body starts, so launches are listened to as well.
// The expected events show that a plain launch causes none of these notices.
class SimActivationNoticesTest : public SimWorldTest {
protected:
    void SetUp() override {
        // The base fixture is set up before host is used.
        SimWorldTest::SetUp();
        ApplicationMessages& messages = host.runningApplications->applicationMessages();
        // The signals are held by pointer so that connect() reaches the ones inside messages.
        const std::pair<Signal<const RunningApplicationRef&>*, const char*> notices[] = {
            {&messages.didActivate, "didActivate"},
            {&messages.didDeactivate, "didDeactivate"},
            {&messages.didHide, "didHide"},
            {&messages.didUnhide, "didUnhide"},
        };
        for (const auto& [signal, name] : notices) {
            connections.add(signal->connect([this, name = std::string(name)](const RunningApplicationRef& application) {
                events.push_back(name + " " + application->bundleIdentifier.value_or(""));
            }));
        }
    }

    // The executor runs before the lookup, so the launch is fully delivered when the record is
    // returned. A failed launch is reported and looked up as pid 0, so the caller has to check the
    // result for null.
    RunningApplicationRef launched(const char* identifier) {
        const auto pid = world->apps().launch(identifier);
        EXPECT_TRUE(pid.has_value());
        executor.runUntilIdle();
        return host.runningApplications->runningApplication(pid.value_or(0));
    }

    std::vector<std::string> events;
    ScopedConnections connections;
};

TEST_F(SimActivationNoticesTest, ActivatingDeactivatesThePreviousApplicationAndHidingIsAnnouncedOnce) {
    const RunningApplicationRef notes = launched("com.example.Notes");
    const RunningApplicationRef mail = launched("com.example.Mail");
    ASSERT_TRUE(notes && mail);
    bool activeChanged = false;
    // Only Mail's record is observed, so the flag can't be set by the activation of Notes.
    connections.add(host.runningApplications->observe(mail, RunningApplicationProperty::isActive,
                                                      [&activeChanged] { activeChanged = true; }));

    // Two activations in a row, with no executor run between them, still queue both pairs of
    // notices: Finder gives way to Notes, then Notes to Mail. The switches are not merged into one
    // from Finder to Mail.
    ASSERT_TRUE(host.runningApplications->activate(notes, ActivationOptions::none));
    ASSERT_TRUE(host.runningApplications->activate(mail, ActivationOptions::none));
    EXPECT_THAT(events, IsEmpty()) << "announced through the main executor";
    executor.runUntilIdle();
    EXPECT_TRUE(activeChanged);
    ASSERT_TRUE(host.runningApplications->hide(notes));
    // Hiding a hidden application succeeds but is not announced again, so the two calls leave one
    // didHide.
    ASSERT_TRUE(host.runningApplications->hide(notes));
    ASSERT_TRUE(host.runningApplications->unhide(notes));
    executor.runUntilIdle();
    EXPECT_THAT(events, ElementsAre("didDeactivate com.apple.finder", "didActivate com.example.Notes",
                                    "didDeactivate com.example.Notes", "didActivate com.example.Mail",
                                    "didHide com.example.Notes", "didUnhide com.example.Notes"));
}

// As on the Mac, the workspace lists the program itself, after the processes that started before
// it; the World's process table does not hold it.
TEST_F(SimActivationNoticesTest, TheCurrentApplicationIsThisProcessListedOutsideTheProcessTable) {
    const RunningApplicationRef self = host.runningApplications->currentApplication();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->processIdentifier, static_cast<Pid>(::getpid()));
    EXPECT_EQ(self, host.runningApplications->currentApplication()) << "one record for the run";
    // The records are compared by pointer, so this shows that none of the World's processes shares
    // the program's record.
    for (const auto& process : world->apps().running()) {
        EXPECT_NE(process, self);
    }
    // The expected list is the World's processes in their own order with the program at the end,
    // since all of them started before it.
    std::vector<RunningApplicationRef> expected(world->apps().running().begin(), world->apps().running().end());
    expected.push_back(self);
    EXPECT_EQ(host.runningApplications->runningApplications(), expected);

    // The clock moves on so that Notes starts measurably later than the program, because the order
    // of the list follows the start.
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(world->apps().launch("com.example.Notes").has_value());
    const std::vector<RunningApplicationRef> listed = host.runningApplications->runningApplications();
    ASSERT_EQ(listed.size(), expected.size() + 1);
    // If expected held four entries with the program at index 3, listed has five: Notes takes
    // index 4 and the program stays at 5 - 2 = 3.
    EXPECT_EQ(listed[listed.size() - 2], self) << "a later launch comes after the program";
}

} // namespace
} // namespace zelmar::platform::sim
