/*
 * Exercises a simulated registry of Core Animation classes, looked up by name, and the switches
 * that remove a class, change its kind or take away a selector. Layers and filters are made from
 * the registry, and the tests check how a switch shows both in new lookups and in an object made
 * earlier. Each test builds its own registry, so a removed class does not carry over.
 */
#include "platform/sim/dock/sim_core_animation_filters.h"

#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

TEST(SimCoreAnimationClasses, PrivateClassesByNameAndTheirSwitches) {
    SimCoreAnimationFilters classes;
    ASSERT_TRUE(classes.makeLayerOfClass("CABackdropLayer"));
    EXPECT_EQ(classes.makeLayerOfClass("CABackdropLayer")->className(), "CABackdropLayer");
    EXPECT_TRUE(classes.makeObjectOfClass("CASDFOutputEffect"));
    EXPECT_FALSE(classes.makeLayerOfClass("CASDFOutputEffect")) << "an object class is not a layer class";
    EXPECT_TRUE(std::dynamic_pointer_cast<CAGradientLayer>(classes.makeLayerOfClass("CAGradientLayer")));

    // This layer is made before the selector is removed, so the check shows that respondsTo()
    // consults the class's current state and not a copy taken at creation.
    const std::shared_ptr<CALayer> made = classes.makeLayerOfClass("CASDFElementLayer");
    classes.removeSelector("CASDFElementLayer", "setCornerRadii:");
    EXPECT_FALSE(made->respondsTo("setCornerRadii:")) << "a class change reaches the layers already made";
    EXPECT_TRUE(made->respondsTo("cornerRadii"));
    // The encoding is set on CALayer and must be set before the value is read, since it decides
    // the type string that the returned EncodedValue carries.
    classes.setCornerRadiiEncoding("CALayer", "{CGSize=dd}");
    const std::optional<CAValue> radii = classes.makeLayer()->value("cornerRadii");
    ASSERT_TRUE(radii);
    EXPECT_EQ(std::get<EncodedValue>(*radii).objCType, "{CGSize=dd}");

    // Changing the kind makes the layer lookup fail although the class is still registered.
    classes.setClassKind("CABackdropLayer", CAClassKind::object);
    EXPECT_FALSE(classes.makeLayerOfClass("CABackdropLayer"));
    classes.removeClass("CASDFLayer");
    EXPECT_EQ(classes.classNamed("CASDFLayer"), nullptr);
    classes.removeClass("CALayer");
    EXPECT_TRUE(classes.makeLayer()) << "the public classes always exist";
    classes.removeClass("CAFilter");
    EXPECT_FALSE(classes.hasFilterClass());
}

TEST(SimCoreAnimationClasses, FiltersMoveTheirStampOnWithEveryValue) {
    SimCoreAnimationFilters classes;
    const std::shared_ptr<CAFilterObject> glass = classes.filterWithType("glassBackground");
    ASSERT_TRUE(glass);
    EXPECT_EQ(glass->inputKeys()->size(), 37u);
    // The stamp is compared by order and not by an exact step, so a setter may advance it by more
    // than one.
    const std::uint64_t before = glass->changeStamp();
    glass->setValue("inputSourceSublayerName", std::string("field"));
    EXPECT_GT(glass->changeStamp(), before);
    EXPECT_EQ(glass->value("inputSourceSublayerName"), FilterValue(std::string("field")));
}

} // namespace
} // namespace zelmar::platform::sim
