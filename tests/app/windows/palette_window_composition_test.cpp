#include "app/windows/palette_window_composition.h"

#include "support/palette/window/palette_window_controller_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

using namespace std::chrono_literals;

// The composition's factory makes controllers whose windows stand in the simulated window server
// when there is no window stack; a pointer path to the edge reveals an auto-hiding palette and
// leaving hides it again.
class PaletteWindowCompositionTest : public PaletteWindowControllerTest {
protected:
    app::PaletteWindowComposition::Inputs compositionInputs() {
        app::PaletteWindowComposition::Inputs inputs;
        inputs.host = &host;
        inputs.mainExecutor = &main_;
        inputs.clock = &clock_;
        inputs.presentation = presentation_;
        return inputs;
    }
};

TEST_F(PaletteWindowCompositionTest, APointerPathToTheEdgeRevealsThePaletteAndLeavingHidesIt) {
    app::PaletteWindowComposition::Inputs inputs = compositionInputs();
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

// A port that counts how often the windows ask it, as the Dock's part is composed after them.
class CountingDockPort final : public app::PaletteWindowDockPort {
public:
    std::shared_ptr<GlobalPointerMonitor> globalPointerMonitor() const override {
        ++monitorAsks;
        return monitor;
    }
    std::weak_ptr<ZelmarVekDockMaskInputRouter> dockMaskInputRouter() const override {
        ++routerAsks;
        return {};
    }
    std::shared_ptr<GlobalPointerMonitor> monitor;
    mutable int monitorAsks = 0;
    mutable int routerAsks = 0;
};

TEST_F(PaletteWindowCompositionTest, EachWindowAsksThePortForTheDocksPartWhenItIsMadeNotBefore) {
    app::PaletteWindowComposition::Inputs inputs = compositionInputs();
    auto port = std::make_shared<CountingDockPort>();
    inputs.dock = port;
    auto composition = app::PaletteWindowComposition::compose(std::move(inputs));
    EXPECT_EQ(port->monitorAsks, 0);
    EXPECT_EQ(port->routerAsks, 0);
    port->monitor = monitor;

    show(autoHidingPalette(0), composition->factory);
    EXPECT_EQ(port->monitorAsks, 1);
    EXPECT_EQ(port->routerAsks, 1);
    for (const Point point : {Point(720, 300), Point(720, 120), Point(720, 30), Point(720, 2)}) {
        moveTo(point);
    }
    EXPECT_TRUE(controller->isRevealed());
}

} // namespace
} // namespace zelmar::testing
