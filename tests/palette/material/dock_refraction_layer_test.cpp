/*
 * Checks that the refraction layer is created whole or not at all. Creation probes a simulated
 * compositor for its classes, per-corner radii and filter inputs; a gap in any of the cases below
 * gives null and one logged error. With everything present it yields a field layer holding one
 * shape layer, and a filter that finds the field by its name.
 */
#include "palette/material/dock_refraction_layer.h"

#include "foundation/logging/log_sink.h"
#include "platform/sim/dock/sim_core_animation_filters.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelmar {
namespace {

using platform::sim::SimCoreAnimationFilters;

// The messages are compared in full, so rewording one in the code under test means changing it
// here too.
constexpr const char* kClassesMissing =
    "Glass refraction is unavailable because the compositor lacks a required SDF class or glassBackground filter";
constexpr const char* kRadiiMissing =
    "Glass refraction is unavailable because the compositor lacks the expected per-corner radii representation";
constexpr const char* kInputKeysMissing = "The glassBackground filter does not expose its supported input keys";

// Several causes share a message. A class that is absent or of the wrong kind and a glass filter
// that cannot be built all count as missing classes. A missing radii getter and an unexpected
// radii encoding both count as a missing representation. Only absent input keys are listed by
// name.
TEST(DockRefractionLayer, EachMissingPieceIsLoggedOnceAndGivesNone) {
    const struct {
        const char* name;
        std::function<void(SimCoreAnimationFilters&)> switchOff;
        std::string message;
    } cases[] = {
        {"no field class", [](auto& classes) { classes.removeClass("CASDFLayer"); }, kClassesMissing},
        {"no element class", [](auto& classes) { classes.removeClass("CASDFElementLayer"); }, kClassesMissing},
        {"the element is no layer",
         [](auto& classes) { classes.setClassKind("CASDFElementLayer", platform::CAClassKind::object); },
         kClassesMissing},
        {"no output effect", [](auto& classes) { classes.removeClass("CASDFOutputEffect"); }, kClassesMissing},
        {"a rootless output effect",
         [](auto& classes) { classes.setClassKind("CASDFOutputEffect", platform::CAClassKind::rootless); },
         kClassesMissing},
        {"no glass filter", [](auto& classes) { classes.failConstruction("glassBackground"); }, kClassesMissing},
        {"no filter class", [](auto& classes) { classes.removeClass("CAFilter"); }, kClassesMissing},
        {"no per-corner radii", [](auto& classes) { classes.removeSelector("CASDFElementLayer", "cornerRadii"); },
         kRadiiMissing},
        {"radii in another encoding",
         [](auto& classes) { classes.setCornerRadiiEncoding("CASDFElementLayer", "{CGRect={CGPoint=dd}{CGSize=dd}}"); },
         kRadiiMissing},
        {"no inputKeys", [](auto& classes) { classes.removeFilterSelector("glassBackground", "inputKeys"); },
         kInputKeysMissing},
        {"input keys that are no list", [](auto& classes) { classes.malformInputKeys("glassBackground"); },
         kInputKeysMissing},
        {"two inputs missing",
         [](auto& classes) {
             // The keys are removed in one order and reported in the other, so the message does
             // not follow the order of removal.
             classes.removeInputKey("glassBackground", "inputClamp");
             classes.removeInputKey("glassBackground", "inputBleedOpacity");
         },
         "The glassBackground filter lacks required inputs inputBleedOpacity, inputClamp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new registry for each case keeps one case's removals from hiding the cause tested by
        // the next.
        SimCoreAnimationFilters classes;
        c.switchOff(classes);
        // Created after the registry has been altered, so it records only what the creation
        // attempt logs.
        LogCapture log;
        EXPECT_EQ(DockRefractionLayer::create(CAPrivateSupport(classes)), nullptr);
        // Exactly one entry is allowed, so creation must stop reporting after the first kind of
        // failure. With no filter class, for instance, the input keys are unavailable too, yet
        // only the missing class is named.
        EXPECT_EQ(log.entries(), (std::vector<LogEntry>{{LogLevel::error, "Tamberlin", "Refraction", c.message}}));
    }
}

TEST(DockRefractionLayer, BuildsTheFieldShapeAndConfiguredFilter) {
    SimCoreAnimationFilters classes;
    LogCapture log;
    const std::unique_ptr<DockRefractionLayer> refraction = DockRefractionLayer::create(CAPrivateSupport(classes));
    ASSERT_TRUE(refraction);
    EXPECT_TRUE(log.entries().empty());
    const platform::CALayer& field = *refraction->field();
    EXPECT_EQ(field.className(), "CASDFLayer");
    EXPECT_EQ(field.name(), "Tamberlin.refraction");
    // Must hold before the first sublayer is read below, because front() on an empty list is
    // undefined.
    ASSERT_EQ(field.sublayers().size(), 1u);
    EXPECT_EQ(field.sublayers().front(), refraction->shape());
    EXPECT_EQ(refraction->shape()->className(), "CASDFElementLayer");
    EXPECT_EQ(refraction->shape()->name(), "Tamberlin.refraction.shape");
    const std::optional<platform::CAValue> effect = field.value("effect");
    ASSERT_TRUE(effect);
    // std::get throws if the effect was stored as some other kind of value, so this checks the
    // stored type as well as the class.
    EXPECT_EQ(std::get<std::shared_ptr<platform::CAObject>>(*effect)->className(), "CASDFOutputEffect");

    const platform::CAFilterObject& filter = *refraction->filter();
    EXPECT_EQ(filter.type(), "glassBackground");
    // This has to be the very name given to the field layer, since the name is the link between
    // filter and field. Rename both together.
    EXPECT_EQ(filter.value("inputSourceSublayerName"), platform::FilterValue(std::string("Tamberlin.refraction")));
    EXPECT_EQ(filter.value("inputFaceColorMatrixFillColor"), platform::FilterValue(Color{0, 0, 0, 0}));
    // Walks the class's own table, so a new entry is covered without touching the test. It shows
    // that the values reach the filter, not that the table holds particular numbers.
    for (const auto& [key, value] : DockRefractionLayer::fixedInputs) {
        EXPECT_EQ(filter.value(key), platform::FilterValue(value)) << key;
    }
    // Creation receives no parameters, so these are the values the filter starts with.
    EXPECT_EQ(filter.value("inputRefractionDistance0"), platform::FilterValue(-1.0));
    EXPECT_EQ(filter.value("inputInnerRefractionHeight"), platform::FilterValue(13.0));
}

} // namespace
} // namespace zelmar
