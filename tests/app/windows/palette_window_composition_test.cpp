#include "app/windows/palette_window_composition.h"

#include "support/palette/window/palette_window_controller_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

using namespace std::chrono_literals;

// The composition's factory makes controllers whose windows stand in the simulated window server
// when there is no window stack; a pointer path to the edge reveals an auto-hiding palette and
// leaving hides it again.
class PaletteWindowCompositionTest : public PaletteWindowControllerTest {};

TEST_F(PaletteWindowCompositionTest, APointerPathToTheEdgeRevealsThePaletteAndLeavingHidesIt) {
    app::PaletteWindowComposition::Inputs inputs;
    inputs.host = &host;
    inputs.mainExecutor = &main_;
    inputs.clock = &clock_;
    inputs.presentation = presentation_;
    inputs.globalPointerMonitor = monitor;
    auto composition = app::PaletteWindowComposition::compose(std::move(inputs));
    ASSERT_NE(composition->services.filePanels, nullptr);

    show(autoHidingPalette(0), composition->factory);
    ASSERT_TRUE(controller->isConcealed());

    for (const Point point : {Point(720, 300), Point(720, 120), Point(720, 30), Point(720, 2)}) {
        moveTo(point);
    }
    EXPECT_TRUE(controller->isRevealed());
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(720, 40)), panelWindow().windowNumber());
    advance(600ms);
    for (const Point point : {Point(720, 40), Point(720, 200), Point(720, 500)}) {
        moveTo(point);
    }
    EXPECT_TRUE(controller->isConcealed());
    EXPECT_EQ(panelWindow().alphaValue(), 0);
}

} // namespace
} // namespace zelmar::testing
