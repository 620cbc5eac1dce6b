/*
 * Drives a TamberlinView through its setters and reads back the layers, filters and counters it
 * exposes. Two stages are told apart: applying parameters, which happens inside a setter and
 * raises parameterApplicationCount, and layout, which a setter only requests and layoutIfNeeded
 * carries out. Checks of colours, filters and visibility can therefore follow a setter directly,
 * while those of frames, radii and mask stops come after a layout. The last test paints into a
 * QImage and counts how often the material is rendered. The fixture owns the set of available
 * classes, so a test removes a class before it builds the view.
 */
#include "palette/material/tamberlin_view.h"

#include "foundation/logging/log_sink.h"
#include "platform/sim/dock/sim_core_animation_filters.h"

#include "support/qt/qt_application.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace zelmar {
namespace {

using platform::CALayer;
using platform::FilterValue;
using platform::sim::SimCoreAnimationFilters;

// NaN compares unequal even to itself, so a setter that skips equal values sees it as new each
// time. It also serves as a refraction amount that is not finite.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Keeps the order of the filters, because the comparisons below check both which filters run and
// in which sequence.
std::vector<std::string> filterTypes(const CALayer& backdrop) {
    std::vector<std::string> types;
    for (const auto& filter : backdrop.filters()) {
        types.push_back(filter->type());
    }
    return types;
}

// Sums over the whole tree below a layer. A mask hangs beside the sublayers rather than among
// them, so it is visited separately; walking the sublayers alone would miss animations on the
// gradient masks.
std::uint64_t implicitAnimations(const CALayer& layer) {
    std::uint64_t count = layer.implicitAnimationCount();
    if (layer.mask()) {
        count += implicitAnimations(*layer.mask());
    }
    for (const auto& sublayer : layer.sublayers()) {
        count += implicitAnimations(*sublayer);
    }
    return count;
}

// The four radii the layer carries: minXMaxY, maxXMaxY, maxXMinY, minXMinY.
std::optional<std::array<double, 4>> cornerRadii(const CALayer& layer) {
    const std::optional<platform::CAValue> value = layer.value("cornerRadii");
    // An unset key gives an empty optional, which is not the same as four zero radii. A value of
    // another kind makes std::get throw, which fails the test.
    return value ? platform::decodeCornerRadii(std::get<platform::EncodedValue>(*value)) : std::nullopt;
}

Color white(double alpha) {
    return {1, 1, 1, alpha};
}

class TamberlinViewTest : public testing::Test {
protected:
    // The defaults pick a look whose preset blurs without refracting; tests that look at the
    // refraction layer ask for macOS27.
    std::unique_ptr<TamberlinView> makeView(TamberlinVersion version = TamberlinVersion::macOS26,
                                            std::optional<Appearance> appearance = Appearance::aqua) {
        return std::make_unique<TamberlinView>(version, classes_, appearance);
    }

    // A value with the given lighting and nothing else of note.
    static TamberlinParameters custom(std::optional<DockEdgeLighting> lighting) {
        // Refraction and the radius limits stay unset, so a test adds just the one it studies. The
        // factor of 0.25 turns a side of 30 into 7.5, a value that rounding has to move.
        TamberlinParameters p;
        p.backdropScale = 0.25;
        p.blurRadius = 2;
        p.saturation = 1.2;
        p.blurAtEnd = true;
        p.tintLuminance = 0.5;
        p.tintAlpha = 0.3;
        p.edgeLighting = std::move(lighting);
        p.cornerRadiusFactor = 0.25;
        return p;
    }

