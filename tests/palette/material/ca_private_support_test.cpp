/*
 * Checks how a size, radius and corner mask become clamped per-corner radii, how those radii reach
 * a layer, and how parameters become a chain of backdrop filters. The geometry tests call static
 * functions with plain values. The layer and filter tests run against a simulated class registry,
 * from which they take classes, selectors or encodings away to force the fallbacks. LogCapture
 * records what is logged while it is in scope, so the place where it is created decides which
 * calls a log expectation covers.
 */
#include "palette/material/ca_private_support.h"

#include "foundation/logging/log_sink.h"
#include "palette/material/tamberlin_parameters.h"
#include "platform/sim/dock/sim_core_animation_filters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelmar {
namespace {

using platform::kCALayerAllCorners;
using platform::kCALayerMinXMaxYCorner;
using platform::kCALayerMinXMinYCorner;

// minXMaxY, maxXMaxY, maxXMinY, minXMinY.
std::array<double, 4> radii(const CornerGeometry& geometry) {
    // Reads the widths only; the heights take no part in comparisons made through this helper.
    return {geometry.radii[0].width, geometry.radii[1].width, geometry.radii[2].width, geometry.radii[3].width};
}

// Two rounded corners on one edge must fit in it together, so a radius of 30 on a 40 point edge
// drops to 20 when both ends are rounded. A lone corner shares its edges with no other rounded
// corner and keeps the full 30. A zero width leaves no room, so every radius is 0.
TEST(CornerGeometry, EachRadiusIsClampedByTheEdgesItShares) {
    const struct {
        const char* name;
        Size size;
        double radius;
        platform::CACornerMask corners;
        std::array<double, 4> radii;
        // The single radius for layers that cannot take four. In these cases it equals the radius
        // of the corners that are rounded, even when others are 0.
        double uniform;
    } cases[] = {
        {"all four", {100, 40}, 30, kCALayerAllCorners, {20, 20, 20, 20}, 20},
        {"the left two share the short edge",
         {100, 40},
         30,
         kCALayerMinXMinYCorner | kCALayerMinXMaxYCorner,
         {20, 0, 0, 20},
         20},
        {"one alone", {100, 40}, 30, kCALayerMinXMinYCorner, {0, 0, 0, 30}, 30},
        {"no width", {0, 40}, 10, kCALayerAllCorners, {0, 0, 0, 0}, 0},
        {"no corners", {100, 40}, 10, 0, {0, 0, 0, 0}, 0},
        {"minus zero", {100, 40}, -0.0, kCALayerAllCorners, {0, 0, 0, 0}, 0},
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CornerGeometry geometry = CAPrivateSupport::cornerGeometry(c.size, c.radius, c.corners);
        EXPECT_EQ(radii(geometry), c.radii);
        EXPECT_EQ(geometry.uniformRadius, c.uniform);
        // The mask comes back as it was given, even where clamping has brought every radius down
        // to 0.
        EXPECT_EQ(geometry.maskedCorners, c.corners);
        // Decoding the packed value must give the same four radii in the same order, which ties
        // the form handed to a layer to the plain array.
        EXPECT_EQ(platform::decodeCornerRadii(geometry.radiiValue), c.radii);
    }
    // Zero width, an empty mask and minus zero count as valid input: they give square corners
    // without an error.
    EXPECT_TRUE(log.entries().empty());
}

// A negative radius, a NaN radius and a NaN width are each refused. The radii become 0 but the
// mask is kept, so a caller can still apply the result to a layer.
TEST(CornerGeometry, InvalidInputIsLoggedEveryTimeAndGivesSquareCorners) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    LogCapture log;
    for (const auto& [size, radius] :
         {std::pair{Size{100, 40}, -1.0}, std::pair{Size{100, 40}, nan}, std::pair{Size{nan, 40}, 10.0}}) {
        const CornerGeometry geometry = CAPrivateSupport::cornerGeometry(size, radius, 5);
        EXPECT_EQ(radii(geometry), (std::array<double, 4>{0, 0, 0, 0}));
        EXPECT_EQ(geometry.maskedCorners, 5);
        EXPECT_EQ(geometry.uniformRadius, 0);
    }
    // The whole list is compared, so there must be exactly one entry for each call, in loop order.
    // Collapsing repeated errors into one would break this, as would a change in how the numbers
    // are formatted.
    EXPECT_EQ(log.entries(),
              (std::vector<LogEntry>{
                  {LogLevel::error, "Tamberlin", "Geometry",
                   "Invalid corner geometry size (100.0, 40.0), radius -1.000000, corners 5, using square corners"},
                  {LogLevel::error, "Tamberlin", "Geometry",
                   "Invalid corner geometry size (100.0, 40.0), radius nan, corners 5, using square corners"},
                  {LogLevel::error, "Tamberlin", "Geometry",
                   "Invalid corner geometry size (nan, 40.0), radius 10.000000, corners 5, using square corners"}}));
}

