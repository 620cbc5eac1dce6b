/*
 * Drives two readers of the global preference domain: the setting that turns a stored value into a
 * tint amount, and the observer that calls back when the icon theme changes. The table test calls
 * the sanitizer directly, while the fixture tests write to the domain of a simulated world.
 * Changes are awaited by running the executor until idle, so each count is read after that step.
 */
#include "dock/presentation/system/icon_appearance_theme_observer.h"
#include "dock/presentation/system/zelmar_vek_liquid_glass_settings.h"

#include "support/foundation/log_contains.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/observation/observation_tracking.h"

#include <limits>

namespace zelmar {
namespace {

using platform::sim::SimWorldTest;

class AppearanceSettingsTest : public SimWorldTest {
protected:
    std::shared_ptr<platform::PreferenceDomain> domain() {
        return host.preferences->domain(platform::PreferenceDomains::global);
    }
    platform::PreferenceDomain& global() { return *globalDomain; }

    std::shared_ptr<platform::PreferenceDomain> globalDomain;

    void SetUp() override {
        SimWorldTest::SetUp();
        // The tests write through the same domain handle that they pass to the object under test.
        globalDomain = domain();
    }
};

TEST(LiquidGlassTintAmount, StoredValuesBecomeAnAmountWithinTheRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::optional<PlistValue> value;
        double amount;
        // Null means that nothing may be logged for the case; otherwise this is a part of the
        // single message expected.
        const char* logged;
    };
    // A finite number outside the range goes to the nearer end, so 1.5 gives 1 and -0.2 gives 0. A
    // value that is no finite number gives 0.5. A Boolean is refused although the integer 1 is
    // accepted.
    const Case cases[] = {
        {"absent", std::nullopt, 0.5, nullptr},
        {"within", PlistValue(0.35), 0.35, nullptr},
        {"an integer", PlistValue(std::int64_t{1}), 1, nullptr},
        {"above", PlistValue(1.5), 1, "System Liquid Glass preference 1.500000 is outside 0...1, clamping"},
        {"below", PlistValue(-0.2), 0, "System Liquid Glass preference -0.200000 is outside 0...1, clamping"},
        {"text", PlistValue(std::string("0.3")), 0.5, "Invalid system Liquid Glass preference 0.3, using 0.5"},
        {"a Boolean", PlistValue(true), 0.5, "Invalid system Liquid Glass preference 1, using 0.5"},
        {"NaN", PlistValue(nan), 0.5, "Invalid system Liquid Glass preference"},
        {"infinite", PlistValue(infinity), 0.5, "Invalid system Liquid Glass preference"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the count of one message from including earlier cases.
        LogCapture logs;
        EXPECT_EQ(ZelmarVekLiquidGlassSettings::sanitizedTintAmount(c.value), c.amount) << c.name;
        if (c.logged) {
            EXPECT_TRUE(test_support::logContains(logs, c.logged)) << c.name;
            EXPECT_EQ(logs.messages("dock").size(), 1U) << c.name;
        } else {
            EXPECT_TRUE(logs.messages("dock").empty()) << c.name;
        }
    }
}

TEST_F(AppearanceSettingsTest, TheTintAmountFollowsTheDefaultAndAnEqualAmountNotifiesNobody) {
    global().setValue(ZelmarVekLiquidGlassSettings::kTintAmountKey, PlistValue(0.2));
    ZelmarVekLiquidGlassSettings settings(globalDomain, executor);
    EXPECT_EQ(settings.tintAmount(), 0.2);

    int changes = 0;
    ObservationHandle tracking = withObservationTracking([&] { (void)settings.tintAmount(); }, [&] { ++changes; });
    // Text is no number, so the amount goes from 0.2 to the default 0.5, which is one real change.
    global().setValue(ZelmarVekLiquidGlassSettings::kTintAmountKey, PlistValue(std::string("abc")));
    executor.runUntilIdle();
    EXPECT_EQ(settings.tintAmount(), 0.5);
    EXPECT_EQ(changes, 1);

    // Tracking is set up again before the next write, so a count that stays at 1 means silence and
    // not a missing listener.
    tracking = withObservationTracking([&] { (void)settings.tintAmount(); }, [&] { ++changes; });
    // The stored value changes from text to 0.5, but the amount made from it was 0.5 already.
    global().setValue(ZelmarVekLiquidGlassSettings::kTintAmountKey, PlistValue(0.5));
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1);
}

TEST_F(AppearanceSettingsTest, TheThemeCallbackRunsOnceAfterEachStartAndAtEveryChangeUntilStopped) {
    IconAppearanceThemeObserver observer(globalDomain, executor);
    int first = 0;
    int second = 0;
    observer.start([&] { ++first; });
    EXPECT_EQ(first, 0);
    executor.runUntilIdle();
    EXPECT_EQ(first, 1);

    // Starting again without a stop replaces the callback: first stays at 1, while second gets its
    // own initial call and then the one for Dark.
    observer.start([&] { ++second; });
    executor.runUntilIdle();
    EXPECT_EQ(second, 1);
    global().setValue(IconAppearanceThemeObserver::kThemeKey, PlistValue(std::string("Dark")));
    executor.runUntilIdle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    observer.stop();
    EXPECT_FALSE(observer.isObserving());
    global().setValue(IconAppearanceThemeObserver::kThemeKey, PlistValue(std::string("Light")));
    executor.runUntilIdle();
    EXPECT_EQ(second, 2);
}

TEST_F(AppearanceSettingsTest, StopWithoutStartDropsNothingItDidNotHold) {
    IconAppearanceThemeObserver observer(globalDomain, executor);
    observer.stop();
    EXPECT_FALSE(observer.isObserving());
}

} // namespace
} // namespace zelmar
