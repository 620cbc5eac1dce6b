/*
 * Checks that two DockAccessibilityDemand values are equal when both flags agree and unequal when
 * the second flag differs.
 */
#include "model/palettes/dock_accessibility_demand.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(DockAccessibilityDemand, EqualFlagsAreEqual) {
    EXPECT_EQ((DockAccessibilityDemand{true, false}), (DockAccessibilityDemand{true, false}));
    EXPECT_NE((DockAccessibilityDemand{true, false}), (DockAccessibilityDemand{true, true}));
}

} // namespace
} // namespace zelmar
