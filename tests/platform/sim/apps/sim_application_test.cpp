#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/sim_application.h"

#include <gtest/gtest.h>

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

    TerminateReply reply = TerminateReply::now;
    std::vector<std::string> calls;
};

class SimApplicationTest : public SimWorldTest {
protected:
    SimApplication& application() { return static_cast<SimApplication&>(*host.application); }
    ScriptedDelegate delegate;
};

TEST_F(SimApplicationTest, TerminationFollowsTheDelegatesAnswer) {
    application().setDelegate(&delegate);
    struct Case {
        TerminateReply reply;
        bool terminatedAtOnce;
    };
    for (const Case test : {Case{TerminateReply::cancel, false}, Case{TerminateReply::later, false}}) {
        delegate.reply = test.reply;
        application().terminate();
        EXPECT_EQ(application().hasTerminated(), test.terminatedAtOnce);
    }
    EXPECT_TRUE(application().isWaitingForTerminationReply());
    application().terminate();
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"shouldTerminate", "shouldTerminate"}))
        << "a quit while waiting asks nothing";
    application().replyToShouldTerminate(true);
    EXPECT_TRUE(application().hasTerminated());
    EXPECT_EQ(delegate.calls.back(), "willTerminate");
    application().setDelegate(nullptr);
}

TEST_F(SimApplicationTest, ARefusedPolicyLeavesTheOldOne) {
    world->faults().on("Application.setActivationPolicy", "accessory");
    EXPECT_FALSE(application().setActivationPolicy(ActivationPolicy::accessory));
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::regular);
    EXPECT_TRUE(application().setActivationPolicy(ActivationPolicy::accessory));
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::accessory);
}

} // namespace
} // namespace zelmar::platform::sim
