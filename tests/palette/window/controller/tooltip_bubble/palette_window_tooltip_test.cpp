/*
 * Checks the tooltip bubble from hover to window: when its panel exists, where it stands, what it
 * says and when it is reused or closed. Most tests hover the first cell, which produces a request,
 * and then read the tooltip panel and its hosting. Changes of presentation mode are followed by
 * updateTooltipPanel(), which brings the panel into line with them. The last test follows hover
 * reports for minimized windows, which bypass the bubble.
 */
#include "support/palette/window/two_cell_palette_fixture.h"

#include "platform/sim/system/world_appearance.h"

#include "foundation/text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace zelmar::testing {
namespace {

TEST(PaletteWindowTooltipTextTest, IconSizesReadInTheUsersDecimalNotation) {
    ScopedLocale english("en_US");
    // The last two arguments bound the fraction digits: 48 shows none, and 36.127 is rounded to
    // two, with a comma in German.
    EXPECT_EQ(localizedDecimalString(36.25, 0, 2), "36.25");
    EXPECT_EQ(localizedDecimalString(48, 0, 2), "48");
    ScopedLocale german("de_DE");
    EXPECT_EQ(localizedDecimalString(36.127, 0, 2), "36,13");
}

class PaletteWindowTooltipTest : public TwoCellPaletteWindowTest {};

TEST_F(PaletteWindowTooltipTest, TheTooltipStandsAboveItsItemAndGoesWhenTheRequestEnds) {
    ASSERT_FALSE(displayed.empty());
    hoverFirstCell();
    auto& presentation = *controller->panel().framePresentation();
    ASSERT_TRUE(controller->currentTooltipRequest().has_value());
    const platform::OwnWindow* bubble = controller->tooltipPanel().panel();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->isVisible());
    // The arrow's tip is at 70 + 3 = 73, and the 4-point margin below it puts the window's lower
    // edge at 69.
    EXPECT_EQ(bubble->frame().minY(), 70 - 1) << "the arrow's tip 3 points above the item, inside the 4-point margin";
    EXPECT_DOUBLE_EQ(bubble->frame().midX(), 625);
    EXPECT_EQ(bubble->level(), controller->panel().window().level());
    EXPECT_TRUE(bubble->ignoresMouseEvents());
    // Kept because the bubble must not be read once its panel has closed; the number can still be
    // looked up among the windows.
    const platform::WindowNumber number = bubble->windowNumber();

    // Clearing the point is not enough by itself: the presentation is told of the change, and the
    // queue is drained so that the controller can respond.
    presentation.tooltipPointerInScreen.reset();
    presentation.tooltipPointerDidChange();
    main_.runUntilIdle();
    EXPECT_FALSE(controller->tooltipPanel().isVisible());
    const auto windows = host.windowRegistry->ownWindowsFrontToBack();
    EXPECT_EQ(std::find(windows.begin(), windows.end(), number), windows.end()) << "the panel is closed";
}

TEST_F(PaletteWindowTooltipTest, AFreshGeometryCarriesTheVisibleBubbleAlongWithItsItem) {
    // The pointer is read again after the geometry changes; it counts only for tooltips.
    PaletteConfiguration palette = model->configuration();
    palette.appearance.showToolTips = true;
    model->setConfiguration(palette);
    relayout();
    hoverFirstCell();
    const TooltipBubbleHosting* hosting = controller->tooltipPanel().hosting();
    ASSERT_NE(hosting, nullptr);
    // Noted before the move, to show afterwards that the bubble's content was not set anew.
    const std::uint64_t revision = hosting->bubbleRevision();
    PalettePresentedWindowGeometry geometry;
    geometry.items = displayed;
    // Still under the pointer.
    geometry.itemFrames[displayed.front()] = Rect(610, 10, 50, 60);
    geometry.tooltipHitRegions = {{displayed.front(), Rect(610, 10, 50, 60), std::nullopt}};
    report(geometry);
    ASSERT_TRUE(controller->tooltipPanel().isVisible());
    EXPECT_DOUBLE_EQ(controller->tooltipPanel().panel()->frame().midX(), 635);
    EXPECT_EQ(controller->tooltipPanel().hosting(), hosting) << "the same panel";
    EXPECT_EQ(hosting->bubbleRevision(), revision) << "with the same bubble";
}

