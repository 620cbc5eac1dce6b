/*
 * Checks when a palette may treat the pointer as hovering over it, judged from the window found at
 * the point and the front-to-back window order. The fixture's callbacks read its fields at call
 * time and count the questions, so a test can change the answers after building the object under
 * test. A per-event sample lets a verdict be reused, and a global sample can take over both window
 * questions from the environment.
 */
#include "palette/window/auto_hide/palette_hover_eligibility.h"

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"

namespace zelmar {
namespace {

constexpr std::int64_t kPanel = 10;
constexpr std::int64_t kGhost = 11;
constexpr std::int64_t kOther = 20;

class PaletteHoverEligibilityTest : public ::testing::Test {
protected:
    PaletteHoverEligibility make() {
        PaletteHoverEligibility::Environment environment;
        environment.pointerWindowNumber = [this](Point) {
            ++frontQueries;
            return front;
        };
        environment.windowNumbers = [this] {
            ++orderQueries;
            return order;
        };
        environment.dockMaskRoutedWindowNumber = [this](std::int64_t window, Point) {
            routedFrom = window;
            return routed;
        };
        return PaletteHoverEligibility(paletteID, environment);
    }

    LogCapture logs{LogLevel::info};
    Uuid paletteID = Uuid::random();
    std::int64_t front = 0;
    std::optional<std::vector<std::int64_t>> order = std::vector<std::int64_t>{kPanel, kOther};
    std::optional<std::int64_t> routed;
    // Stays empty until the routing is asked, which lets a test tell "not asked" from "asked about
    // this window".
    std::optional<std::int64_t> routedFrom;
    int frontQueries = 0;
    int orderQueries = 0;
};

TEST_F(PaletteHoverEligibilityTest, TheWindowAtThePointAndTheWindowOrderDecide) {
    struct Case {
        std::int64_t front;
        std::optional<std::vector<std::int64_t>> order;
        bool eligible;
    };
    // No window (0), the panel or the ghost at the point is enough, even with an empty order. For
    // any other window, both it and the panel must be listed with the panel first: {10, 20}
    // passes, while {20, 10} or either one alone fails.
    const Case cases[] = {
        {0, std::vector<std::int64_t>{}, true},
        {kPanel, std::vector<std::int64_t>{}, true},
        {kGhost, std::vector<std::int64_t>{}, true},
        {kOther, std::vector<std::int64_t>{kOther, kPanel}, false},
        {kOther, std::vector<std::int64_t>{kPanel, kOther}, true},
        {kOther, std::vector<std::int64_t>{kOther}, false},
        {kOther, std::vector<std::int64_t>{kPanel}, false},
        {kOther, std::nullopt, false},
    };
    const auto eligibility = make();
    for (const Case& entry : cases) {
        front = entry.front;
        order = entry.order;
        EXPECT_EQ(eligibility.isPointerHoverEligible({5, 5}, kPanel, kGhost, {}, nullptr), entry.eligible)
            << entry.front;
    }
    // The comparison is with the whole list, so only the nullopt row may log. An empty or
    // incomplete order is an ordinary answer and stays silent.
    EXPECT_EQ(logs.messages("windows"),
              std::vector<std::string>{"Unable to inspect window order for palette hover " + paletteID.uuidString()});
}

TEST_F(PaletteHoverEligibilityTest, OneEventIsJudgedOnceHoweverManyAsk) {
    front = kOther;
    const auto eligibility = make();
    PointerHoverSample sample{{5, 5}, platform::EventType::mouseMoved, nullptr, std::nullopt};
    EXPECT_TRUE(eligibility.isPointerHoverEligible({5, 5}, kPanel, kGhost, {}, &sample));
    EXPECT_TRUE(eligibility.isPointerHoverEligible({5, 5}, kPanel, kGhost, {}, &sample));
    EXPECT_EQ(frontQueries, 1);
    EXPECT_EQ(orderQueries, 1);
    // The kept verdict belongs to (5, 5). Another point has to be looked up afresh, even with the
    // same sample.
    EXPECT_TRUE(eligibility.isPointerHoverEligible({6, 5}, kPanel, kGhost, {}, &sample));
    EXPECT_EQ(frontQueries, 2);
}

TEST_F(PaletteHoverEligibilityTest, TheDockMaskMayRouteThePointToAnotherWindow) {
    front = kPanel;
    routed = kOther;
    // Window 20 goes ahead of the panel so that the routing matters: with the panel itself at the
    // point, the order would not count.
    order = std::vector<std::int64_t>{kOther, kPanel};
    const auto eligibility = make();
    EXPECT_TRUE(eligibility.isPointerHoverEligible({5, 5}, kPanel, kGhost, {Rect(100, 0, 10, 10)}, nullptr));
    EXPECT_FALSE(routedFrom) << "outside the mask the routing is not asked";
    EXPECT_FALSE(eligibility.isPointerHoverEligible({5, 5}, kPanel, kGhost, {Rect(0, 0, 10, 10)}, nullptr));
    EXPECT_EQ(routedFrom, kPanel) << "the routing is asked about the window found at the point";
}

TEST_F(PaletteHoverEligibilityTest, AGlobalSampleAnswersTheWindowQuestionsLazily) {
    const auto eligibility = make();
    int sampleFront = 0;
    GlobalPointerSample global(
        platform::InputEvent{}, {5, 5}, 0,
        [&](Point) {
            ++sampleFront;
            return kOther;
        },
        [] {
            return std::optional<std::vector<std::int64_t>>(std::vector<std::int64_t>{kOther, kPanel});
        });
    PointerHoverSample sample{{5, 5}, platform::EventType::mouseMoved, &global, std::nullopt};
    // The fixture's own front window is 0, which would be eligible. The refusal therefore comes
    // from the global sample, where window 20 lies ahead of the panel.
    EXPECT_FALSE(eligibility.isPointerHoverEligible({5, 5}, kPanel, kGhost, {}, &sample));
    EXPECT_EQ(frontQueries, 0);
    EXPECT_EQ(orderQueries, 0);
    EXPECT_EQ(global.frontWindowQueryCount(), 1);
    EXPECT_EQ(global.windowOrderQueryCount(), 1);
}

} // namespace
} // namespace zelmar
