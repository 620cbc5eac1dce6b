#include "minimize/interception/zelmar_vek_minimization_compatibility.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

namespace Compatibility = ZelmarVekMinimizationCompatibility;
using Compatibility::Gestures;
using Compatibility::KeyboardShortcut;
using Compatibility::Policy;
using Compatibility::RunningProcess;

const std::string kWindowShade = Compatibility::kWindowShadeReduxBundleIdentifier;
const std::string kSuffix = "WindowShade Redux. Windows minimized to the Dock still appear here.";

TEST(MinimizationCompatibilityTest, GesturesKeepTheFirstCommandShortcutOfEachPair) {
    const Gestures gestures(true, true,
                            {{46, 0x100000, true}, {46, 0x100000, false}, {46, 0x140000, true}, {46, 0x180000, false}});
    EXPECT_EQ(gestures.keyboardShortcuts(),
              (std::vector<KeyboardShortcut>{{46, 0x100000, true}, {46, 0x180000, false}}));
    EXPECT_NE(Gestures(true, true, {{1, 0x100000, true}, {2, 0x100000, true}}),
              Gestures(true, true, {{2, 0x100000, true}, {1, 0x100000, true}}));
    Policy first{Gestures::all(), {}};
    first.applicationOverrides.emplace("a", Gestures::none());
    first.applicationOverrides.emplace("b", Gestures::all());
    Policy second{Gestures::all(), {}};
    second.applicationOverrides.emplace("b", Gestures::all());
    second.applicationOverrides.emplace("a", Gestures::none());
    EXPECT_EQ(first, second);
}

TEST(MinimizationCompatibilityTest, RunningUtilitiesAreFoundByEitherCase) {
    struct Case {
        std::vector<RunningProcess> processes;
        std::size_t expected;
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {{{std::string("com.totallynotmalicious.windowshaderedux"), false}}, 1},
        {{{kWindowShade, true}}, 0},
        {{{std::nullopt, false}}, 0},
        {{{kWindowShade, false}, {kWindowShade, false}}, 1},
        {{{std::string("com.example.Notes"), false}}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compatibility::runningApplications(c.processes).size(), c.expected);
    }
}

TEST(MinimizationCompatibilityTest, EffectivePolicyAndStatusSentence) {
    const auto running = Compatibility::runningApplications({{kWindowShade, false}});
    const Policy claimsCommandM{Gestures(false, true, {}), {}};
    Policy overrideClaimsButton{Gestures::all(), {}};
    overrideClaimsButton.applicationOverrides.emplace("com.example.Notes", Gestures(true, false, {}));
    struct Case {
        std::vector<Compatibility::Application> running;
        Policy utility;
        Policy effective;
        std::optional<std::string> sentence;
    };
    const std::vector<Case> cases = {
        {{}, Policy::none(), Policy::all(), std::nullopt},
        {running, Policy::all(), Policy::all(), std::nullopt},
        {running, claimsCommandM, claimsCommandM, "Some window gestures are handled by " + kSuffix},
        {running, Policy::none(), Policy::none(), "Minimize gestures are handled by " + kSuffix},
        {running, overrideClaimsButton, overrideClaimsButton, "Some window gestures are handled by " + kSuffix},
        {{{"com.example.Shades", "Shades"}},
         Policy::all(),
         Policy::none(),
         "Minimize gestures are handled by Shades. Windows minimized to the Dock still appear here."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compatibility::effectivePolicy(c.running, c.utility), c.effective);
        EXPECT_EQ(Compatibility::statusMessage(c.running, c.utility), c.sentence);
    }
}

TEST(MinimizationCompatibilityTest, OnlyCommandOptionShortcutsLeaveSomethingToIntercept) {
    EXPECT_FALSE(Policy::none().allowsAnyMinimization());
    EXPECT_TRUE(Policy::all().allowsAnyMinimization());
    EXPECT_FALSE((Policy{Gestures(false, false, {{46, 0x100000, true}}), {}}).allowsAnyMinimization());
    EXPECT_TRUE((Policy{Gestures(false, false, {{46, 0x180000, true}}), {}}).allowsAnyMinimization());
    Policy inOverride = Policy::none();
    inOverride.applicationOverrides.emplace("com.example.Notes", Gestures(false, true, {}));
    EXPECT_TRUE(inOverride.allowsAnyMinimization());
    EXPECT_EQ(inOverride.gestures(std::string("com.example.Notes")), Gestures(false, true, {}));
    EXPECT_EQ(inOverride.gestures(std::string("com.example.notes")), Gestures::none());
    EXPECT_EQ(inOverride.gestures(std::nullopt), Gestures::none());
}

} // namespace
} // namespace zelmar
