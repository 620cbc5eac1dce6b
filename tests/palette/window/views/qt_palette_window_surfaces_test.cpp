/*
 * Runs the palette window controller on real Qt widgets instead of simulated surfaces. The fixture
 * overrides the factory for the surfaces, so the inherited set-up builds its windows through a Qt
 * window stack tied to the same registry. The tests then compare each widget with the registered
 * window it stands for: flags, geometry, painted pixels and opacity.
 */
#include "palette/window/views/palette_hosting_widget.h"
#include "palette/window/views/qt_palette_window_surfaces.h"

#include "platform/qt/qt_screens.h"
#include "platform/qt/windows/panel.h"
#include "platform/qt/windows/qt_window_stack.h"
#include "support/palette/window/palette_window_controller_fixture.h"
#include "support/qt/qt_application.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

class QtPaletteWindowTest : public PaletteWindowControllerTest {
protected:
    // Qt needs its application object before the first widget is constructed, and the widgets come
    // later, with the surfaces.
    QtPaletteWindowTest() { test_support::qtApplication(); }

    std::unique_ptr<PaletteWindowSurfaces> makeSurfaces() override {
        stack = std::make_unique<platform::qt::QtWindowStack>(*host.windowRegistry, host.windowServer.get());
        return std::make_unique<views::QtPaletteWindowSurfaces>(*stack, main_);
    }

    // The surfaces refer to the stack, so they must go first. Left to the destructors the order
    // would be the reverse, because this class's stack is destroyed before the members inherited
    // from the base.
    void TearDown() override {
        PaletteWindowControllerTest::TearDown();
        surfaces.reset();
        stack.reset();
    }

    QWidget& qtWindow(const platform::OwnWindow& window) {
        // Casting to a reference throws std::bad_cast if the window is not a Qt panel, so a wrong
        // surface fails the test at once.
        return dynamic_cast<const platform::qt::Panel&>(window).widget();
    }

    std::unique_ptr<platform::qt::QtWindowStack> stack;
};

TEST_F(QtPaletteWindowTest, ThePaletteIsANonActivatingPanelWhoseQtWindowFollowsTheRegistry) {
    show(plainPalette());
    QWidget& window = qtWindow(panelWindow());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(platform::qt::appKitRectFromQt(window.geometry()), panelWindow().frame());
    EXPECT_EQ(stack->window(panelWindow().windowNumber()), &window);
}

TEST_F(QtPaletteWindowTest, TheHostingWidgetDrawsThePaletteAtItsTargetFrameInsideTheEnvelope) {
    show(plainPalette());
    auto& widget = dynamic_cast<views::PaletteHostingWidget&>(qtWindow(panelWindow()));
    const Rect envelope = panelWindow().frame();
    const QRectF body = widget.targetRectInWidget();
    // Widget coordinates start at the top left and run down, while window frames run up. The top
    // distance is therefore the gap between the two upper edges, not the difference of the minY
    // values.
    EXPECT_EQ(body, QRectF(kWindowFrame.minX() - envelope.minX(), envelope.maxY() - kWindowFrame.maxY(),
                           kWindowFrame.width(), kWindowFrame.height()));
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
    EXPECT_GT(qAlpha(image.pixel(body.center().toPoint())), 0);
}

TEST_F(QtPaletteWindowTest, TheGhostWindowIsTransparentForInputAndPracticallyInvisible) {
    show(autoHidingPalette());
    ASSERT_NE(controller->ghostWindow(), nullptr);
    QWidget& ghost = qtWindow(*controller->ghostWindow());
    EXPECT_TRUE(ghost.isVisible());
    EXPECT_TRUE(ghost.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_LT(ghost.windowOpacity(), 0.01);
    // Satisfied either by a hidden palette window or by one that is visible with an alpha of zero.
    EXPECT_FALSE(qtWindow(panelWindow()).isVisible() && panelWindow().alphaValue() > 0);
}

} // namespace
} // namespace zelmar::testing