    // Lives in the fixture, so it outlasts the views, which are locals of the test bodies.
    SimCoreAnimationFilters classes_;
};

// Looks at the view straight after construction, before any setter or layout, and so pins the
// defaults: horizontal, a tint amount of 0.5, one application of the parameters and a pending
// layout.
TEST_F(TamberlinViewTest, ConstructionInstallsTheLayerTreeAndAppliesOnce) {
    const auto view = makeView(TamberlinVersion::macOS26);
    const CALayer& root = view->layer();
    EXPECT_TRUE(root.masksToBounds());
    ASSERT_EQ(root.sublayers().size(), 7u);
    const std::vector<const CALayer*> expected = {view->backdropLayer(), &view->tintLayer(), &view->topGlow(),
                                                  &view->bottomGlow(),   &view->seamLayer(), &view->blendRimLayer(),
                                                  &view->rimLayer()};
    // Compares addresses, not contents: the accessors must hand out the very layers that are in
    // the tree, in this order.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(root.sublayers()[i].get(), expected[i]) << i;
    }
    EXPECT_EQ(view->backdropLayer()->className(), "CABackdropLayer");
    // The two glows share depth 2, so between them the order of the sublayers decides; the rim
    // layer stands highest.
    const std::vector<double> z = {0, 1, 2, 2, 3, 4, 5};
    for (std::size_t i = 0; i < z.size(); ++i) {
        EXPECT_EQ(root.sublayers()[i]->zPosition(), z[i]) << i;
    }
    EXPECT_EQ(view->seamLayer().name(), "Tamberlin.seam");
    EXPECT_EQ(view->blendRimLayer().name(), "Tamberlin.blendRim");
    EXPECT_EQ(view->rimLayer().name(), "Tamberlin.rim");
    EXPECT_EQ(view->seamLayer().mask().get(), &view->seamMask());
    // Gradient points are in unit coordinates with y growing upwards. The seam mask starts at the
    // middle of the left edge and fades along the width. The top glow starts at its upper, outer
    // side, while the bottom glow ends at its upper, inner side.
    EXPECT_EQ(view->seamMask().startPoint(), (Point{0, 0.5}));
    EXPECT_EQ(view->topGlow().startPoint(), (Point{0.5, 1}));
    EXPECT_EQ(view->bottomGlow().endPoint(), (Point{0.5, 1}));
    EXPECT_EQ(view->parameterApplicationCount(), 1u);
    EXPECT_EQ(view->activeParameters(),
              TamberlinParameters::preset(TamberlinVersion::macOS26, TamberlinOrientation::horizontal, 0.5, false));
    EXPECT_EQ(view->backdropLayer()->value("scale"), platform::CAValue(0.25));
    EXPECT_EQ(view->backdropLayer()->value("windowServerAware"), platform::CAValue(true));
    EXPECT_EQ(filterTypes(*view->backdropLayer()), (std::vector<std::string>{"colorSaturate", "gaussianBlur"}));
    EXPECT_EQ(view->refractionLayer(), nullptr);
    EXPECT_TRUE(view->needsLayout());
}

