/*
 * Drives the simulated application object through termination, activation policy and the
 * workspace's view of the program itself. A scripted delegate answers the termination question and
 * logs its callbacks in order, so the tests compare both the resulting state and the exact
 * sequence of calls. Changes asked for through the running-applications service are checked after
 * the executor has run. Tests that register the delegate remove it again as their last step.
 */
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/sim_application.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace zelmar::platform::sim {
namespace {

// Answers the termination question as told and records what the application object asked.
class ScriptedDelegate final : public ApplicationDelegate {
public:
    void didFinishLaunching() override { calls.push_back("didFinishLaunching"); }
    void openURLs(const std::vector<Url>& urls) override { calls.push_back("openURLs " + std::to_string(urls.size())); }
    void didBecomeActive() override { calls.push_back("didBecomeActive"); }
    TerminateReply shouldTerminate() override {
        calls.push_back("shouldTerminate");
        return reply;
    }
    void willTerminate() override { calls.push_back("willTerminate"); }

    // Read when the question is asked, so a test can change the answer between two calls of
    // terminate().
    TerminateReply reply = TerminateReply::now;
    std::vector<std::string> calls;
};

class SimApplicationTest : public SimWorldTest {
protected:
    // The cast is unchecked and holds only while the fixture's host carries a SimApplication.
    SimApplication& application() { return static_cast<SimApplication&>(*host.application); }
    // As a member of the derived fixture it is destroyed before anything the base class still
    // holds, hence the setDelegate(nullptr) at the end of the tests.
    ScriptedDelegate delegate;
};

TEST_F(SimApplicationTest, TerminationFollowsTheDelegatesAnswer) {
    application().setDelegate(&delegate);
    struct Case {
        TerminateReply reply;
        bool terminatedAtOnce;
    };
    // The order matters: after cancel the application can be asked again, while later leaves it
    // waiting, which the checks after the loop build on.
    for (const Case test : {Case{TerminateReply::cancel, false}, Case{TerminateReply::later, false}}) {
        delegate.reply = test.reply;
        application().terminate();
        EXPECT_EQ(application().hasTerminated(), test.terminatedAtOnce);
    }
    EXPECT_TRUE(application().isWaitingForTerminationReply());
    // The loop logged two questions; this third attempt must leave the log at two.
    application().terminate();
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"shouldTerminate", "shouldTerminate"}))
        << "a quit while waiting asks nothing";
    application().replyToShouldTerminate(true);
    EXPECT_TRUE(application().hasTerminated());
    EXPECT_EQ(delegate.calls.back(), "willTerminate");
    application().setDelegate(nullptr);
}

TEST_F(SimApplicationTest, ARefusedPolicyLeavesTheOldOne) {
    ASSERT_EQ(application().activationPolicy(), ActivationPolicy::accessory) << "the program starts as an accessory";
    // The rule refuses one call and is then used up, so the same request succeeds the second time.
    world->faults().on("Application.setActivationPolicy", "regular");
    EXPECT_FALSE(application().setActivationPolicy(ActivationPolicy::regular));
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::accessory);
    EXPECT_TRUE(application().setActivationPolicy(ActivationPolicy::regular));
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::regular);
}

// The program's policy is the World's record of it, which the workspace lists among the running
// applications; activating or quitting that record asks the program itself.
TEST_F(SimApplicationTest, ThePolicyIsTheWorldsRecordOfTheProgramWhichTheWorkspaceListsAndActsOnThroughIt) {
    application().setDelegate(&delegate);
    const RunningApplicationRef own = host.runningApplications->currentApplication();
    const std::vector<RunningApplicationRef> listed = host.runningApplications->runningApplications();
    EXPECT_NE(std::find(listed.begin(), listed.end(), own), listed.end()) << "the workspace does not list the program";
    int notices = 0;
    const Connection observed =
        host.runningApplications->observe(own, RunningApplicationProperty::activationPolicy, [&notices] { ++notices; });
    ASSERT_TRUE(application().setActivationPolicy(ActivationPolicy::regular));
    executor.runUntilIdle();
    EXPECT_EQ(own->activationPolicy, ActivationPolicy::regular);
    EXPECT_EQ(notices, 1);

    EXPECT_TRUE(host.runningApplications->activate(own, ActivationOptions::none));
    executor.runUntilIdle();
    EXPECT_TRUE(application().isActive());
    EXPECT_TRUE(host.runningApplications->terminate(own));
    executor.runUntilIdle();
    // The delegate's default answer is now, so willTerminate follows the question directly, with
    // no reply in between.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"didBecomeActive", "shouldTerminate", "willTerminate"}));
    EXPECT_FALSE(host.runningApplications->hide(own)) << "the program is no simulated process to hide";
    application().setDelegate(nullptr);
}

} // namespace
} // namespace zelmar::platform::sim
