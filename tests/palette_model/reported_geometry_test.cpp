/*
 * Checks the geometry that a palette reports back, and when its observers hear about it. Values
 * enter through the update, apply and set methods; an equal report must stay silent, and unusable
 * numbers must not replace good ones.
 */
#include "palette_model/reported_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/observation/observation_tracking.h"

namespace zelmar {
namespace {

TEST(ReportedGeometry, TheSameReportTwiceNotifiesOnce) {
    ReportedGeometry geometry;
    int notified = 0;
    // The callback counts changes to the rendered metrics. The first report sets them and counts
    // once; the second is equal and must add nothing.
    auto tracking = withObservationTracking([&] { geometry.renderedMetrics(); }, [&] { ++notified; });
    geometry.updateRenderedMetrics(PaletteMetrics(), 2, 0);
    geometry.updateRenderedMetrics(PaletteMetrics(), 2, 0);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(geometry.runtimeScale(), 2);
    EXPECT_EQ(geometry.renderedMetrics()->runtimeScale(), 2);
}

TEST(ReportedGeometry, TheSolverResultIsStoredAndNotANumberAlwaysNotifies) {
    ReportedGeometry geometry;
    ResolvedPalette resolved;
    resolved.anchor = PaletteAnchor::center;
    // NaN is unequal to itself, so applying the same result again still looks like a change and
    // notifies, unlike other repeated reports.
    resolved.resolvedOffset = std::nan("");
    resolved.isBumpedFromCorner = true;
    resolved.flexibleSpacerExtraLength = 4;
    geometry.applyResolvedPalette(resolved, PaletteMetrics());
    EXPECT_EQ(geometry.currentAnchor(), PaletteAnchor::center);
    EXPECT_TRUE(geometry.isBumpedFromCorner());
    EXPECT_EQ(geometry.renderedMetrics()->flexibleSpacerExtraLength, 4);

    int notified = 0;
    auto tracking = withObservationTracking([&] { geometry.resolvedOffset(); }, [&] { ++notified; });
    geometry.applyResolvedPalette(resolved, PaletteMetrics());
    EXPECT_EQ(notified, 1);
}

TEST(ReportedGeometry, TheContentAlignmentIsClampedAndNonFiniteValuesAreIgnored) {
    ReportedGeometry geometry;
    geometry.setContentLengthAlignment(1.7);
    EXPECT_EQ(geometry.contentLengthAlignment(), 1);
    geometry.setContentLengthAlignment(-0.2);
    EXPECT_EQ(geometry.contentLengthAlignment(), 0);
    // The value stays 0. Had infinity been clamped like 1.7, the result would be 1, so non-finite
    // input is dropped before the clamping.
    geometry.setContentLengthAlignment(INFINITY);
    geometry.setContentLengthAlignment(std::nan(""));
    EXPECT_EQ(geometry.contentLengthAlignment(), 0);
}

} // namespace
} // namespace zelmar
