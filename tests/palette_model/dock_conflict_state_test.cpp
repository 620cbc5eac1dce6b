/*
 * Checks how a palette reacts to the system Dock and how the shade of its names follows the
 * backdrop. For the Dock, the geometry and the palette's background frame are set on the state,
 * which then weighs them against the trigger in a configuration. For the names, a measured
 * luminance is limited to 0 to 1 and decides between light and dark text. Input that cannot be
 * used leads to no conflict or leaves the last shade in place.
 */
#include "palette_model/dock_conflict_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/logging/log_sink.h"

namespace zelmar {
namespace {

PaletteConfiguration palette(PaletteDockConflictBehavior behavior, PaletteDockConflictTrigger trigger,
                             PaletteEdge edge = PaletteEdge::bottom) {
    PaletteConfiguration configuration;
    configuration.dockConflictBehavior = behavior;
    configuration.dockConflictTrigger = trigger;
    configuration.edge = edge;
    // Reserving space rules out a conflict, so it is switched off here. Otherwise the behaviour
    // under test could never apply.
    configuration.reserveSpaceInMacOS = false;
    return configuration;
}

TEST(DockConflictState, TheConfiguredBehaviourAppliesOnlyWhenItsTriggerHolds) {
    using Behavior = PaletteDockConflictBehavior;
    using Trigger = PaletteDockConflictTrigger;
    // Covers y from 0 to 80. A background starting at y 40 overlaps it by 40, while one starting
    // at y 80 shares only an edge, and that does not count as intersecting.
    const Rect dock{0, 0, 1000, 80};
    struct Case {
        const char* name;
        std::optional<DockGeometry> dock;
        std::optional<Rect> background;
        PaletteConfiguration configuration;
        Behavior expected;
    };
    PaletteConfiguration reserving = palette(Behavior::hide, Trigger::sameDisplay);
    reserving.reserveSpaceInMacOS = true;
    // The edge trigger compares the Dock's position with the palette's edge. The intersection
    // trigger needs both frames, and a frame that is not finite gives no conflict even where it
    // would cover the Dock.
    const Case cases[] = {
        {"no Dock known", std::nullopt, std::nullopt, palette(Behavior::hide, Trigger::sameDisplay), Behavior::none},
        {"same display", DockGeometry{DockPosition::bottom, dock}, std::nullopt,
         palette(Behavior::hide, Trigger::sameDisplay), Behavior::hide},
        {"reserving space never conflicts", DockGeometry{DockPosition::bottom, dock}, std::nullopt, reserving,
         Behavior::none},
        {"configured none", DockGeometry{DockPosition::bottom, dock}, std::nullopt,
         palette(Behavior::none, Trigger::sameDisplay), Behavior::none},
        {"other edge", DockGeometry{DockPosition::bottom, dock}, std::nullopt,
         palette(Behavior::autoHide, Trigger::sameDisplayEdge, PaletteEdge::left), Behavior::none},
        {"same edge", DockGeometry{DockPosition::left, dock}, std::nullopt,
         palette(Behavior::autoHide, Trigger::sameDisplayEdge, PaletteEdge::left), Behavior::autoHide},
        {"no Dock frame", DockGeometry{DockPosition::bottom, std::nullopt}, Rect{0, 0, 100, 100},
         palette(Behavior::hide, Trigger::intersects), Behavior::none},
        {"overlapping", DockGeometry{DockPosition::bottom, dock}, Rect{10, 40, 100, 100},
         palette(Behavior::hide, Trigger::intersects), Behavior::hide},
        {"only touching", DockGeometry{DockPosition::bottom, dock}, Rect{10, 80, 100, 100},
         palette(Behavior::hide, Trigger::intersects), Behavior::none},
        {"infinite background", DockGeometry{DockPosition::bottom, dock},
         Rect{0, 0, std::numeric_limits<double>::infinity(), 10}, palette(Behavior::hide, Trigger::intersects),
         Behavior::none},
    };
    for (const Case& entry : cases) {
        // A new state for each row keeps the frames of one case from affecting the next.
        DockConflictState state;
        state.setDockConflictBackgroundFrame(entry.background);
        state.setDockGeometry(entry.dock);
        EXPECT_EQ(state.activeDockConflictBehavior(entry.configuration), entry.expected) << entry.name;
    }
}

TEST(DockConflictState, TheNameShadeFollowsTheClampedLuminanceAndIgnoresInvalidOnes) {
    DockConflictState state;
    PaletteAppearance appearance;
    // 1.7 is cut to 1.0, and -0.2 below is raised to 0.0, so values out of range are still used.
    state.updateAutomaticNameBackdrop(appearance, false, 1.7);
    EXPECT_EQ(state.automaticNameBackdropLuminance(), 1.0);
    state.updateAutomaticNameBackdrop(appearance, false, -0.2);
    EXPECT_EQ(state.automaticNameBackdropLuminance(), 0.0);
    // The expected shade is derived from the appearance with the limited value 0.0, so the test
    // does not depend on where the appearance draws the line between dark and light.
    EXPECT_EQ(state.nameTextShade(),
              appearance.backgroundIsDark(false, 0.0, std::nullopt) ? NameTextShade::light : NameTextShade::dark);

    LogCapture capture;
    const NameTextShade before = state.nameTextShade();
    // NaN has no nearest valid value, so it is logged and dropped. The luminance stays at the 0.0
    // of the previous update.
    state.updateAutomaticNameBackdrop(appearance, false, std::nan(""));
    EXPECT_EQ(state.automaticNameBackdropLuminance(), 0.0);
    EXPECT_EQ(state.nameTextShade(), before);
    EXPECT_EQ(capture.messages("windows"),
              (std::vector<std::string>{"Ignoring invalid palette backdrop luminance nan"}));
}

} // namespace
} // namespace zelmar
