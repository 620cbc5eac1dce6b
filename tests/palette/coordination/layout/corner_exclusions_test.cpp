#include "palette/coordination/layout/corner_exclusions.h"

#include "layout/geometry/placement/palette_frame_solution.h"

#include "support/palette/palette_metrics_fixtures.h"
#include "support/uuids.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::metricsOfLength;
using test_support::uuidNumber;

const Uuid kSide = uuidNumber(0xA);

// A palette anchored at the top of a side edge: its window, which reaches the move tab's end inset
// past its body, stays below a menu bar; on a display without one it keeps the edge's own end.
TEST(CornerExclusionsTest, APaletteAtTheTopOfASideEdgeKeepsItsWindowBelowTheMenuBar) {
    const struct {
        const char* name;
        double menuBar;
        PaletteEdge edge;
    } cases[] = {{"right, under a menu bar", 25, PaletteEdge::right},
                 {"left, under a menu bar", 25, PaletteEdge::left},
                 {"right, no menu bar", 0, PaletteEdge::right}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        DisplaySnapshot screen = test_support::displayOfSize(1440, 900);
        screen.visibleFrame = Rect(0, 0, 1440, 900 - each.menuBar);
        const PaletteMetrics metrics = metricsOfLength(300, 4, test_support::Run::vertical);
        EdgeLayoutMember member;
        member.id = kSide;
        member.edge = each.edge;
        const std::map<Uuid, PaletteMetrics> metricsByID{{kSide, metrics}};
        const EdgeCornerExclusions exclusions = cornerExclusions(each.edge, {&member, 1}, metricsByID, {}, screen);
        const double length = edgeLength(screen, each.edge);
        const double offset = resolveAnchoredOffset(PaletteAnchor::cornerMax, std::nullopt, 0, length, exclusions,
                                                    metrics.margin, metrics.contentLength());
        const PaletteFrameSolution solution = PaletteFrameSolution::solve(each.edge, metrics, screen, offset);
        if (each.menuBar > 0) {
            EXPECT_LE(solution.windowFrame.maxY(), screen.visibleFrame.maxY());
            // No lower than the end inset asks.
            EXPECT_DOUBLE_EQ(solution.windowFrame.maxY(), screen.visibleFrame.maxY());
        } else {
            EXPECT_EQ(exclusions, EdgeCornerExclusions::none());
            EXPECT_DOUBLE_EQ(offset + metrics.contentLength(), length - metrics.margin);
        }
    }
}

} // namespace
} // namespace zelmar