// A layer that supports explicit radii gets the packed value, and one that does not gets the
// uniform radius together with the mask. Here one corner of 30 fits the 40 point edge, so the
// uniform radius is 30 and the fallback still rounds that corner alone.
TEST(CornerGeometry, LayersWithoutPerCornerRadiiTakeTheUniformRadius) {
    platform::sim::SimCoreAnimationFilters classes;
    const CornerGeometry geometry = CAPrivateSupport::cornerGeometry({100, 40}, 30, kCALayerMinXMinYCorner);
    const std::shared_ptr<platform::CALayer> supported = classes.makeLayer();
    LogCapture log;
    CAPrivateSupport::applyCornerGeometry(geometry, *supported, platform::CALayerCornerCurve::continuous);
    // The plain radius stays 0 when explicit radii are in use, so the shape comes from the packed
    // value alone.
    EXPECT_EQ(supported->cornerRadius(), 0);
    EXPECT_EQ(supported->value("cornerRadii"), platform::CAValue(geometry.radiiValue));
    EXPECT_EQ(supported->maskedCorners(), kCALayerMinXMinYCorner);
    EXPECT_EQ(supported->cornerCurve(), platform::CALayerCornerCurve::continuous);
    EXPECT_TRUE(log.entries().empty());

    const std::shared_ptr<platform::CALayer> gradient = classes.makeGradientLayer();
    // The class still has its radii property, but in a different type encoding, and that is enough
    // to count as unsupported.
    classes.setCornerRadiiEncoding("CAGradientLayer", "{CGSize=dd}");
    EXPECT_FALSE(CAPrivateSupport::supportsExplicitCornerRadii(*gradient));
    const std::shared_ptr<platform::CALayer> backdrop = classes.makeLayerOfClass("CABackdropLayer");
    // Without the setter the explicit path is closed, although the class itself still exists and
    // can be instantiated.
    classes.removeSelector("CABackdropLayer", "setCornerRadii:");
    CAPrivateSupport::applyCornerGeometry(geometry, *backdrop, platform::CALayerCornerCurve::circular);
    EXPECT_EQ(backdrop->cornerRadius(), 30);
    EXPECT_EQ(backdrop->maskedCorners(), kCALayerMinXMinYCorner);
    // The same capture has been running since before the supported layer, so this single entry
    // also shows that asking about the gradient layer logged nothing.
    EXPECT_EQ(log.entries(), (std::vector<LogEntry>{{LogLevel::error, "Tamberlin", "Geometry",
                                                     "Explicit corner radii are unavailable for CABackdropLayer, "
                                                     "using uniform radius 30.000000"}}));
}

// Reduces a chain to its type names in order, so that one comparison covers both which filters are
// present and where they stand.
std::vector<std::string> types(const std::vector<std::shared_ptr<platform::CAFilterObject>>& filters) {
    std::vector<std::string> names;
    for (const auto& filter : filters) {
        names.push_back(filter->type());
    }
    return names;
}