TEST_F(TamberlinViewTest, PropertyChangesApplyOrAskForLayoutOnlyWhenTheyChangeSomething) {
    // Each row names one change, how many parameter applications it must cause and whether it
    // leaves a layout pending. A new version, orientation, tint or appearance does both, whereas
    // radius, corners, curve and size touch only the geometry. Setting the current value again
    // does neither.
    const struct {
        const char* name;
        std::function<void(TamberlinView&)> change;
        int applications;
        bool layout;
    } cases[] = {
        {"same version", [](auto& v) { v.setVersion(TamberlinVersion::macOS26); }, 0, false},
        {"new version", [](auto& v) { v.setVersion(TamberlinVersion::macOS15); }, 1, true},
        {"same orientation", [](auto& v) { v.setOrientation(TamberlinOrientation::horizontal); }, 0, false},
        {"new orientation", [](auto& v) { v.setOrientation(TamberlinOrientation::vertical); }, 1, true},
        {"same tint", [](auto& v) { v.setLiquidGlassTintAmount(0.5); }, 0, false},
        {"new tint", [](auto& v) { v.setLiquidGlassTintAmount(0.7); }, 1, true},
        {"NaN tint twice",
         [](auto& v) {
             // The stored NaN is unequal to the new one, so the second call applies again and the
             // row expects 2.
             v.setLiquidGlassTintAmount(kNaN);
             v.setLiquidGlassTintAmount(kNaN);
         },
         2, true},
        {"same appearance", [](auto& v) { v.setEffectiveAppearance(Appearance::aqua); }, 0, false},
        {"new appearance", [](auto& v) { v.setEffectiveAppearance(Appearance::darkAqua); }, 1, true},
        {"no radius again", [](auto& v) { v.setCornerRadius(std::nullopt); }, 0, false},
        {"a radius", [](auto& v) { v.setCornerRadius(8.0); }, 0, true},
        {"a NaN radius", [](auto& v) { v.setCornerRadius(kNaN); }, 0, true},
        {"all corners again", [](auto& v) { v.setRoundedCorners(platform::kCALayerAllCorners); }, 0, false},
        {"fewer corners", [](auto& v) { v.setRoundedCorners(platform::kCALayerMinXMaxYCorner); }, 0, true},
        {"same curve", [](auto& v) { v.setCornerCurve(platform::CALayerCornerCurve::continuous); }, 0, false},
        {"circular", [](auto& v) { v.setCornerCurve(platform::CALayerCornerCurve::circular); }, 0, true},
        {"same size",
         [](auto& v) {
             v.setSize({200, 50});
         },
         0, false},
        {"new size",
         [](auto& v) {
             v.setSize({201, 50});
         },
         0, true},
        {"no custom parameters again", [](auto& v) { v.setCustomParameters(std::nullopt); }, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto view = makeView();
        view->setSize({200, 50});
        // Puts a radius in and takes it out again, so the rows start from a view whose radius was
        // cleared rather than never set. The layout that follows lowers the pending flag, without
        // which the rows expecting false would fail.
        view->setCornerRadius(kNaN);
        view->setCornerRadius(std::nullopt);
        view->layoutIfNeeded();
        // Taken after the setup, since construction has already applied the parameters once.
        const std::uint64_t before = view->parameterApplicationCount();
        c.change(*view);
        EXPECT_EQ(view->parameterApplicationCount() - before, static_cast<std::uint64_t>(c.applications));
        EXPECT_EQ(view->needsLayout(), c.layout);
    }
    // A layout runs between the two NaN radii, so the flag seen at the end can only come from the
    // second one.
    const auto view = makeView();
    view->setCornerRadius(kNaN);
    view->layoutIfNeeded();
    view->setCornerRadius(kNaN);
    EXPECT_TRUE(view->needsLayout()) << "a NaN radius is a change every time";
}

TEST_F(TamberlinViewTest, CustomParametersReplaceThePresetUntilCleared) {
    const auto view = makeView(TamberlinVersion::macOS15);
    // The same value is set twice below; the second time it compares equal to the active one and
    // must not be applied again.
    const TamberlinParameters value = custom(std::nullopt);
    view->setCustomParameters(value);
    EXPECT_EQ(view->activeParameters(), value);
    const std::uint64_t applied = view->parameterApplicationCount();
    view->setCustomParameters(value);
    EXPECT_EQ(view->parameterApplicationCount(), applied);
    view->setCustomParameters(std::nullopt);
    // Clearing brings back the preset of the view's own version, here macOS15.
    EXPECT_EQ(view->activeParameters(),
              TamberlinParameters::preset(TamberlinVersion::macOS15, TamberlinOrientation::horizontal, 0.5, false));
}

TEST_F(TamberlinViewTest, WithoutEdgeLightingOnlyBackdropAndTintShow) {
    const auto view = makeView();
    view->setCustomParameters(custom(std::nullopt));
    // A braced list in a range-for needs one element type, and the glows have a type of their own,
    // hence the casts to the common layer type.
    for (const CALayer* edge :
         {&view->rimLayer(), &view->blendRimLayer(), &view->seamLayer(), static_cast<const CALayer*>(&view->topGlow()),
          static_cast<const CALayer*>(&view->bottomGlow())}) {
        EXPECT_TRUE(edge->isHidden()) << edge->name();
    }
    EXPECT_FALSE(view->backdropLayer()->isHidden());
    // The luminance of 0.5 fills all three colour channels, and the tint alpha of 0.3 becomes the
    // fourth value.
    EXPECT_EQ(view->tintLayer().backgroundColor(), (Color{0.5, 0.5, 0.5, 0.3}));
    view->setSize({300, 60});
    view->layoutIfNeeded();
    // Hidden glows are still laid out. Without lighting their height is 0, so the top one
    // collapses onto y = 60 - 0 = 60 and the bottom one onto y = 0.
    EXPECT_EQ(view->topGlow().frame(), (Rect{0, 60, 300, 0}));
    EXPECT_EQ(view->bottomGlow().frame(), (Rect{0, 0, 300, 0}));
}

TEST_F(TamberlinViewTest, EdgeLightingDecidesWhatShowsAndHow) {
    const auto view = makeView();
    // The three zero alphas switch off the blend rim, the bottom glow and the seam, even though
    // the bottom glow's height of 3 and the seam's width of 0.5 are positive. The rim's two alphas
    // differ, which a single border colour cannot express, so the rim needs its mask.
    DockEdgeLighting lighting{.rimWidth = 0.6,
                              .rimTopAlpha = 0.3,
                              .rimBottomAlpha = 0.1,
                              .lightingLuminance = 0.9,
                              .usesAdditiveBlending = true,
                              .rimBlendAlpha = 0,
                              .rimIsUniform = false,
                              .topGlowHeight = 5,
                              .topGlowAlpha = 0.2,
                              .bottomGlowHeight = 3,
                              .bottomGlowAlpha = 0,
                              .glowFalloffValues = std::vector<double>{1.0, 0.5, 0.0},
                              .seamWidth = 0.5,
                              .seamAlpha = 0};
    view->setCustomParameters(custom(lighting));
    EXPECT_FALSE(view->rimLayer().isHidden());
    EXPECT_TRUE(view->blendRimLayer().isHidden()) << "no blend alpha";
    EXPECT_TRUE(view->seamLayer().isHidden()) << "no seam alpha";
    EXPECT_FALSE(view->topGlow().isHidden());
    EXPECT_TRUE(view->bottomGlow().isHidden()) << "no bottom glow alpha";
    EXPECT_EQ(view->rimLayer().compositingFilter(), "plusL");
    EXPECT_EQ(view->topGlow().compositingFilter(), "plusL");
    // Additive blending reaches the rim and the top glow, while the blend rim carries no
    // compositing filter even with the flag set.
    EXPECT_EQ(view->blendRimLayer().compositingFilter(), std::nullopt);
    EXPECT_EQ(view->rimLayer().mask().get(), &view->rimMask());
    // The border colour holds only the luminance, at full alpha. The strength comes from the mask,
    // which runs from 0.3 at one end through two clear stops to 0.1 at the other; alpha in both
    // places would be multiplied twice.
    EXPECT_EQ(view->rimLayer().borderColor(), (Color{0.9, 0.9, 0.9, 1}));
    EXPECT_EQ(view->rimMask().colors(), (std::vector<Color>{white(0.3), white(0), white(0), white(0.1)}));
    // Three falloff values spread evenly to the stops 0, 0.5 and 1, and each scales the glow
    // alpha: 0.2 * 1 = 0.2, 0.2 * 0.5 = 0.1 and 0.2 * 0 = 0.
    EXPECT_EQ(view->topGlow().locations(), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(view->topGlow().colors(),
              (std::vector<Color>{{0.9, 0.9, 0.9, 0.2}, {0.9, 0.9, 0.9, 0.1}, {0.9, 0.9, 0.9, 0}}));

    // One value cannot describe a fade, so a missing list and a list of one both fall back to a
    // straight fade from 0.2 to 0; the lone 0.7 is ignored.
    for (const std::optional<std::vector<double>>& falloff :
         {std::optional<std::vector<double>>(), std::optional(std::vector<double>{0.7})}) {
        lighting.glowFalloffValues = falloff;
        view->setCustomParameters(custom(lighting));
        EXPECT_EQ(view->topGlow().locations(), (std::vector<double>{0, 1}));
        EXPECT_EQ(view->topGlow().colors(), (std::vector<Color>{{0.9, 0.9, 0.9, 0.2}, {0.9, 0.9, 0.9, 0}}));
    }
    // The seam needs both a positive alpha and a positive width. Above, the alpha was zero; now
    // only the width is, so each condition is tried alone.
    lighting.seamAlpha = 0.4;
    lighting.seamWidth = 0;
    view->setCustomParameters(custom(lighting));
    EXPECT_TRUE(view->seamLayer().isHidden()) << "no seam width";
}

TEST_F(TamberlinViewTest, TheMacOS15LightPresetShowsOnlyAUniformRim) {
    const auto view = makeView(TamberlinVersion::macOS15);
    EXPECT_FALSE(view->rimLayer().isHidden());
    // A uniform rim has the same alpha all round, so the alpha goes into the border colour and no
    // mask is attached.
    EXPECT_EQ(view->rimLayer().mask(), nullptr);
    EXPECT_EQ(view->rimLayer().borderWidth(), 1.0);
    EXPECT_EQ(view->rimLayer().borderColor(), white(0.148));
    EXPECT_EQ(view->rimLayer().compositingFilter(), std::nullopt);
    for (const CALayer* edge :
         {&view->blendRimLayer(), &view->seamLayer(), static_cast<const CALayer*>(&view->topGlow()),
          static_cast<const CALayer*>(&view->bottomGlow())}) {
        EXPECT_TRUE(edge->isHidden());
    }
}

TEST_F(TamberlinViewTest, TheMacOS27LightPresetRefractsWithAMaskedAdditiveRim) {
    const auto view = makeView(TamberlinVersion::macOS27);
    EXPECT_EQ(view->rimLayer().mask().get(), &view->rimMask());
    EXPECT_EQ(view->rimLayer().compositingFilter(), "plusL");
    EXPECT_EQ(view->topGlow().compositingFilter(), "plusL");
    EXPECT_EQ(view->bottomGlow().compositingFilter(), "plusL");
    EXPECT_TRUE(view->blendRimLayer().isHidden());
    EXPECT_EQ(view->topGlow().locations(), (std::vector<double>{0, 1}));
    EXPECT_FALSE(view->seamLayer().isHidden());
    EXPECT_EQ(view->seamLayer().borderWidth(), 0.5);
    ASSERT_NE(view->refractionLayer(), nullptr);
    // With refraction the glass filter takes the place of the Gaussian blur, and the blur radius
    // becomes one of its inputs.
    EXPECT_EQ(filterTypes(*view->backdropLayer()), (std::vector<std::string>{"colorSaturate", "glassBackground"}));
    // The last filter must be the refraction layer's own object, so that the inputs read through
    // the layer are those of the filter on the backdrop.
    EXPECT_EQ(view->backdropLayer()->filters().back(), view->refractionLayer()->filter());
    EXPECT_EQ(view->refractionLayer()->filter()->value("inputBlurRadius"), FilterValue(0.875));
    EXPECT_EQ(view->refractionLayer()->field()->superlayer(), view->backdropLayer());
}

TEST_F(TamberlinViewTest, RefractionComesAndGoesWithTheSameLayer) {
    const auto view = makeView(TamberlinVersion::macOS27);
    // A plain pointer kept across version changes. The view holds on to the layer once it is made
    // and only detaches its field, so the pointer can still be read while macOS26 is active.
    const DockRefractionLayer* refraction = view->refractionLayer();
    ASSERT_NE(refraction, nullptr);
    view->setVersion(TamberlinVersion::macOS26);
    EXPECT_EQ(refraction->field()->superlayer(), nullptr);
    EXPECT_EQ(filterTypes(*view->backdropLayer()), (std::vector<std::string>{"colorSaturate", "gaussianBlur"}));
    view->setVersion(TamberlinVersion::macOS27);
    EXPECT_EQ(view->refractionLayer(), refraction);
    EXPECT_EQ(refraction->field()->superlayer(), view->backdropLayer());
    EXPECT_EQ(filterTypes(*view->backdropLayer()), (std::vector<std::string>{"colorSaturate", "glassBackground"}));
}

TEST_F(TamberlinViewTest, InvalidRefractionIsLoggedEveryApplicationAndIgnored) {
    const auto view = makeView();
    // An amount has to be a number but may be negative; a height has to be finite and above zero.
    // The last row meets both and stays, while the others are dropped from the active parameters.
    const struct {
        double amount;
        double height;
        bool kept;
    } cases[] = {{-0.2, 0, false}, {-0.2, -3, false}, {kNaN, 13, false}, {0.1, INFINITY, false}, {-0.2, 13, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " " << c.height);
        TamberlinParameters p = custom(std::nullopt);
        p.refraction = DockRefraction{c.amount, c.height};
        // Made anew for each row, so the single expected entry belongs to this application alone.
        LogCapture log;
        view->setCustomParameters(p);
        EXPECT_EQ(view->activeParameters()->refraction.has_value(), c.kept);
        if (c.kept) {
            EXPECT_TRUE(log.entries().empty());
            continue;
        }
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries()[0].category, "Material");
        EXPECT_EQ(log.entries()[0].level, LogLevel::error);
        EXPECT_EQ(filterTypes(*view->backdropLayer()), (std::vector<std::string>{"colorSaturate", "gaussianBlur"}));
    }
    TamberlinParameters p = custom(std::nullopt);
    // Pins the wording of the message, in which both numbers carry six decimals.
    p.refraction = DockRefraction{0, -1};
    LogCapture log;
    view->setCustomParameters(p);
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"Ignoring invalid refraction amount 0.000000 and height "
                                                        "-1.000000"}));
}

