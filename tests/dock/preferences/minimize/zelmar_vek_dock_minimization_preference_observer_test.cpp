#include "dock/preferences/minimize/zelmar_vek_dock_minimization_preference_observer.h"

#include "dock/preferences/dock_settings_fixture.h"
#include "platform/sim/apps/sim_application.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

class MinimizationPreferenceObserverTest : public DockSettingsTest {
public:
    std::shared_ptr<ZelmarVekDockMinimizationPreferenceObserver> observe() {
        return ZelmarVekDockMinimizationPreferenceObserver::create(
            host.preferences->domain(platform::PreferenceDomains::dock), &host.application->didBecomeActive(), executor,
            [this] { ++changes; });
    }
    void activate() {
        std::static_pointer_cast<platform::sim::SimApplication>(host.application)->resignActive();
        std::static_pointer_cast<platform::sim::SimApplication>(host.application)->becomeActive();
        executor.runUntilIdle();
    }

    int changes = 0;
};

TEST_F(MinimizationPreferenceObserverTest, TellsOfTheMinimizePreferencesAndOfEveryActivationUntilStopped) {
    const std::shared_ptr<ZelmarVekDockMinimizationPreferenceObserver> observer = observe();
    ASSERT_TRUE(observer);
    userSets("mineffect", PlistValue("scale"));
    EXPECT_EQ(changes, 1);
    userSets("genie-speed", PlistValue(0.5));
    EXPECT_EQ(changes, 2);
    userSets("autohide", PlistValue(true));
    EXPECT_EQ(changes, 2) << "not a minimize preference";
    activate();
    EXPECT_EQ(changes, 3) << "an activation alone is reason enough";

    observer->stop();
    observer->stop();
    userSets("mineffect", PlistValue("genie"));
    activate();
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(observer->isObserving());
}

TEST_F(MinimizationPreferenceObserverTest, AnEventWhoseTaskRunsAfterTheObserverIsGoneDoesNothing) {
    Signal<> activation;
    std::shared_ptr<ZelmarVekDockMinimizationPreferenceObserver> observer =
        ZelmarVekDockMinimizationPreferenceObserver::create(host.preferences->domain(platform::PreferenceDomains::dock),
                                                            &activation, executor, [this] { ++changes; });
    activation.emit();
    ASSERT_FALSE(executor.isIdle()) << "the call waits for its own task";
    observer.reset();
    executor.runUntilIdle();
    EXPECT_EQ(changes, 0);
}

TEST_F(MinimizationPreferenceObserverTest, WithoutADockDomainNothingIsObserved) {
    LogCapture capture;
    EXPECT_FALSE(
        ZelmarVekDockMinimizationPreferenceObserver::create(nullptr, nullptr, executor, [this] { ++changes; }));
    EXPECT_EQ(
        capture.messages("dock"),
        std::vector<std::string>{"Could not open the macOS Dock defaults domain for minimization effect observation"});
}

TEST_F(MinimizationPreferenceObserverTest, TheControllerFollowsTheUsersEffectThroughIt) {
    EXPECT_EQ(controller->defaultMinimizedWindowAnimation(), MinimizedWindowAnimation::genie);
    userSets("mineffect", PlistValue("scale"));
    EXPECT_EQ(controller->defaultMinimizedWindowAnimation(), MinimizedWindowAnimation::scale);
    userSets("mineffect", PlistValue("suck"));
    EXPECT_EQ(controller->defaultMinimizedWindowAnimation(), MinimizedWindowAnimation::genie)
        << "only scale and genie are animations of ours";
    EXPECT_TRUE(quit());
    userSets("mineffect", PlistValue("scale"));
    EXPECT_EQ(controller->defaultMinimizedWindowAnimation(), MinimizedWindowAnimation::genie)
        << "the quit ended the observation";
}

} // namespace
} // namespace zelmar