// Starts from the dark macOS27 preset and changes one thing after another. The changes add up: the
// blur moved to the front and the dropped luminance curve still hold in the later expectations.
TEST(BackdropFilters, TheChainFollowsTheParameters) {
    platform::sim::SimCoreAnimationFilters classes;
    const CAPrivateSupport support(classes);
    TamberlinParameters p =
        TamberlinParameters::preset(TamberlinVersion::macOS27, TamberlinOrientation::horizontal, 0.5, true);
    // Presets leave brightness unset, and without this value the chain would have no
    // colorBrightness entry.
    p.brightness = 0.1;
    const auto filters = p.backdropFilters(support, true);
    EXPECT_EQ(types(filters),
              (std::vector<std::string>{"colorSaturate", "colorBrightness", "luminanceCurveMap", "gaussianBlur"}));
    // The values are read by position, which relies on the order checked just above. The blur
    // radius of 0.875 is what this preset gives for a tint amount of 0.5.
    EXPECT_EQ(filters[0]->value("inputAmount"), platform::FilterValue(2.2));
    EXPECT_EQ(filters[1]->value("inputAmount"), platform::FilterValue(0.1));
    EXPECT_EQ(filters[2]->value("inputAmount"), platform::FilterValue(0.49743));
    EXPECT_EQ(filters[2]->value("inputValues"), platform::FilterValue(*p.luminanceValues));
    EXPECT_EQ(filters[3]->value("inputRadius"), platform::FilterValue(0.875));
    EXPECT_EQ(filters[3]->value("inputNormalizeEdges"), platform::FilterValue(true));

    p.blurAtEnd = false;
    // Removing the curve values drops the luminance filter even though its amount is still set.
    p.luminanceValues.reset();
    EXPECT_EQ(types(p.backdropFilters(support, true)),
              (std::vector<std::string>{"gaussianBlur", "colorSaturate", "colorBrightness"}));
    // With the second argument false the blur is left out and the other filters keep their order.
    EXPECT_EQ(types(p.backdropFilters(support, false)), (std::vector<std::string>{"colorSaturate", "colorBrightness"}));

    // A filter that cannot be built is skipped and the rest of the chain survives. The support
    // object was made before this change, so it has to consult the registry at call time and not
    // keep an earlier answer.
    classes.failConstruction("colorBrightness");
    EXPECT_EQ(types(p.backdropFilters(support, true)), (std::vector<std::string>{"gaussianBlur", "colorSaturate"}));
    // With no way to create filters at all, the result is an empty chain and not a failure.
    classes.removeClassSelector("filterWithType:");
    EXPECT_TRUE(p.backdropFilters(support, true).empty());
}

TEST(BackdropFilters, NothingWithoutTheFilterClassOrABackdropClass) {
    platform::sim::SimCoreAnimationFilters classes;
    const CAPrivateSupport support(classes);
    // Establishes that a backdrop layer can be made at first, so the null results below come from
    // the changes to the registry.
    ASSERT_TRUE(support.makeBackdropLayer());
    classes.removeClass("CAFilter");
    LogCapture log;
    EXPECT_TRUE(TamberlinParameters::preset(TamberlinVersion::macOS15, TamberlinOrientation::horizontal, 0.5, false)
                    .backdropFilters(support, true)
                    .empty());
    // The class is still present but no longer a layer class, which must give null just as a
    // missing class does.
    classes.setClassKind("CABackdropLayer", platform::CAClassKind::object);
    EXPECT_EQ(support.makeBackdropLayer(), nullptr);
    classes.removeClass("CABackdropLayer");
    EXPECT_EQ(support.makeBackdropLayer(), nullptr);
    EXPECT_TRUE(log.entries().empty()) << "a missing private class is never logged here";
}

} // namespace
} // namespace zelmar
