#include "platform/dock/core_animation_layers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelmar::platform {
namespace {

TEST(CALayerTree, EveryChangeAnywhereInTheTreeMovesItsStampOn) {
    auto root = std::make_shared<CALayer>();
    auto child = std::make_shared<CALayer>();
    auto mask = std::make_shared<CAGradientLayer>();
    root->addSublayer(child);
    child->setMask(mask);

    std::uint64_t stamp = root->treeStamp();
    const auto moved = [&] {
        const std::uint64_t now = root->treeStamp();
        const bool changed = now > stamp;
        stamp = now;
        return changed;
    };
    child->setFrame({1, 2, 3, 4});
    EXPECT_TRUE(moved());
    child->setFrame({1, 2, 3, 4});
    EXPECT_FALSE(moved()) << "an equal value is no change";
    mask->setLocations(std::vector<double>{0, 1});
    EXPECT_TRUE(moved());
    child->setCornerRadius(NAN);
    EXPECT_TRUE(moved());
    child->setCornerRadius(NAN);
    EXPECT_TRUE(moved()) << "NaN never equals itself";
    child->removeFromSuperlayer();
    EXPECT_TRUE(moved()) << "losing a sublayer changes the tree";
    EXPECT_EQ(child->superlayer(), nullptr);
    EXPECT_TRUE(root->sublayers().empty());
}

TEST(CALayerTree, AddingAgainMovesALayerToTheTopAndAcrossParents) {
    auto first = std::make_shared<CALayer>();
    auto second = std::make_shared<CALayer>();
    auto a = std::make_shared<CALayer>();
    auto b = std::make_shared<CALayer>();
    first->addSublayer(a);
    first->addSublayer(b);
    first->addSublayer(a);
    EXPECT_EQ(first->sublayers(), (std::vector<std::shared_ptr<CALayer>>{b, a}));
    second->addSublayer(a);
    EXPECT_EQ(first->sublayers(), (std::vector<std::shared_ptr<CALayer>>{b}));
    EXPECT_EQ(a->superlayer(), second.get());
}

TEST(CALayerTree, ChangesInATreeOutsideATransactionWithoutActionsWouldAnimate) {
    auto root = std::make_shared<CALayer>();
    auto child = std::make_shared<CALayer>();
    auto mask = std::make_shared<CALayer>();
    child->setName("before it joins the tree");
    child->setMask(mask);
    root->addSublayer(child);
    EXPECT_EQ(child->implicitAnimationCount(), 0u);

    child->setHidden(true);
    mask->setZPosition(2);
    EXPECT_EQ(child->implicitAnimationCount(), 1u);
    EXPECT_EQ(mask->implicitAnimationCount(), 1u);
    {
        const CATransactionWithoutActions transaction;
        CATransaction::begin();
        child->setHidden(false);
        CATransaction::commit();
        mask->setZPosition(3);
    }
    EXPECT_EQ(child->implicitAnimationCount(), 1u) << "a nested transaction keeps actions disabled";
    EXPECT_EQ(mask->implicitAnimationCount(), 1u);
    root->setFrame({0, 0, 10, 10});
    EXPECT_EQ(root->implicitAnimationCount(), 0u) << "a root layer stands in no tree";
}

TEST(CALayerTree, CornerRadiiAsTheirBoxedValue) {
    const EncodedValue boxed = encodeCornerRadii({1, 2, 3, 4});
    EXPECT_EQ(boxed.objCType, kCACornerRadiiEncoding);
    EXPECT_EQ(boxed.bytes.size(), 64u);
    EXPECT_EQ(decodeCornerRadii(boxed), (std::array<double, 4>{1, 2, 3, 4}));
    EncodedValue other = boxed;
    other.objCType = "{CGSize=dd}";
    EXPECT_EQ(decodeCornerRadii(other), std::nullopt);

    CALayer layer;
    EXPECT_EQ(layer.value("cornerRadii"), CAValue(encodeCornerRadii({0, 0, 0, 0})));
    layer.setValue("cornerRadii", boxed);
    EXPECT_EQ(layer.value("cornerRadii"), CAValue(boxed));
    EXPECT_EQ(layer.value("scale"), std::nullopt);
}

} // namespace
} // namespace zelmar::platform