TEST_F(PaletteWindowTooltipTest, TheBubbleTakesTheApplicationsAppearanceAndTheScreensScale) {
    // The first controller goes before appearance and scale change, so the one shown below starts
    // out with both.
    controller->destroy();
    world->appearance().setDark(true);
    screen.scale = 2;
    PaletteWindowControllerServices withAppearance = services();
    // This factory is given the system appearance explicitly, so that the bubble can follow the
    // dark setting made above.
    withAppearance.systemAppearance = host.systemAppearance.get();
    PaletteConfiguration palette = model->configuration();
    show(palette, makePaletteWindowControllerFactory(withAppearance));
    // Collects the cell ids again from the model after the second show, so that the list matches
    // what is now displayed.
    displayed.clear();
    for (const auto& cell : model->displayedPresentationItems()) {
        displayed.push_back(cell.id);
    }
    hoverFirstCell();
    ASSERT_TRUE(controller->tooltipPanel().displayedMeasurementKey());
    // Appearance and scale are both part of the key under which the bubble was measured, so the
    // size belongs to the dark look at scale 2.
    EXPECT_EQ(controller->tooltipPanel().displayedMeasurementKey()->appearanceName, Appearance::darkAqua);
    EXPECT_EQ(controller->tooltipPanel().displayedMeasurementKey()->backingScaleFactor, 2);
    EXPECT_EQ(controller->tooltipPanel().hosting()->appearance(), Appearance::darkAqua);
}

TEST_F(PaletteWindowTooltipTest, HidingThePalettesClosesTheBubbleAndShowingThemBringsItBack) {
    hoverFirstCell();
    ASSERT_TRUE(controller->tooltipPanel().isVisible());
    presentation_->setMode(PalettePresentationMode::hidden);
    controller->updateTooltipPanel();
    EXPECT_EQ(controller->tooltipPanel().panel(), nullptr);
    // Closing for a hidden presentation also empties the stored measurements, not just the panel.
    EXPECT_TRUE(controller->tooltipPanel().measurements().sizes.empty());
    presentation_->setMode(PalettePresentationMode::normal);
    // No new hover takes place, so the bubble can return only because the request outlived the
    // hiding.
    controller->updateTooltipPanel();
    EXPECT_TRUE(controller->tooltipPanel().isVisible()) << "the request still stands";
}

TEST_F(PaletteWindowTooltipTest, TheIconSizeTooltipShowsWhileEditingOverTheBackground) {
    ScopedLocale english("en_US");
    model->setEditingMode(EditingMode::plain());
    // No cell is hovered here; the flag alone brings up a bubble, whose title is the configured
    // icon size in the current locale.
    controller->setIconSizeTooltipVisible(true);
    ASSERT_NE(controller->tooltipPanel().panel(), nullptr);
    EXPECT_TRUE(controller->tooltipPanel().isVisible());
    EXPECT_EQ(controller->tooltipPanel().hosting()->bubble().title,
              localizedDecimalString(model->configuration().appearance.iconSize, 0, 2) + " pt");
    presentation_->setMode(PalettePresentationMode::hidden);
    controller->updateTooltipPanel();
    EXPECT_FALSE(controller->tooltipPanel().isVisible());
}

TEST_F(PaletteWindowTooltipTest, HoveringMinimizedWindowCellsReportsEachChangeOnceAndOnlyWhereShown) {
    std::vector<std::optional<ZelmarVekMinimizedWindowID>> reported;
    controller->onMinimizedWindowHoverChanged = [&](const std::optional<ZelmarVekMinimizedWindowID>& window) {
        reported.push_back(window);
    };
    ZelmarVekMinimizedWindowID first;
    first.windowID = 7;
    // The two ids differ only in windowID, so the change from one to the other has to be
    // recognised by that number.
    ZelmarVekMinimizedWindowID second = first;
    second.windowID = 8;
    const auto firstCell = PalettePresentationItemID::minimizedWindow(first);
    // Must not be remembered as the hovered window either: the same cell is reported once
    // minimized windows are shown.
    controller->updateHoveredMinimizedWindow(firstCell);
    EXPECT_TRUE(reported.empty()) << "the palette does not show minimized windows";

    PaletteConfiguration configuration = model->configuration();
    configuration.showsMinimizedWindows = true;
    model->setConfiguration(configuration);
    controller->updateHoveredMinimizedWindow(firstCell);
    controller->updateHoveredMinimizedWindow(firstCell);
    controller->updateHoveredMinimizedWindow(PalettePresentationItemID::minimizedWindow(second));
    controller->updateHoveredMinimizedWindow(displayed.front());
    // Four calls give three reports: the repeated first cell is dropped, and moving to a cell that
    // is no minimized window reports an empty value.
    EXPECT_EQ(reported, (std::vector<std::optional<ZelmarVekMinimizedWindowID>>{first, second, std::nullopt}));
}

} // namespace
} // namespace zelmar::testing
