/*
 * Checks that the set of Dock process identifiers is filtered out of the running applications, and
 * that observers hear of a change in that set, not of every change in the list. The fixture hands
 * the identity closures over its own fields, so a test edits the applications and then calls the
 * stored callback by hand. The last test goes through the live access instead, with a fake
 * application source and a manual executor.
 */
#include "dock/mask/routing/dock_process_identity.h"

#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using Application = ZelmarVekDockProcessIdentity::Application;

class DockProcessIdentityTest : public ::testing::Test {
public:
    // The closures capture the fixture, which must outlive the identity: its cancel function still
    // writes to the counter when the identity is destroyed.
    std::shared_ptr<ZelmarVekDockProcessIdentity> make() {
        ZelmarVekDockProcessIdentity::Access access;
        access.applications = [this] { return applications; };
        access.observeChanges = [this](std::function<void()> callback) {
            onChange = std::move(callback);
            return std::function<void()>([this] { ++cancelled; });
        };
        return ZelmarVekDockProcessIdentity::create(std::move(access));
    }

    std::vector<Application> applications;
    std::function<void()> onChange;
    int cancelled = 0;
};

TEST_F(DockProcessIdentityTest, CountsOnlyLiveDockProcessesWithABundleIdentifier) {
    // The third field marks a terminated process. Only 100 and 101 pass: 102 has ended, 0 and -4
    // are not positive, 103 has no identifier, 104 differs in letter case and 105 is another
    // application.
    applications = {
        {100, "com.apple.dock", false}, {101, "com.apple.dock.helper", false}, {102, "com.apple.dock", true},
        {0, "com.apple.dock", false},   {-4, "com.apple.dock.helper", false},  {103, std::nullopt, false},
        {104, "com.apple.Dock", false}, {105, "com.apple.finder", false},
    };
    const auto identity = make();
    EXPECT_EQ(identity->processIdentifiers(), (std::set<platform::Pid>{100, 101}));
}

TEST_F(DockProcessIdentityTest, TellsHandlersOnlyWhenTheSetChanges) {
    applications = {{100, "com.apple.dock", false}};
    const auto identity = make();
    std::vector<std::set<platform::Pid>> told;
    const auto cancel = identity->observe([&](const std::set<platform::Pid>& set) { told.push_back(set); });
    // Observing does not replay the present set; the handler first hears when the set changes.
    EXPECT_TRUE(told.empty());
    // The list is read again and still gives {100}, so the handler stays silent.
    onChange();
    EXPECT_TRUE(told.empty());
    // A Dock restart: the old one still listed as terminated, the new one running.
    applications = {{100, "com.apple.dock", true}, {110, "com.apple.dock", false}};
    // The set goes from {100} to {110}, which is one call carrying the whole new set, not two
    // calls for a removal and an addition.
    onChange();
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told.back(), (std::set<platform::Pid>{110}));
    cancel();
    // Emptying the list does change the set, so the unchanged count below shows that the cancel
    // worked.
    applications = {};
    onChange();
    EXPECT_EQ(told.size(), 1U);
}

TEST_F(DockProcessIdentityTest, DestructionEndsTheObservationAndALateCancelDoesNothing) {
    auto identity = make();
    const auto cancel = identity->observe([](const std::set<platform::Pid>&) {});
    identity.reset();
    EXPECT_EQ(cancelled, 1);
    // The cancel function outlives the identity it came from, so it must cope with that identity
    // being gone.
    cancel();
}

TEST(DockProcessIdentityLive, RefreshesInALaterTurnAfterTheApplicationsChange) {
    ManualExecutor executor;
    // The list and the signal are independent here, so a test must set the list first and then
    // emit.
    struct Applications final : platform::RunningApplications {
        std::vector<platform::RunningApplicationRef> list;
        Signal<> changed;
        std::vector<platform::RunningApplicationRef> runningApplications() const override { return list; }
        platform::RunningApplicationRef runningApplication(platform::Pid) const override { return nullptr; }
        platform::RunningApplicationRef frontmostApplication() const override { return nullptr; }
        Signal<>& runningApplicationsChanged() override { return changed; }
    };
    const auto applications = std::make_shared<Applications>();
    const auto identity =
        ZelmarVekDockProcessIdentity::create(ZelmarVekDockProcessIdentity::live(applications, executor));
    EXPECT_TRUE(identity->processIdentifiers().empty());
    auto dock = std::make_shared<platform::RunningApplication>();
    dock->processIdentifier = 77;
    dock->bundleIdentifier = "com.apple.dock";
    applications->list = {dock};
    applications->changed.emit();
    // The signal has only queued the refresh; the old, empty set is answered until the executor
    // runs.
    EXPECT_TRUE(identity->processIdentifiers().empty());
    executor.runUntilIdle();
    EXPECT_EQ(identity->processIdentifiers(), (std::set<platform::Pid>{77}));
}

} // namespace
} // namespace zelmar