TEST_F(TamberlinViewTest, AFailedRefractionKeepsTheBlurAndIsTriedAgain) {
    // Has to come before makeView, because the constructor already applies the macOS27 preset and
    // tries to set up the refraction.
    classes_.removeClass("CASDFOutputEffect");
    LogCapture log;
    const auto view = makeView(TamberlinVersion::macOS27);
    EXPECT_EQ(view->refractionLayer(), nullptr);
    EXPECT_EQ(filterTypes(*view->backdropLayer()), (std::vector<std::string>{"colorSaturate", "gaussianBlur"}));
    view->setLiquidGlassTintAmount(0.8);
    // One failure comes from construction and one from the tint change.
    EXPECT_EQ(log.messages("Refraction").size(), 2u) << "each application that needs it tries again";
    view->setSize({100, 40});
    view->layoutIfNeeded();
    EXPECT_EQ(view->backdropLayer()->frame(), (Rect{0, 0, 100, 40}));
}

TEST_F(TamberlinViewTest, WithoutABackdropClassTheRestStillDraws) {
    classes_.removeClass("CABackdropLayer");
    const auto view = makeView(TamberlinVersion::macOS27);
    EXPECT_EQ(view->backdropLayer(), nullptr);
    // Only the backdrop is absent, so six of the usual seven sublayers remain. The refraction
    // layer is still made, but its field has no layer to sit in.
    EXPECT_EQ(view->layer().sublayers().size(), 6u);
    ASSERT_NE(view->refractionLayer(), nullptr);
    EXPECT_EQ(view->refractionLayer()->field()->superlayer(), nullptr);
    EXPECT_FALSE(view->rimLayer().isHidden());
    EXPECT_TRUE(view->tintLayer().backgroundColor());
}

