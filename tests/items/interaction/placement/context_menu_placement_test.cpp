// Where palette context menus open, per edge, with and without the Dock reserving the palette's
// edge of the screen, and what the platform is told about confinement.

#include "items/interaction/placement/context_menu_placement.h"

#include <gtest/gtest.h>

#include <string>

namespace zelmar {
namespace {

constexpr Size kMenu{200, 300};

// Coordinates have their origin at the bottom left with y growing upwards, so a Dock at the bottom
// raises the visible frame's y. The bottom Dock screen, for example, is visible from y 70 to 70 +
// 805 = 875.
platform::ScreenInfo screen(platform::DisplayID id, Rect frame, Rect visible) {
    platform::ScreenInfo info;
    info.displayID = id;
    info.frame = frame;
    info.visibleFrame = visible;
    return info;
}

// A 1440 × 900 screen whose Dock strip (when reserved) is 70 points at the bottom or 90 at the left.
const platform::ScreenInfo kBottomDockScreen = screen(1, {0, 0, 1440, 900}, {0, 70, 1440, 805});
// The visible frame starts at x 90 and also ends at y 875, so the strip bounds expected below keep
// that top but reach back to the screen's edge at x 0.
const platform::ScreenInfo kLeftDockScreen = screen(1, {0, 0, 1440, 900}, {90, 0, 1350, 875});
// A narrow screen with an 100-point Dock strip on the right.
const platform::ScreenInfo kRightDockScreen = screen(1, {0, 0, 300, 900}, {0, 0, 200, 875});

struct Case {
    std::string name;
    PaletteEdge edge;
    Rect presentedFrame;
    platform::ScreenInfo screen;
    // The Dock's position while it reserves space; none: no reservation.
    std::optional<DockPosition> dock;
    // In most rows the pointer and the source view's centre differ along the palette's edge, so
    // the expected location tells which of them was used.
    Point pointer;
    Point sourceViewCentre;
    bool centersOnSourceView = false;
    Size menu = kMenu;
    // The expected results start here. The location is the menu's top left corner, so the menu
    // covers the area to the right of it and below it.
    Point location;
    std::optional<Rect> confinement;
    // Expected only where a bottom palette meets a Dock reserving the bottom; left and right
    // palettes are confined without it.
    std::optional<ZelmarVekContextMenuWindowLayout::Placement> windowPlacement;
};

// Turns a row into a request for a palette window with clickable margin 8 and no end inset. The
// screen list holds just the row's screen, so a pointer outside its frame is on no known screen.
ContextMenuPlacement place(const Case& c) {
    ContextMenuPlacementRequest request;
    request.positioning = PaletteContextMenuPositioning{c.edge, 8, 0, c.centersOnSourceView};
    ContextMenuSourceWindow window;
    window.palette =
        ContextMenuSourceWindow::Palette{c.presentedFrame, std::nullopt, [dock = c.dock](platform::DisplayID id) {
                                             return id == 1 ? dock : std::nullopt;
                                         }};
    request.window = window;
    request.pointer = c.pointer;
    request.sourceViewCentre = c.sourceViewCentre;
    request.menuSize = c.menu;
    request.screens = {c.screen};
    return contextMenuLocation(request);
}

TEST(ContextMenuPlacementTest, OpensBesideTheContentAndReachesIntoTheDockStripOnlyOnItsEdge) {
    // Content rectangles on screen (clickable margin 8, ring 9): the bottom palette at (400, 0, 600,
    // 80) has its content's top at y 71; the top palette at (400, 820, 600, 80) its bottom at 829;
    // the left one at (0, 300, 80, 400) its right at 71; the right one at (220, 300, 80, 400) its left
    // at 229.
    const Rect bottomFrame{400, 0, 600, 80};
    const Rect topFrame{400, 820, 600, 80};
    const Rect leftFrame{0, 300, 80, 400};
    const Rect rightFrame{220, 300, 80, 400};
    const Rect bottomStrip{0, 0, 1440, 875};
    // Along the edge the menu is centred: pointer x 700 with width 200 gives 700 - 100 = 600, and
    // on the left pointer y 500 with height 300 gives a top of 500 + 150 = 650. Across it, the gap
    // is 5 points for a bottom palette, 71 + 5 + 300 = 376, and 10 for the others: 829 - 10 = 819
    // at the top, 71 + 10 = 81 on the left, 229 - 10 - 400 = -181 on the right.
    const Case cases[] = {
        {"top: below the content, centred on the pointer, never confined",
         PaletteEdge::top,
         topFrame,
         kBottomDockScreen,
         DockPosition::bottom,
         {700, 860},
         {500, 860},
         false,
         kMenu,
         {600, 819},
         std::nullopt,
         std::nullopt},
        {"bottom without reservation: 5 points above the content",
         PaletteEdge::bottom,
         bottomFrame,
         kBottomDockScreen,
         std::nullopt,
         {700, 40},
         {500, 40},
         false,
         kMenu,
         {600, 376},
         std::nullopt,
         std::nullopt},
        {"bottom centred on the source view",
         PaletteEdge::bottom,
         bottomFrame,
         kBottomDockScreen,
         std::nullopt,
         {700, 40},
         {500, 40},
         true,
         kMenu,
         {400, 376},
         std::nullopt,
         std::nullopt},
        {"bottom into the Dock strip: opens inside the visible frame, layout armed",
         PaletteEdge::bottom,
         bottomFrame,
         kBottomDockScreen,
         DockPosition::bottom,
         {700, 40},
         {500, 40},
         false,
         kMenu,
         {600, 380},
         bottomStrip,
         ZelmarVekContextMenuWindowLayout::Placement{{600, 376}, {600, 380}, bottomStrip}},
        {"bottom, menu taller than the strip: top at its top, both locations equal",
         PaletteEdge::bottom,
         bottomFrame,
         kBottomDockScreen,
         DockPosition::bottom,
         {700, 40},
         {500, 40},
         false,
         {200, 900},
         {600, 875},
         bottomStrip,
         ZelmarVekContextMenuWindowLayout::Placement{{600, 875}, {600, 875}, bottomStrip}},
        {"bottom palette, Dock on the left: no confinement",
         PaletteEdge::bottom,
         bottomFrame,
         kBottomDockScreen,
         DockPosition::left,
         {700, 40},
         {500, 40},
         false,
         kMenu,
         {600, 376},
         std::nullopt,
         std::nullopt},
        {"left into the Dock strip: confined to the screen's left edge, centred on the pointer",
         PaletteEdge::left,
         leftFrame,
         kLeftDockScreen,
         DockPosition::left,
         {40, 500},
         {40, 400},
         false,
         kMenu,
         {81, 650},
         Rect{0, 0, 1440, 875},
         std::nullopt},
        {"left, menu pushed down by the strip's top",
         PaletteEdge::left,
         leftFrame,
         kLeftDockScreen,
         DockPosition::left,
         {40, 800},
         {40, 400},
         false,
         kMenu,
         {81, 875},
         Rect{0, 0, 1440, 875},
         std::nullopt},
        {"left, Dock at the bottom: preferred place",
         PaletteEdge::left,
         leftFrame,
         kLeftDockScreen,
         DockPosition::bottom,
         {40, 500},
         {40, 400},
         false,
         kMenu,
         {81, 650},
         std::nullopt,
         std::nullopt},
        {"right, menu wider than the strip: starts at its left",
         PaletteEdge::right,
         rightFrame,
         kRightDockScreen,
         DockPosition::right,
         {260, 500},
         {260, 400},
         false,
         {400, 300},
         {0, 650},
         Rect{0, 0, 300, 875},
         std::nullopt},
        {"right without reservation",
         PaletteEdge::right,
         rightFrame,
         kRightDockScreen,
         std::nullopt,
         {260, 500},
         {260, 400},
         false,
         {400, 300},
         {-181, 650},
         std::nullopt,
         std::nullopt},
        {"pointer on no screen: preferred place",
         PaletteEdge::bottom,
         bottomFrame,
         screen(1, {2000, 0, 100, 100}, {2000, 10, 100, 90}),
         DockPosition::bottom,
         {700, 40},
         {500, 40},
         false,
         kMenu,
         {600, 376},
         std::nullopt,
         std::nullopt},
    };
    // Where the strip is in use, these preferred places are clamped to it. A top at 76 + 900 = 976
    // or 800 + 150 = 950 is lowered to 875, and a left of -181 is moved to 0. Without a
    // reservation on the palette's own edge nothing is clamped, so -181 stays. In the ordinary
    // bottom strip case the preferred 376 is kept only in the window placement, while the location
    // to open at is 380.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ContextMenuPlacement placement = place(c);
        EXPECT_FALSE(placement.usesStandardPresentation);
        EXPECT_EQ(placement.location, c.location);
        // Presence is compared first and the contents only when both sides have a value. A
        // mismatch is thus reported as a failure without dereferencing an empty optional.
        EXPECT_EQ(placement.confinement.has_value(), c.confinement.has_value());
        if (placement.confinement && c.confinement) {
            EXPECT_EQ(placement.confinement->bounds, *c.confinement);
            EXPECT_EQ(placement.confinement->displayID, std::optional<platform::DisplayID>(1));
        }
        EXPECT_EQ(placement.windowPlacement.has_value(), c.windowPlacement.has_value());
        if (placement.windowPlacement && c.windowPlacement) {
            // Both locations are checked separately, as they differ by 4 points in one row and
            // must be equal when the menu is too tall for the strip.
            EXPECT_EQ(placement.windowPlacement->preferredLocation, c.windowPlacement->preferredLocation);
            EXPECT_EQ(placement.windowPlacement->presentationLocation, c.windowPlacement->presentationLocation);
            EXPECT_EQ(placement.windowPlacement->bounds, c.windowPlacement->bounds);
        }
    }
}

TEST(ContextMenuPlacementTest, OtherWindowsUseTheViewBoundsAndPositioningAndAreNeverConfined) {
    ContextMenuPlacementRequest request;
    // End inset 20: the content runs from x 120; its top lies at 100 + 71.
    request.positioning = PaletteContextMenuPositioning{PaletteEdge::bottom, 8, 20, false};
    // With no palette there is no Dock callback either, so the result is unconfined although the
    // screen's visible frame leaves room for a Dock strip.
    request.window = ContextMenuSourceWindow{std::nullopt, Rect{100, 100, 600, 80}};
    request.pointer = {400, 120};
    request.menuSize = kMenu;
    request.screens = {kBottomDockScreen};
    const ContextMenuPlacement placement = contextMenuLocation(request);
    EXPECT_FALSE(placement.usesStandardPresentation);
    // Pointer x 400 less half the menu's width gives 300, and the content's top at 171 plus the
    // gap of 5 and the height of 300 gives 476.
    EXPECT_EQ(placement.location, (Point{300, 476}));
    EXPECT_FALSE(placement.confinement);
    EXPECT_FALSE(placement.windowPlacement);

    // Positioning and window are both required. Each is removed in turn while the other is
    // present, and either gap alone selects the standard presentation. The location then stays at
    // (0, 0) and mustn't be read as a place to open the menu.
    request.positioning.reset();
    EXPECT_TRUE(contextMenuLocation(request).usesStandardPresentation);
    request.positioning = PaletteContextMenuPositioning{};
    request.window.reset();
    const ContextMenuPlacement standard = contextMenuLocation(request);
    EXPECT_TRUE(standard.usesStandardPresentation);
    EXPECT_EQ(standard.location, (Point{0, 0}));
}

TEST(ContextMenuPlacementTest, ConfinementAnswersOnlyForItsOwnScreen) {
    const Rect B{0, 0, 1440, 875};
    // Holds the screen 0, the display number 7 and the bounds; the next one has no display number.
    // The queries below pass a screen and an optional display number in the same order.
    const ContextMenuConfinement numbered{0, 7, B};
    const ContextMenuConfinement unnumbered{0, std::nullopt, B};
    EXPECT_EQ(confinementRect(numbered, 3, 7), B) << "the display number decides when both have one";
    // The screen matches but the numbers differ, 7 against 8, and the number wins. The empty
    // rectangle means that no confinement applies to the screen asked about.
    EXPECT_EQ(confinementRect(numbered, 0, 8), Rect{});
    EXPECT_EQ(confinementRect(unnumbered, 0, 7), B) << "without a number only the same screen";
    EXPECT_EQ(confinementRect(unnumbered, 1, 7), Rect{});
    // Here the query lacks the number, so the comparison falls back to the screen, just as when
    // the confinement lacks it. Both sides need a number before it decides.
    EXPECT_EQ(confinementRect(numbered, 0, std::nullopt), B);
    EXPECT_EQ(confinementRect(std::nullopt, 0, 7), Rect{});
}

} // namespace
} // namespace zelmar
