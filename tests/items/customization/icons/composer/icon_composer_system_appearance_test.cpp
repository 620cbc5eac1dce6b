/*
 * Drives IconComposerSystemAppearance against the simulated world and checks the
 * IconComposerVariant it derives. The inputs are an icon appearance configuration, the theme
 * number in the global preferences, and the light or dark appearance with its accent colour. Tests
 * set these through the world or setTheme, then either build a fresh object and read
 * currentVariant, or keep one object observing and count its callbacks. Callback counts are read
 * only after executor.runUntilIdle, which lets pending change notices run.
 */
#include "items/customization/icons/composer/icon_composer_system_appearance.h"

#include "platform/sim/system/world_appearance.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelmar {
namespace {

using ::testing::Contains;
using Getter = platform::IconAppearanceGetter;
using enum IconComposerAppearance;

// The default class name is the one the reader accepts; one row passes another name to get the
// refusal.
platform::IconAppearanceConfiguration configuration(std::map<std::string, Getter, std::less<>> getters,
                                                    std::string className = "SLSIconAppearanceConfiguration") {
    return {std::move(className), std::move(getters)};
}

class IconComposerSystemAppearanceTest : public platform::sim::SimWorldTest {
protected:
    // Builds a new object on each call, so a variant read from it can't come from state that an
    // earlier one kept.
    std::shared_ptr<IconComposerSystemAppearance> make() {
        return IconComposerSystemAppearance::create(
            host.systemAppearance, host.preferences->domain(platform::PreferenceDomains::global), executor);
    }
    void setTheme(std::int64_t theme) {
        host.preferences->domain(platform::PreferenceDomains::global)
            ->setValue(IconComposerSystemAppearance::kThemeKey, PlistValue(theme));
    }
    LogCapture logs;
};

TEST_F(IconComposerSystemAppearanceTest, WithoutConfigurationOrThemeTheAppearanceDecides) {
    EXPECT_EQ(make()->currentVariant(), (IconComposerVariant{defaultAppearance, std::nullopt}));
    world->appearance().setDark(true);
    executor.runUntilIdle();
    EXPECT_EQ(make()->currentVariant(), (IconComposerVariant{dark, std::nullopt}));
}

TEST_F(IconComposerSystemAppearanceTest, TheConfigurationWinsOverTheDefaultsAndFallsBackPieceByPiece) {
    // Theme 7 stays in the defaults for the whole table, so a row whose configuration theme is not
    // used ends at tintedLight.
    setTheme(7);
    struct Case {
        std::string name;
        std::optional<platform::IconAppearanceConfiguration> configuration;
        bool failSRGB;
        IconComposerVariant expected;
        std::string logged;
    };
    // Theme 8 gives tintedDark and tint 9 graphite, while tint 12 is out of range and the resolved
    // colour {1, 0.8, 0} leads to yellow. In the last three rows the variant equals the plain
    // defaults result, so only the log line shows that the refusal or failed conversion took
    // place.
    const Case cases[] = {
        {"theme from defaults, tint from accent", std::nullopt, false, {tintedLight, IconComposerTint::blue}, ""},
        {"configuration theme and tint",
         configuration({{"iconAppearanceTheme", {"I16@0:8", std::uint32_t{8}}},
                        {"iconTintColorName", {"I16@0:8", std::uint32_t{9}}}}),
         false,
         {tintedDark, IconComposerTint::graphite},
         ""},
        {"tint number out of range uses the resolved colour",
         configuration({{"iconAppearanceTheme", {"I16@0:8", std::uint32_t{8}}},
                        {"iconTintColorName", {"I16@0:8", std::uint32_t{12}}},
                        {"resolvedIconTintColor", {"@16@0:8", Color{1, 0.8, 0, 1}}}}),
         false,
         {tintedDark, IconComposerTint::yellow},
         ""},
        {"getter of another signature",
         configuration({{"iconAppearanceTheme", {"q16@0:8", std::uint32_t{2}}}}),
         false,
         {tintedLight, IconComposerTint::blue},
         "Unsupported icon appearance getter iconAppearanceTheme on SLSIconAppearanceConfiguration, expected I16@0:8"},
        {"another class",
         configuration({}, "NSObject"),
         false,
         {tintedLight, IconComposerTint::blue},
         "Unexpected icon appearance configuration class NSObject"},
        {"unconvertible colour",
         std::nullopt,
         true,
         {tintedLight, IconComposerTint::blue},
         "Could not convert the current icon tint to sRGB, using Blue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, Contains could match a message left by an earlier row.
        logs.clear();
        // A row with nullopt also takes away the configuration set by the row before it.
        world->appearance().setIconAppearanceConfiguration(c.configuration);
        world->appearance().failSRGB(c.failSRGB);
        EXPECT_EQ(make()->currentVariant(), c.expected);
        if (!c.logged.empty()) {
            EXPECT_THAT(logs.messages("items"), Contains(c.logged));
        }
    }
}

TEST_F(IconComposerSystemAppearanceTest, TheAccentColourPicksTheTintOfATintedTheme) {
    // Theme 6 with the dark appearance on gives tintedDark; the green accent then supplies the
    // tint, as no configuration names one.
    setTheme(6);
    world->appearance().setAccentColor(AccentColor::green);
    world->appearance().setDark(true);
    executor.runUntilIdle();
    EXPECT_EQ(make()->currentVariant(), (IconComposerVariant{tintedDark, IconComposerTint::green}));
}

TEST_F(IconComposerSystemAppearanceTest, ObservedChangesCallBackOnlyWhenTheVariantChanges) {
    auto appearance = make();
    int changes = 0;
    appearance->startObserving([&changes] { ++changes; });
    executor.runUntilIdle();
    EXPECT_EQ(changes, 0);

    // Theme 1 under the light appearance still yields defaultAppearance without a tint, the
    // variant held since the start.
    world->appearance().setReduceMotion(true);
    setTheme(1);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 0) << "neither changes the variant";

    world->appearance().setIconAppearanceConfiguration(
        configuration({{"iconAppearanceTheme", {"I16@0:8", std::uint32_t{8}}},
                       {"iconTintColorName", {"I16@0:8", std::uint32_t{2}}}}));
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(appearance->currentVariant(), (IconComposerVariant{tintedDark, IconComposerTint::red}));

    // Both changes are made before the executor runs, and together they add one callback: the
    // count goes from 1 to 2. With the configuration gone, theme 2 from the defaults decides and
    // gives dark.
    world->appearance().setIconAppearanceConfiguration(std::nullopt);
    setTheme(2);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(appearance->currentVariant(), (IconComposerVariant{dark, std::nullopt}));

    appearance->stopObserving();
    // Both changes come after stopObserving, so the count has to stay at 2.
    setTheme(5);
    world->appearance().setDark(true);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace zelmar
