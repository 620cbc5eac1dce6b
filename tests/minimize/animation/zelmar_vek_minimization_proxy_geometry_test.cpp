/*
 * Checks the pure functions that place the proxy's panel, clip it to displays and fade its lift.
 * They keep no state: frames and times go in as plain values, so each test is a table or a few
 * direct calls.
 */
#include "minimize/animation/zelmar_vek_minimization_proxy_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelmar {
namespace {

namespace Proxy = ZelmarVekMinimizationProxyGeometry;

TEST(ProxyGeometryTest, ThePanelGrowsWithAnOutwardMoveAndNeverShrinks) {
    const Rect panel(100, 0, 700, 700);
    const Rect source(200, 200, 400, 300);
    const Rect cell(700, 10, 48, 48);
    struct Case {
        Rect destination;
        Rect drawing;
        Rect needed;
    };
    const std::vector<Case> cases = {
        // Unchanged: the panel as it is.
        {cell, Rect(200, 10, 548, 490), panel},
        // Moved right by 200: the destination widens it.
        {Rect(900, 10, 48, 48), Rect(200, 10, 748, 490), Rect(100, 0, 848, 700)},
        // Moved left by 400: the source moved with it widens it; nothing shrinks.
        {Rect(300, 10, 48, 48), Rect(200, 10, 400, 490), Rect(-200, 0, 1000, 700)},
    };
    // Second case: the destination ends at 948, so a panel starting at 100 needs a width of 848.
    // Third case: the source moves by -400 as the cell does, from 200 to -200, and the right edge
    // stays at 800, which makes 1000.
    for (const Case& c : cases) {
        EXPECT_EQ(Proxy::neededFrame(panel, source, c.destination, cell, c.drawing), c.needed);
    }
}

TEST(ProxyGeometryTest, TheClippingKeepsTheSourceOnlyOnItsOwnDisplay) {
    const Rect display(0, 0, 1440, 900);
    const Rect other(1440, 0, 1920, 1080);
    const Rect source(200, 200, 400, 300);
    const Point origin{100, 50};
    // Results are relative to the given origin, hence 0 - 100 = -100 for the display and 200 - 100
    // = 100 for the source.
    EXPECT_EQ(Proxy::visibleArea(display, source, display, origin),
              (std::vector<Rect>{Rect(-100, -50, 1440, 900), Rect(100, 150, 400, 300)}));
    EXPECT_EQ(Proxy::visibleArea(other, source, display, origin), (std::vector<Rect>{Rect(1340, -50, 1920, 1080)}));
    EXPECT_TRUE(Proxy::isRemote(other, display));
    // Without a known second display nothing counts as remote.
    EXPECT_FALSE(Proxy::isRemote(other, std::nullopt));
}

TEST(ProxyGeometryTest, TheLiftHoldsForFourFifthsOfTheFlightThenFades) {
    struct Case {
        double time;
        double opacity;
    };
    // The flight runs from 10 to 10.5. The opacity holds until 10 + 0.8 × 0.5 = 10.4 and then
    // falls over the last 0.1 s, so 10.45 gives one half.
    const std::vector<Case> cases = {{10, 1}, {10.3, 1}, {10.4, 1}, {10.45, 0.5}, {10.5, 0}, {11, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Proxy::travelOpacity(10, 0.5, c.time), c.opacity, 1e-3) << c.time;
    }
    // A flight without duration is already over at its start and must not divide by zero.
    EXPECT_EQ(Proxy::travelOpacity(10, 0, 10), 0);
}

} // namespace
} // namespace zelmar
