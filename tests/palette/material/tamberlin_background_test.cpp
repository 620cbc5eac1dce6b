/*
 * Checks how a background value creates a view and later updates it. The view counts how often it
 * applies its parameters, and the tests use that count with the needs-layout flag to tell changes
 * that rebuild the material from those that only need a new layout.
 */
#include "palette/material/tamberlin_background.h"

#include "platform/sim/dock/sim_core_animation_filters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelmar {
namespace {

class TamberlinBackgroundTest : public testing::Test {
protected:
    // A view made from `background` whose first layout has run.
    std::unique_ptr<TamberlinView> settledView(const TamberlinBackground& background) {
        auto view = background.makeView(classes_, Appearance::aqua);
        // A size and a completed layout leave the needs-layout flag clear, so a later true can
        // only come from an update.
        view->setSize({300, 60});
        view->layoutIfNeeded();
        return view;
    }

    // A fixture member outlives the local views of a test body, so the registry is still there
    // when they are destroyed.
    platform::sim::SimCoreAnimationFilters classes_;
};

TEST_F(TamberlinBackgroundTest, MakingTheViewAppliesForTheVersionAndAgainForEachOtherChange) {
    TamberlinBackground background;
    background.version = TamberlinVersion::macOS27;
    background.orientation = TamberlinOrientation::vertical;
    background.cornerRadius = 9;
    background.cornerCurve = platform::CALayerCornerCurve::circular;
    background.roundedCorners = platform::kCALayerMaxXMaxYCorner;
    const auto view = background.makeView(classes_, Appearance::darkAqua);
    EXPECT_EQ(view->parameterApplicationCount(), 2u) << "once in the view's making, once for the orientation";
    EXPECT_EQ(view->version(), TamberlinVersion::macOS27);
    EXPECT_EQ(view->orientation(), TamberlinOrientation::vertical);
    EXPECT_EQ(view->cornerRadius(), 9.0);
    EXPECT_EQ(view->cornerCurve(), platform::CALayerCornerCurve::circular);
    EXPECT_EQ(view->roundedCorners(), platform::kCALayerMaxXMaxYCorner);
    // The tint amount was left alone, so its default must act like 0.5, and darkAqua must select
    // the dark preset.
    EXPECT_EQ(view->activeParameters(),
              TamberlinParameters::preset(TamberlinVersion::macOS27, TamberlinOrientation::vertical, 0.5, true));
}

TEST_F(TamberlinBackgroundTest, UpdatesActOnlyOnWhatChanged) {
    TamberlinBackground background;
    const auto view = settledView(background);
    const auto applications = [&] { return view->parameterApplicationCount(); };
    std::uint64_t before = applications();

    background.update(*view);
    EXPECT_EQ(applications(), before);
    EXPECT_FALSE(view->needsLayout()) << "an equal value changes nothing";

    // Corner choice affects layout but not the material, so the count stays put while the flag
    // goes up.
    background.roundedCorners = platform::kCALayerMinXMinYCorner;
    background.update(*view);
    EXPECT_EQ(applications(), before);
    EXPECT_TRUE(view->needsLayout());
    view->layoutIfNeeded();

    // This relies on the default version and orientation being different from these two; otherwise
    // the count would rise by less than 2.
    background.version = TamberlinVersion::macOS15;
    background.orientation = TamberlinOrientation::vertical;
    background.update(*view);
    EXPECT_EQ(applications(), before + 2) << "each change applies on its own";

    before = applications();
    // NaN never equals itself, so comparing old and new values reports a change on both calls. The
    // count rises although the version is now macOS15, whose preset ignores the tint amount.
    background.liquidGlassTintAmount = std::nan("");
    background.update(*view);
    background.update(*view);
    EXPECT_EQ(applications(), before + 2) << "a NaN tint amount differs every time";
}

} // namespace
} // namespace zelmar