TEST_F(TamberlinViewTest, NothingEverAnimates) {
    // Changes are made before and between layouts, since applying parameters and laying out both
    // set layer properties and either could start an implicit animation.
    const auto view = makeView(TamberlinVersion::macOS27);
    view->setSize({320, 64});
    view->layoutIfNeeded();
    view->setOrientation(TamberlinOrientation::vertical);
    view->setEffectiveAppearance(Appearance::darkAqua);
    view->setRoundedCorners(platform::kCALayerMaxXMaxYCorner);
    view->setSize({64, 320});
    view->layoutIfNeeded();
    view->setVersion(TamberlinVersion::macOS15);
    view->layoutIfNeeded();
    EXPECT_EQ(implicitAnimations(view->layer()), 0u);
}

// The layout pass.

TEST_F(TamberlinViewTest, TheCornerRadiusIsExplicitOrDerived) {
    const auto view = makeView();
    view->setSize({200, 30});
    // An explicit radius is used as given, so 7.4 is not rounded, unlike the derived radii below.
    view->setCornerRadius(7.4);
    view->layoutIfNeeded();
    EXPECT_EQ(cornerRadii(view->layer()), (std::array<double, 4>{7.4, 7.4, 7.4, 7.4}));
    EXPECT_EQ(cornerRadii(view->rimLayer()), cornerRadii(view->layer()));
    EXPECT_EQ(cornerRadii(view->seamLayer()), cornerRadii(view->layer()));
    EXPECT_EQ(view->layer().cornerCurve(), platform::CALayerCornerCurve::continuous);

    // An explicit radius would win over the factor, so it is cleared before the table.
    view->setCornerRadius(std::nullopt);
    // The derived radius is the factor times the view's 30, rounded to a whole number and held
    // within the limits. 0.25 * 30 = 7.5 gives 8, and 7.49 gives 7. In the last row 0.3 lies below
    // the minimum of 10, which itself exceeds the maximum of 6; the result of 6 shows that the
    // maximum wins when the limits contradict each other.
    const struct {
        double factor;
        std::optional<double> minimum;
        std::optional<double> maximum;
        double radius;
    } cases[] = {{0.25, std::nullopt, std::nullopt, 8},
                 {7.49 / 30, std::nullopt, std::nullopt, 7},
                 {0.25, 10.0, 6.0, 6},
                 {0.01, 10.0, 6.0, 6}};
    for (const auto& c : cases) {
        TamberlinParameters p = custom(std::nullopt);
        p.cornerRadiusFactor = c.factor;
        p.minCornerRadius = c.minimum;
        p.maxCornerRadius = c.maximum;
        view->setCustomParameters(p);
        view->layoutIfNeeded();
        EXPECT_EQ(cornerRadii(view->layer()), (std::array<double, 4>{c.radius, c.radius, c.radius, c.radius}))
            << c.factor;
    }
}

