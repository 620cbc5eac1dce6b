/*
 * Drives the launch feedback against a simulated system, where a test launches Notes, lets it
 * finish, quits it or changes its process identifier by hand. Each test registers a request for
 * the Notes bundle, opens the application, attaches it to that request and then alters the
 * simulated process. The executor is drained before a test looks at the outcome of such a change.
 */
#include "running/launch/application_launch_feedback.h"

#include "platform/sim/apps/world_apps.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// The feedback over the simulated Mac's running applications, as the application wires it.
class ApplicationLaunchFeedbackSimTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        ApplicationLaunchFeedback::Environment environment;
        environment.main = &executor;
        environment.clock = &clock;
        environment.wallNow = [this] { return world->wallNow(); };
        environment.files = host.fileSystem;
        environment.runningApplications = host.runningApplications;
        feedback = ApplicationLaunchFeedback::make(std::move(environment));
    }

    // Opens Notes as the workspace would, finishing its launch only when told.
    platform::RunningApplicationRef openNotes() {
        platform::sim::LaunchOptions options;
        options.finishesLaunchingLater = true;
        const auto pid = world->apps().launch("com.example.Notes", options);
        EXPECT_TRUE(pid.has_value());
        executor.runUntilIdle();
        // A launch that fails records a test failure and gives null, so callers assert on the
        // result before they dereference it.
        return pid ? host.runningApplications->runningApplication(*pid) : nullptr;
    }

    Url notesURL() const {
        return Url::fileURL(world->apps().bundle("com.example.Notes")->path.string(), DirectoryHint::isDirectory);
    }

    std::shared_ptr<ApplicationLaunchFeedback> feedback;
};

TEST_F(ApplicationLaunchFeedbackSimTest, AnOpenedApplicationLaunchesUntilItFinishesAndIsForgottenWhenItQuits) {
    const Url url = notesURL();
    const auto request = feedback->beginLaunch(url);
    const auto notes = openNotes();
    ASSERT_NE(notes, nullptr);

    feedback->attachOpenedApplication(notes, request);
    executor.runUntilIdle();
    EXPECT_TRUE(feedback->isLaunchingApplication(url, false));

    world->apps().finishLaunching(notes->processIdentifier);
    executor.runUntilIdle();
    // The fallback is true here, so a false answer proves that a settled entry is still tracked
    // for the bundle.
    EXPECT_FALSE(feedback->isLaunchingApplication(url, true));
    // The settled entry still holds its application, which is enough to refuse a second request
    // until Notes quits.
    EXPECT_EQ(feedback->beginLaunch(url), std::nullopt);

    world->apps().quit(notes->processIdentifier);
    executor.runUntilIdle();
    EXPECT_TRUE(feedback->launches().empty());
    EXPECT_TRUE(feedback->beginLaunch(url).has_value());
}

TEST_F(ApplicationLaunchFeedbackSimTest, ANewProcessIdentifierSettlesTheLaunch) {
    const Url url = notesURL();
    const auto request = feedback->beginLaunch(url);
    const auto notes = openNotes();
    ASSERT_NE(notes, nullptr);
    feedback->attachOpenedApplication(notes, request);

    world->apps().changeProcessIdentifier(notes->processIdentifier, 9000);
    executor.runUntilIdle();

    EXPECT_FALSE(feedback->isLaunchingApplication(url, true));
    ASSERT_EQ(feedback->launches().size(), 1u);
    // The new identifier settles the entry without dropping it: the same application object stays
    // attached.
    EXPECT_EQ(feedback->launches().begin()->second.openedApplication, notes);
}

} // namespace
} // namespace zelmar
