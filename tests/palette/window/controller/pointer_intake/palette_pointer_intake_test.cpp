#include "support/palette/window/palette_window_controller_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

class PalettePointerIntakeTest : public PaletteWindowControllerTest {};

TEST_F(PalettePointerIntakeTest, HoverIsEligibleOnlyWhereNoOtherApplicationsWindowCoversThePalette) {
    show(plainPalette());
    const Point inside{700, 40};
    EXPECT_TRUE(controller->isPointerHoverEligible(inside));
    const platform::WindowNumber browser = openForeignWindow(Rect(600, 20, 300, 300));
    EXPECT_FALSE(controller->isPointerHoverEligible(inside));
    EXPECT_TRUE(controller->isPointerHoverEligible(Point(530, 40)));
    // Behind the panel in the window order, the other window no longer counts.
    controller->panel().window().orderFront();
    EXPECT_TRUE(controller->isPointerHoverEligible(inside));
    (void)browser;
}

TEST_F(PalettePointerIntakeTest, OneEventSeenByTwoPathsIsJudgedOnce) {
    using Source = PointerEventSource;
    show(plainPalette());
    platform::InputEvent event;
    event.type = platform::EventType::mouseMoved;
    event.eventNumber = 3;
    event.timestamp = 12.5;
    event.location = Point(700, 40);
    const int before = controller->judgedPointerEvents();
    controller->handleMonitoredPointerEvent(event, Source::localMonitor, nullptr);
    controller->handleMonitoredPointerEvent(event, Source::trackingArea, nullptr);
    EXPECT_EQ(controller->judgedPointerEvents(), before + 1);
    // The pending record went with its reuse: the same event again is a new judgement.
    controller->handleMonitoredPointerEvent(event, Source::trackingArea, nullptr);
    EXPECT_EQ(controller->judgedPointerEvents(), before + 2);
    event.timestamp = 12.6;
    controller->handleMonitoredPointerEvent(event, Source::localMonitor, nullptr);
    controller->handleMonitoredPointerEvent(event, Source::trackingArea, nullptr);
    EXPECT_EQ(controller->judgedPointerEvents(), before + 3);
    // A release has no key: it is never reused.
    event.type = platform::EventType::leftMouseUp;
    controller->handleMonitoredPointerEvent(event, Source::localMonitor, nullptr);
    controller->handleMonitoredPointerEvent(event, Source::trackingArea, nullptr);
    EXPECT_EQ(controller->judgedPointerEvents(), before + 5);
}

// With magnification the tracking area hears every move inside too; the local monitor hears it
// first, and the tracking area reuses its judgement.
TEST_F(PalettePointerIntakeTest, AMoveOverThePaletteReachesItByTwoPathsAndIsJudgedOnce) {
    for (const bool magnifies : {false, true}) {
        PaletteConfiguration palette = plainPalette();
        palette.appearance.magnificationEnabled = magnifies;
        show(palette);
        ASSERT_EQ(controller->hostingView().tracksMagnification, magnifies);
        moveTo(Point(700, 40));
        const int before = controller->judgedPointerEvents();
        moveTo(Point(710, 40));
        EXPECT_EQ(controller->judgedPointerEvents(), before + 1) << (magnifies ? "magnifying" : "plain");
        controller->destroy();
        controller.reset();
        main_.runUntilIdle();
    }
}

TEST_F(PalettePointerIntakeTest, HoveringAConcealedOrWithdrawnPaletteIsNeverEligible) {
    show(autoHidingPalette());
    PaletteHostingView& view = controller->hostingView();
    ASSERT_TRUE(view.pointerHoverIsEligible);
    const Point overPalette(700, 40);
    EXPECT_FALSE(view.pointerHoverIsEligible(overPalette)) << "concealed";
    moveTo(Point(720, 2));
    ASSERT_TRUE(controller->isRevealed());
    EXPECT_TRUE(view.pointerHoverIsEligible(overPalette));
    controller->setTemporarilyOrderedOut(true);
    controller->withdrawWindows();
    EXPECT_FALSE(view.pointerHoverIsEligible(overPalette)) << "withdrawn";
}

} // namespace
} // namespace zelmar::testing
