/*
 * Follows a tooltip from hovering a cell to a painted Qt widget. The fixture puts the two-cell
 * palette on a Qt window stack, and the single test checks the panel's flags and place, renders
 * its bubble, then hides the palette and expects the panel to be gone.
 */
#include "palette/window/views/qt_palette_window_surfaces.h"
#include "palette/window/views/tooltip_bubble_view.h"

#include "platform/qt/qt_screens.h"
#include "platform/qt/windows/panel.h"
#include "platform/qt/windows/qt_window_stack.h"
#include "support/palette/window/two_cell_palette_fixture.h"
#include "support/qt/qt_application.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

// A palette window on Qt panels whose views report a cell and the tooltip of the hovered one.
class QtTooltipPanelTest : public TwoCellPaletteWindowTest {
protected:
    QtTooltipPanelTest() { test_support::qtApplication(); }

    std::unique_ptr<PaletteWindowSurfaces> makeSurfaces() override {
        stack = std::make_unique<platform::qt::QtWindowStack>(*host.windowRegistry, host.windowServer.get());
        return std::make_unique<views::QtPaletteWindowSurfaces>(*stack, main_);
    }

    // Surfaces before stack, because they were built on a reference to it; the base class finishes
    // first, while both are still there.
    void TearDown() override {
        TwoCellPaletteWindowTest::TearDown();
        surfaces.reset();
        stack.reset();
    }

    std::unique_ptr<platform::qt::QtWindowStack> stack;
};

TEST_F(QtTooltipPanelTest, TheHoveredCellsBubbleIsAClickThroughQtPanelAboveTheCell) {
    hoverFirstCell();
    const platform::OwnWindow* panel = controller->tooltipPanel().panel();
    ASSERT_NE(panel, nullptr);
    // The panel's widget is the bubble view itself. The inner cast throws for a panel that is not
    // Qt's; the outer one gives null for another widget, which the next check catches.
    auto* view = dynamic_cast<views::TooltipBubbleView*>(&dynamic_cast<const platform::qt::Panel&>(*panel).widget());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(view->testAttribute(Qt::WA_ShowWithoutActivating));
    // Qt places windows on whole points.
    const Rect frame = platform::qt::appKitRectFromQt(view->geometry());
    EXPECT_EQ(frame, panel->frame());
    EXPECT_NEAR(frame.midX(), 625, 1) << "centred on the cell";
    // The cell's upper edge is at 70: 70 + 3 for the tip − 4 for the margin = 69. The tolerance of
    // a point allows for the rounding to whole points.
    EXPECT_NEAR(frame.minY(), 70 - 1, 1) << "the arrow's tip 3 points above the cell, inside the margin";

    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view->render(&image);
    // A third of the way down lies in the body, well above the arrow at the bottom.
    EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 3)), 255) << "the bubble is drawn";
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "its margin is clear";

    presentation_->setMode(PalettePresentationMode::hidden);
    controller->updateTooltipPanel();
    // Asked of the controller again, since the earlier pointer belongs to a panel that is closed
    // by now. The hover has not ended; the hidden mode alone takes the tooltip away.
    EXPECT_EQ(controller->tooltipPanel().panel(), nullptr);
}

} // namespace
} // namespace zelmar::testing
