// The edges of the coordinator's layout refresh: while the displays are unsettled, without any
// display, when a palette changes display, and how palettes that ignore conflicts record their
// edge.

#include "support/palette/coordination/palette_window_coordinator_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar::test_support {
namespace {

class LayoutRefreshTest : public PaletteWindowCoordinatorTest {
protected:
    void SetUp() override {
        PaletteWindowCoordinatorTest::SetUp();
        left = recordOf(1);
        right = recordOf(2);
    }

    // Searches for the name with its quotes, as a part of the line. The capture has to be alive at
    // debug level while the refresh runs.
    static bool hasRefreshSignpost(const LogCapture& log) {
        const std::vector<std::string> lines = log.messages("windows");
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("\"Palette layout refresh\"") != std::string::npos;
        });
    }

    // Throws when the instance has no history, which fails the test at once.
    const LayoutHistory& history(int number, const Uuid& display) const {
        return coordinator->layoutHistory().at({uuidNumber(number), display});
    }

    // Records of the first and second display, set in SetUp.
    Uuid left;
    Uuid right;
};

TEST_F(LayoutRefreshTest, WhileTheDisplaysAreUnsettledARefreshLeavesNoTraceAndPublishesNothing) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom)});
    startCoordinator();
    coordinator->beginWaitingForDisplayConfiguration();
    // Work left over from the start runs before the counts are taken, so a later difference comes
    // from the refresh alone.
    executor.runUntilIdle();
    const std::size_t published = publishedFrames.size();
    const int notices = minimizationNotices;
    // A copy, which the refresh cannot change along with the coordinator's own histories.
    const LayoutHistories before = coordinator->layoutHistory();
    // Opened after the start, whose own layout would otherwise leave its signpost here.
    LogCapture log{LogLevel::debug};
    coordinator->refreshLayout(true);
    EXPECT_FALSE(hasRefreshSignpost(log));
    EXPECT_EQ(publishedFrames.size(), published);
    EXPECT_EQ(minimizationNotices, notices);
    EXPECT_EQ(coordinator->layoutHistory(), before);

    coordinator->displayConfigurationDidSettle();
    // The same capture and search now find the signpost, so its absence above was not a mistaken
    // name or level.
    EXPECT_TRUE(hasRefreshSignpost(log));
}

TEST_F(LayoutRefreshTest, WithoutAnyDisplayEveryWindowAndItsStateGoButGeometryIsStillPublished) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom), spacerPalette(2, right, PaletteEdge::left)});
    startCoordinator();
    ASSERT_EQ(coordinator->controllers().size(), 2U);
    // Gives the coordinator slider state to lose; an empty set would pass the later check by
    // itself.
    coordinator->setIconSizeSliderActive({uuidNumber(1), left}, true);
    ASSERT_FALSE(coordinator->activeIconSizeSliderInstanceIDs().empty());
    const int notices = minimizationNotices;

    attach({});
    executor.runUntilIdle();
    EXPECT_TRUE(coordinator->controllers().empty());
    EXPECT_TRUE(coordinator->layoutHistory().empty());
    EXPECT_TRUE(coordinator->activeIconSizeSliderInstanceIDs().empty());
    EXPECT_GT(minimizationNotices, notices);
    ASSERT_FALSE(publishedFrames.empty());
    // An empty last entry differs from no publication: the frames sent earlier are replaced by
    // none.
    EXPECT_TRUE(publishedFrames.back().empty()) << "the companion hears that no palette is shown";
}

TEST_F(LayoutRefreshTest, APaletteMovedToAnotherDisplayLeavesTheFirstInTheRefreshThatLaysItOutOnTheOther) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom)});
    startCoordinator();
    // Taken after the start, so only the move counts. A pass for leaving and another for arriving
    // would add 2.
    const std::uint64_t passes = coordinator->layoutPassCount();
    store->setPalettes({spacerPalette(1, right, PaletteEdge::bottom)});
    executor.runUntilIdle();
    EXPECT_EQ(coordinator->layoutPassCount(), passes + 1);
    EXPECT_EQ(window(uuidNumber(1), left), nullptr);
    // Histories are keyed by palette and display together, so the entry for the first display does
    // not give way by itself when the second is added.
    EXPECT_FALSE(coordinator->layoutHistory().contains({uuidNumber(1), left}));
    ASSERT_NE(window(uuidNumber(1), right), nullptr);
    EXPECT_EQ(frameOf(uuidNumber(1), right), expectedFrame(uuidNumber(1), right));
}

TEST_F(LayoutRefreshTest, ASidePaletteThatIgnoresConflictsKeepsOnlyItsMarginsWhereABottomPaletteClaimsTheCorner) {
    // On each display a bottom palette at its left corner and a left palette; only the second
    // display's left palette ignores palette conflicts.
    PaletteConfiguration ignoring = spacerPalette(4, right, PaletteEdge::left);
    // The one setting in which the two side palettes differ; the pair on the first display shows
    // the clearance that applies without it.
    ignoring.ignorePaletteConflict = true;
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom, 4, PaletteAnchor::cornerMin),
                        spacerPalette(2, left, PaletteEdge::left),
                        spacerPalette(3, right, PaletteEdge::bottom, 4, PaletteAnchor::cornerMin), ignoring});
    startCoordinator();

    const LayoutHistory& taking = history(2, left);
    const double margin = taking.fullMetrics.margin;
    // Even without the setting the side palette lists itself alone; the bottom palette shows up in
    // the clearance instead.
    EXPECT_EQ(taking.conflictParticipantIDs, std::set<Uuid>{uuidNumber(2)});
    EXPECT_GT(taking.cornerClearances.minimum, margin) << "the bottom palette's corner is kept clear";
    // The top end lies under the menu bar: the window's end inset stays below it, past the one
    // point the side edge reaches above the visible frame.
    EXPECT_EQ(taking.cornerClearances.maximum, 1 + std::max(margin, taking.fullMetrics.editMoveTabMetrics().endInset));

    const LayoutHistory& ignores = history(4, right);
    EXPECT_EQ(ignores.conflictParticipantIDs, std::set<Uuid>{uuidNumber(4)});
    // Both ends fall back to the bare margin, so neither the claimed corner nor the end inset used
    // above has a part in it.
    EXPECT_EQ(ignores.cornerClearances, (CornerClearances{ignores.fullMetrics.margin, ignores.fullMetrics.margin}));
    // The bottom palette of this display does not list the ignoring one either.
    EXPECT_EQ(history(3, right).conflictParticipantIDs, std::set<Uuid>{uuidNumber(3)});
}

} // namespace
} // namespace zelmar::test_support