TEST_F(TamberlinViewTest, TheMasksFadeOverTheCornersAndNeverCross) {
    const auto view = makeView();
    view->setCornerRadius(10);
    view->setSize({300, 60});
    view->layoutIfNeeded();
    // The rim mask runs over the height and the seam mask over the width. A fade of 18 gives 18 /
    // 60 = 0.3 and its mirror 1 - 0.3 = 0.7 on the rim, and 18 / 300 = 0.06 on the seam.
    const std::vector<double> rimStops = *view->rimMask().locations();
    ASSERT_EQ(rimStops.size(), 4u);
    EXPECT_DOUBLE_EQ(rimStops[1], 0.3) << "fade 18 over 60";
    EXPECT_DOUBLE_EQ(rimStops[2], 0.7);
    EXPECT_DOUBLE_EQ((*view->seamMask().locations())[1], 0.06);
    EXPECT_EQ(view->rimMask().frame(), (Rect{0, 0, 300, 60}));

    // A fade of 18 in a height of 20 would put the inner stops at 0.9 and 0.1, in the wrong order
    // for a gradient, so both are held at 0.5 and meet in the middle.
    view->setSize({300, 20});
    view->layoutIfNeeded();
    EXPECT_EQ(view->rimMask().locations(), (std::vector<double>{0, 0.5, 0.5, 1}));

    // Dividing by a width of 0 gives no usable stop, so the seam keeps the 0.06 from before, while
    // the tint's frame still follows the new size.
    view->setSize({0, 20});
    view->layoutIfNeeded();
    EXPECT_EQ((*view->seamMask().locations())[1], 0.06) << "no width keeps the seam's stops";
    EXPECT_EQ(view->tintLayer().frame(), (Rect{0, 0, 0, 20}));
}

