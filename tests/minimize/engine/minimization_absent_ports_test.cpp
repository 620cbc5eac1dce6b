// What the minimized-windows engine is answered when a port's target is absent or gone, and which
// of those answers the engine's side of the ports picks.

#include "minimize/engine/minimization_ports.h"

#include "support/minimize/minimization_port_doubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelmar {
namespace {

// Made once for the program, so the questions below are all asked about the same window and
// palette.
const ZelmarVekMinimizedWindowID kWindow{42, std::nullopt, 7, Uuid::random()};
const PaletteInstanceID kPalette{Uuid::random(), Uuid::random()};
constexpr std::uint32_t kDisplay = 1;

// Turns the style answer into a yes or no so that it fits the table. It compares the animation and
// both durations with the style made from no setting.
bool hasNoEffectStyle(MinimizationPalettes& palettes) {
    const ZelmarVekMinimizationAnimationStyle style = palettes.animationStyle(kPalette);
    const ZelmarVekMinimizationAnimationStyle& unset = ZelmarVekMinimizationAnimationStyle::of(std::nullopt);
    return style.animation == unset.animation && style.minimizeDuration == unset.minimizeDuration &&
           style.restoreDuration == unset.restoreDuration;
}

// One question with its two expected answers, as "absent" has two meanings: palettes that existed
// and went away, and an engine that runs without any.
struct PalettesAnswer {
    std::string question;
    std::function<bool(MinimizationPalettes&)> ask;
    bool onceGone;
    bool withoutPalettes;
};

const std::vector<PalettesAnswer>& palettesAnswers() {
    static const std::vector<PalettesAnswer> answers = {
        {"a destination", [](MinimizationPalettes& p) { return p.destination(kWindow, kDisplay).has_value(); }, false,
         false},
        {"a source artwork", [](MinimizationPalettes& p) { return p.sourceArtwork(kWindow, kPalette).has_value(); },
         false, false},
        {"inbound flights", [](MinimizationPalettes& p) { return p.inboundAnimationIsEligible(kDisplay); }, false,
         false},
        {"a pending destination", [](MinimizationPalettes& p) { return p.destinationIsPending(kWindow, kDisplay); },
         false, false},
        {"an eligible destination", [](MinimizationPalettes& p) { return p.destinationIsEligible(kPalette, kDisplay); },
         false, true},
        {"a pending restore layout", [](MinimizationPalettes& p) { return p.restoreLayoutIsPending(kWindow); }, false,
         false},
        {"a prepared transition", [](MinimizationPalettes& p) { return p.prepareTransition(); }, false, true},
        {"the style of no effect setting", hasNoEffectStyle, true, true},
    };
    return answers;
}

TEST(MinimizationAbsentPorts, AbsentPalettesAnswerAsThoseOfAProgramThatQuitsOrOfAnEngineWithoutPalettes) {
    AbsentMinimizationPalettes gone;
    PalettelessMinimizationPalettes without;
    for (const PalettesAnswer& answer : palettesAnswers()) {
        EXPECT_EQ(answer.ask(gone), answer.onceGone) << answer.question << " once the palettes are gone";
        EXPECT_EQ(answer.ask(without), answer.withoutPalettes) << answer.question << " without palettes";
    }
}

TEST(MinimizationAbsentPorts, NoTrackingNeverMinimizesOrFocusesAndTakesInNoWindow) {
    AbsentMinimizationTracking tracking;
    std::vector<bool> completions;
    tracking.setMinimized(true, kWindow, false, [&](bool done) { completions.push_back(done); });
    tracking.setMinimized(false, kWindow, true, [&](bool done) { completions.push_back(done); });
    tracking.focusWindow(kWindow, [&](bool done) { completions.push_back(done); });
    // Nothing is run between the calls and this check, so each callback must have come before its
    // call returned, exactly once and with false. A callback left out would leave its caller
    // waiting.
    EXPECT_EQ(completions, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(tracking.snapshots().empty());
}

TEST(MinimizationAbsentPorts, NoSystemHasNoDisplayNoMotionSettingNoIconAndRefusesNothing) {
    AbsentMinimizationSystem system;
    EXPECT_TRUE(system.attachedDisplays().empty());
    // Zero goes with the empty display list above: there is no main display to name.
    EXPECT_EQ(system.mainDisplayID(), 0u);
    EXPECT_FALSE(system.reduceMotion());
    // Reports success although there is no application to activate, so a caller does not take the
    // absent system for a refusal.
    EXPECT_TRUE(system.activateApplication(42));
    EXPECT_TRUE(system.ownApplication().name.empty());
    EXPECT_FALSE(system.applicationIcon("/Applications/Mail.app").has_value());
    EXPECT_FALSE(system.windowSymbol().has_value());
}

TEST(MinimizationAbsentPorts, ThePortsAskLivePalettesAndAnswerAsAbsentOnesOnceTheyAreGone) {
    MinimizationPorts ports(nullptr, nullptr);
    EXPECT_TRUE(ports.prepareTransition()) << "an engine never given palettes prepares every transition";
    EXPECT_TRUE(ports.destinationIsEligible(kPalette, kDisplay));

    auto live = std::make_shared<PalettesDouble>();
    live->on.prepareTransition = [] { return true; };
    live->on.destinationIsEligible = [](const PaletteInstanceID&, std::uint32_t) { return true; };
    live->on.restoreLayoutIsPending = [](const ZelmarVekMinimizedWindowID&) { return true; };
    ports.setPalettes(live);
    EXPECT_TRUE(ports.prepareTransition());
    // This is the answer that proves the live double was asked: both absent kinds say false here,
    // whereas prepareTransition was already true before setPalettes.
    EXPECT_TRUE(ports.restoreLayoutIsPending(kWindow));

    // Drops the test's only owning reference. The ports must not own the palettes, or the double
    // would live on and keep answering true.
    live.reset();
    // Having once had palettes, the ports now give the gone answers and do not return to the
    // permissive ones from the start of the test.
    EXPECT_FALSE(ports.prepareTransition()) << "palettes that went prepare no transition";
    EXPECT_FALSE(ports.destinationIsEligible(kPalette, kDisplay));
    EXPECT_FALSE(ports.restoreLayoutIsPending(kWindow));
}

} // namespace
} // namespace zelmar
