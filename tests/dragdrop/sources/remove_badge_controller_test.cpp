#include "dragdrop/sources/remove_badge_controller.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

Image blank(double width, double height) {
    return Image::empty(Size{width, height});
}

TEST(RemoveBadgeControllerTest, TheIndicatorIsCentredOverTheIconJustBelowItsTopEdge) {
    const auto components =
        RemoveBadgeController::imageComponents(blank(64, 64), std::nullopt, blank(40, 20), Size{64, 64});
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[0].key, "icon");
    EXPECT_EQ(components[1].key, kDragAccessoryComponentKey);
    EXPECT_EQ(components[1].frame, (Rect{12, 63, 40, 20}));
}

TEST(RemoveBadgeControllerTest, AnItemWithoutAnIconKeepsItsImage) {
    RemoveBadgeController badge([](double) { return std::optional(blank(40, 20)); });
    platform::DraggingItem item;
    bool providerKept = false;
    item.imageComponentsProvider = [&] {
        providerKept = true;
        return std::vector<platform::DraggingImageComponent>{};
    };
    badge.prepare(item, std::nullopt, Size{64, 64}, std::nullopt, 2);
    badge.apply(item, true);
    item.imageComponentsProvider();
    EXPECT_TRUE(providerKept);

    badge.prepare(item, blank(64, 64), Size{64, 64}, std::nullopt, 2);
    EXPECT_EQ(item.imageComponentsProvider().size(), 1u) << "prepared hidden";
    badge.apply(item, true);
    EXPECT_EQ(item.imageComponentsProvider().size(), 2u);
}

} // namespace
} // namespace zelmar