TEST_F(TamberlinViewTest, GlowsStandAtTheEdges) {
    const auto view = makeView(TamberlinVersion::macOS27);
    view->setSize({300, 60});
    view->layoutIfNeeded();
    // y grows upwards from the bottom edge, so a glow 6.5 high starts at 60 - 6.5 = 53.5 and the
    // bottom one at 0.
    EXPECT_EQ(view->topGlow().frame(), (Rect{0, 53.5, 300, 6.5}));
    EXPECT_EQ(view->bottomGlow().frame(), (Rect{0, 0, 300, 3}));
}

TEST_F(TamberlinViewTest, RefractionGrowsTheBackdropAroundTheShape) {
    const auto view = makeView(TamberlinVersion::macOS27);
    TamberlinParameters p = custom(std::nullopt);
    p.refraction = DockRefraction{-0.2, 13};
    p.blurRadius = 2;
    view->setCustomParameters(p);
    view->setSize({100, 40});
    view->setCornerRadius(10);
    view->layoutIfNeeded();
    const DockRefractionLayer& refraction = *view->refractionLayer();
    // The amount of -0.2 scales with the side of 40 to -8, and 8 plus the height of 13 gives a
    // margin of 21 all round: 100 + 2 * 21 = 142 and 40 + 2 * 21 = 82. The shape is placed in the
    // backdrop's coordinates, so its origin of 21 puts it back over the view.
    EXPECT_EQ(view->backdropLayer()->frame(), (Rect{-21, -21, 142, 82}));
    EXPECT_EQ(refraction.shape()->frame(), (Rect{21, 21, 100, 40}));
    EXPECT_EQ(cornerRadii(*refraction.shape()), (std::array<double, 4>{10, 10, 10, 10}));
    EXPECT_EQ(refraction.filter()->value("inputInnerRefractionAmount"), FilterValue(-8.0));
    EXPECT_EQ(refraction.filter()->value("inputInnerRefractionHeight"), FilterValue(13.0));

    // The larger reach sets the margin. Four blur radii were 4 * 2 = 8 before, less than 21; now
    // they are 4 * 9 = 36, so the width becomes 100 + 72 = 172.
    p.blurRadius = 9;
    view->setCustomParameters(p);
    view->layoutIfNeeded();
    EXPECT_EQ(view->backdropLayer()->frame(), (Rect{-36, -36, 172, 112})) << "four blur radii reach further";

    // The margin goes with the refraction, although the blur radius is still 9.
    p.refraction.reset();
    view->setCustomParameters(p);
    view->layoutIfNeeded();
    EXPECT_EQ(view->backdropLayer()->frame(), (Rect{0, 0, 100, 40}));
}

