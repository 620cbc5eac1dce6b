// Which palette a window minimized on a display flies into: among the palettes on its display that
// list minimized windows and animate them with an effect that takes time, the one with the lowest
// identifier; with none on its display, the nearest display's.

#include "support/app/minimization_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelmar::app {
namespace {

using MinimizationDestinationTest = MinimizationTest;

// Cases fill this aggregate by position, so the field order is part of the table below: {"B",
// kLow, true, false} means a palette that lists minimized windows but does not animate them. A new
// field belongs at the end, or the existing rows change meaning.
struct PaletteSetup {
    const char* name;
    const char* id;
    bool showsMinimizedWindows = true;
    bool animates = true;
    // Left empty, the palette names no effect of its own and still counts as animating, as the
    // first case expects.
    std::optional<MinimizedWindowAnimation> animation = std::nullopt;
    // Shown only on the second display.
    bool onSecondDisplay = false;
};

TEST_F(MinimizationDestinationTest, TheDestinationIsTheFirstAnimatingPaletteOfTheWindowsDisplayOrTheNearest) {
    attachSecondDisplay();
    grantBoth();
    launch();
    controller().store().setFirstLaunchIsPending(false);
    settleOnTheWorldsDisplays();
    const std::vector<DisplayDirectory::AttachedDisplay> displays =
        components().store.displayDirectory->attachedDisplays();
    ASSERT_EQ(displays.size(), 2U);
    const std::uint32_t mainDisplay = displays[0].snapshot.directDisplayID;
    // The identifiers differ only in their first digit, so kLow sorts before kHigh. In the second
    // case kLow goes to B, the later entry, so picking simply the first palette in the list would
    // give A and fail.
    constexpr const char* kLow = "10000000-0000-4000-8000-000000000000";
    constexpr const char* kHigh = "20000000-0000-4000-8000-000000000000";
    struct Case {
        const char* name;
        std::vector<PaletteSetup> palettes;
        // The palette the window on the main display flies into; none: it minimizes as the system does.
        std::optional<std::string> chosen;
    };
    // The last row separates the two rules: A has the lower identifier but stands on the second
    // display, B has the higher one on the window's own, and B must win.
    const std::vector<Case> cases = {
        {"the one palette", {{"A", kHigh}}, "A"},
        {"two animating: the lower identifier", {{"A", kHigh}, {"B", kLow}}, "B"},
        {"one does not animate", {{"A", kHigh}, {"B", kLow, true, false}}, "A"},
        {"one lists no minimized windows", {{"A", kHigh}, {"B", kLow, false}}, "A"},
        {"none animates", {{"A", kHigh, true, false}}, std::nullopt},
        {"its effect takes no time", {{"A", kHigh, true, true, MinimizedWindowAnimation::noEffect}}, std::nullopt},
        {"the scale effect", {{"A", kHigh, true, true, MinimizedWindowAnimation::scale}}, "A"},
        {"only on another display: the nearest", {{"A", kHigh, true, true, std::nullopt, true}}, "A"},
        {"one on the window's display comes first", {{"A", kLow, true, true, std::nullopt, true}, {"B", kHigh}}, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PaletteConfiguration> palettes;
        for (const PaletteSetup& setup : c.palettes) {
            PaletteConfiguration palette =
                PaletteConfiguration::makeNew(setup.name, setup.onSecondDisplay ? displays[1].id() : displays[0].id());
            // Replaces the identifier from makeNew with the fixed one, because the outcome depends
            // on how identifiers compare.
            palette.id = *Uuid::fromString(setup.id);
            palette.displayMode =
                setup.onSecondDisplay ? PaletteDisplayMode::thisDisplay : PaletteDisplayMode::everyDisplay;
            palette.showsMinimizedWindows = setup.showsMinimizedWindows;
            palette.animatesMinimizedWindows = setup.animates;
            palette.minimizedWindowAnimation = setup.animation;
            palettes.push_back(palette);
        }
        controller().store().setPalettes(palettes);
        executor.runUntilIdle();
        MinimizationPalettes& engine = coordinator().palettes();
        // The engine is asked in two ways that must agree: whether anything can receive the
        // window, and below, for each palette on each display, whether it is the one.
        EXPECT_EQ(engine.inboundAnimationIsEligible(mainDisplay), c.chosen.has_value());
        std::vector<std::string> eligible;
        for (const auto& model : components().central.zelmarModel->paletteModels()) {
            if (engine.destinationIsEligible({model->id(), model->displayRecordID()}, mainDisplay)) {
                eligible.push_back(model->configuration().name);
            }
        }
        // Comparing the whole list also catches a second match: a palette accepted on both
        // displays would give {"A", "A"} instead of {"A"}.
        EXPECT_EQ(eligible, c.chosen ? std::vector<std::string>{*c.chosen} : std::vector<std::string>{});
    }
}

} // namespace
} // namespace zelmar::app
