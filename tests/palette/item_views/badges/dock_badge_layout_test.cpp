/*
 * Checks the geometry of a notification badge, worked out from its label, the icon size and the
 * display scale. A table of labels fixes the drawing style and the height in points, and gives the
 * paddings and offsets as shares of the nominal height so that one rule can be checked at several
 * sizes. Separate tests cover the width limits, the rounding of the content's position to device
 * pixels, and which labels count as a number above one.
 */
#include "palette/item_views/badges/dock_badge_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace zelmar {
namespace {

using Content = DockBadgeLayout::Content;
using Renderer = DockBadgeLayout::Renderer;

// A notification badge's height, padding and offsets, in shares of its nominal height, and how
// its label is drawn (a dot, a centred digit, or text with or without a small renderer).
struct LayoutCase {
    // Also the suffix of the generated test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    std::string label;
    double iconSize;
    double scale;
    Content content;
    Renderer renderer;
    // In points and already rounded to device pixels, unlike the shares below.
    double height;
    double paddingShare;  // of H
    double offsetXShare;  // of H
    double rendererShare; // of H
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class DockBadgeLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DockBadgeLayoutTest, FollowsTheLabelRules) {
    const LayoutCase& c = GetParam();
    const DockBadgeLayout layout = DockBadgeLayout::make(c.label, c.iconSize, c.scale);
    // H is read from the layout under test, so the share checks prove ratios only; the height
    // column ties them to real sizes.
    const double H = layout.nominalHeight;
    EXPECT_EQ(layout.content, c.content);
    EXPECT_EQ(layout.renderer, c.renderer);
    EXPECT_DOUBLE_EQ(layout.height, c.height);
    EXPECT_DOUBLE_EQ(layout.horizontalPadding, c.paddingShare * H);
    EXPECT_DOUBLE_EQ(layout.contentOffset.width, c.offsetXShare * H);
    // Everything but the dot is shifted by a small negative amount: at a 64-point icon H is 24.32,
    // which gives -0.304 points.
    EXPECT_DOUBLE_EQ(layout.contentOffset.height, c.content == Content::dot ? 0 : -0.0125 * H);
    EXPECT_DOUBLE_EQ(layout.rendererOffset, c.rendererShare * H);
    EXPECT_DOUBLE_EQ(layout.textSize, 0.49 * H);
}

// Neighbouring rows mark the limits. A "7" uses the small renderer at icon size 32 and none at 33.
// The nominal height 0.38 × 33 = 12.54 becomes 13 at scale 1 and 12.5 at scale 2, while a 10-point
// icon gets the minimum of 8. An empty label is laid out as text, not as a dot.
INSTANTIATE_TEST_SUITE_P(
    Labels, DockBadgeLayoutTest,
    ::testing::Values(LayoutCase{"minimumHeight", "3", 10, 1, Content::text, Renderer::small, 8, 0.24, 0.02, 0.02},
                      LayoutCase{"largeIcon", "3", 100, 1, Content::text, Renderer::none, 38, 0.24, 0.02, 0},
                      LayoutCase{"pixelRounding", "3", 33, 2, Content::text, Renderer::none, 12.5, 0.24, 0.02, 0},
                      LayoutCase{"bullet", "\u2022", 64, 1, Content::dot, Renderer::none, 24, 0, 0, 0},
                      LayoutCase{"eight", "8", 64, 1, Content::centredDigit, Renderer::centredDigit, 24, 0, 0, 0},
                      LayoutCase{"zero", "0", 64, 1, Content::centredDigit, Renderer::centredDigit, 24, 0, 0, 0},
                      LayoutCase{"eightyEight", "88", 64, 1, Content::text, Renderer::none, 24, 0.24, 0.02, 0},
                      LayoutCase{"sevenSmall", "7", 32, 1, Content::text, Renderer::small, 12, 0.24, 0.02, 0.04},
                      LayoutCase{"sevenLarge", "7", 33, 1, Content::text, Renderer::none, 13, 0.24, 0.04, 0},
                      LayoutCase{"oneSmall", "1", 32, 1, Content::text, Renderer::none, 12, 0.24, 0, 0},
                      LayoutCase{"tenSmall", "10", 32, 1, Content::text, Renderer::small, 12, 0.24, 0, 0.02},
                      LayoutCase{"ninetyNinePlusSmall", "99+", 32, 1, Content::text, Renderer::small, 12, 0.24, 0.02,
                                 0.02},
                      LayoutCase{"wordSmall", "New", 32, 1, Content::text, Renderer::none, 12, 0.24, 0.02, 0},
                      LayoutCase{"empty", "", 64, 1, Content::text, Renderer::none, 24, 0.24, 0.02, 0}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(DockBadgeLayout, AShortLabelIsACircleALongOneACapsuleNoWiderThanTheIcon) {
    const DockBadgeLayout layout = DockBadgeLayout::make("3", 64, 2);
    // With no content the padding alone is narrower than the badge is tall, so the height acts as
    // the minimum width.
    EXPECT_DOUBLE_EQ(layout.width(0), layout.height);
    // Padding 0.24 × 24.32 on each side around 20 points, rounded up to half points.
    EXPECT_DOUBLE_EQ(layout.width(20), std::ceil((2 * 0.24 * layout.nominalHeight + 20) * 2) / 2);
    // The icon size is the upper limit, however long the text.
    EXPECT_DOUBLE_EQ(layout.width(10'000), 64);
    // The reverse of the width: what remains for the label once both paddings are taken off, here
    // 64 - 11.6736 = 52.3264.
    EXPECT_DOUBLE_EQ(layout.contentProposalWidth(64), 64 - 2 * layout.horizontalPadding);
}

TEST(DockBadgeLayout, ContentIsPlacedOnDevicePixels) {
    const DockBadgeLayout layout = DockBadgeLayout::make("3", 64, 2);
    // Horizontally (30 - 7.3) / 2 + 0.4864 = 11.8364 rounds to 12, so x is 22. Vertically 6.5 -
    // 0.304 = 6.196 rounds to 6, so y is 26.
    const Point origin = layout.contentOrigin(Rect(10, 20, 30, 24), {7.3, 11});
    EXPECT_DOUBLE_EQ(origin.x, 10 + std::round(((30 - 7.3) * 0.5 + 0.02 * layout.nominalHeight) * 2) / 2);
    EXPECT_DOUBLE_EQ(origin.y, 20 + std::round(((24 - 11) * 0.5 - 0.0125 * layout.nominalHeight) * 2) / 2);
}

// A label counts when it is all digits with at most one plus sign at the end and its number is
// above one. Spaces, a decimal point, a lone plus or a second plus rule it out.
TEST(DockBadgeLayout, CountsAboveOne) {
    const std::pair<const char*, bool> cases[] = {
        {"7", true},    {"12", true},  {"3", true},   {"99+", true}, {"1", false}, {"0.5", false},
        {"New", false}, {" 3", false}, {"3 ", false}, {"", false},   {"+", false}, {"2++", false},
    };
    for (const auto& [label, expected] : cases) {
        EXPECT_EQ(isBadgeCountAboveOne(label), expected) << label;
    }
}

} // namespace
} // namespace zelmar