// Drawing.

TEST_F(TamberlinViewTest, TheMaterialIsDrawnAgainOnlyWhenItsLookChanges) {
    test_support::qtApplication();
    const auto view = makeView(TamberlinVersion::macOS27);
    view->setSize({120, 40});
    QImage wallpaper(64, 64, QImage::Format_ARGB32_Premultiplied);
    wallpaper.fill(Qt::darkCyan);
    // 240 by 80 pixels at a ratio of 2 make 120 by 40 logical units, the size of the view.
    // pixelColor counts in pixels, so (120, 40) below is the centre.
    QImage target(240, 80, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    const auto draw = [&](const std::optional<ui::MaterialBackdrop>& backdrop) {
        // Wipes the previous drawing, so the alpha check after the second draw shows that the kept
        // rendering was painted again without a new one. The painter ends with the lambda, before
        // the image is read.
        target.fill(Qt::transparent);
        QPainter painter(&target);
        view->paint(painter, QRectF(0, 0, 120, 40), backdrop);
    };
    const ui::MaterialBackdrop backdrop{wallpaper, QRectF(0, 0, 32, 10)};
    draw(backdrop);
    draw(backdrop);
    EXPECT_EQ(view->renderCount(), 1u);
    EXPECT_NE(target.pixelColor(120, 40).alpha(), 0);

    view->setLiquidGlassTintAmount(0.9);
    draw(backdrop);
    EXPECT_EQ(view->renderCount(), 2u);
    draw(ui::MaterialBackdrop{wallpaper, QRectF(4, 0, 32, 10)});
    EXPECT_EQ(view->renderCount(), 3u) << "the palette moved over the wallpaper";
    // The test never calls for a layout, so paint itself has to bring the view up to date. The
    // backdrop is the same as in the last draw, which leaves the size as the only difference.
    view->setSize({130, 40});
    draw(ui::MaterialBackdrop{wallpaper, QRectF(4, 0, 32, 10)});
    EXPECT_EQ(view->renderCount(), 4u);
    view->setRoundedCorners(platform::kCALayerMinXMinYCorner);
    draw(ui::MaterialBackdrop{wallpaper, QRectF(4, 0, 32, 10)});
    EXPECT_EQ(view->renderCount(), 5u) << "a corner change reaches the drawing through the layout";
}

} // namespace
} // namespace zelmar
