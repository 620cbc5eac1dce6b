/*
 * Drives ItemTransitions through its life. begin() compares the earlier cells with the new ones
 * and holds a pending presentation, start() moves its scales to their final values, and complete()
 * drops it or begins a follow-up for cells published meanwhile. The generation ties these calls
 * together, so a start or completion that carries an older one has no effect. Suppressed
 * identifiers are held until the next begin() uses them up.
 */
#include "palette_model/item_transitions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

Cell cell(int number) {
    // Numbers stand for letters: 1 is A and 3 is 'A' + 3 - 1, so C. They must stay within 1 to 26,
    // and idOf() gives the identifier of the cell with the same number.
    return itemCell(pinnedItem(number, PaletteItemKind::folder, std::string(1, static_cast<char>('A' + number - 1))));
}

std::vector<Cell> cells(std::initializer_list<int> numbers) {
    std::vector<Cell> result;
    for (const int number : numbers) {
        result.push_back(cell(number));
    }
    return result;
}

CellID idOf(int number) {
    return CellID::paletteItem(uuidNumber(number));
}

class ItemTransitionsTest : public ::testing::Test {
protected:
    // Counts the callbacks ItemTransitions makes when its presentation is assigned, which lets a
    // test tell a real change from a call without effect.
    int assignments_ = 0;
    // 90 and 91 are 5A and 5B in hexadecimal, the palette and display identifiers in the signpost
    // text expected further down.
    ItemTransitions transitions_{uuidNumber(90), uuidNumber(91), [this] { ++assignments_; }};
};

TEST_F(ItemTransitionsTest, DepartingCellsStayWhereTheyWereUntilTheStartShrinksThem) {
    // A B C D -> A D with B and C leaving.
    transitions_.begin(cells({1, 2, 3, 4}), cells({1, 4}), true, std::nullopt);
    const auto& pending = transitions_.presentation();
    ASSERT_TRUE(pending);
    EXPECT_EQ(names(pending->items), (Names{"A", "B", "C", "D"}));
    // Departing cells keep their room until the start: four count now, and two once B and C have
    // gone to scale 0.
    EXPECT_EQ(pending->layoutItemCount, 4);
    EXPECT_EQ(pending->itemScales.at(idOf(2)), 1);

    transitions_.start(pending->generation, {});
    const auto& started = transitions_.presentation();
    EXPECT_TRUE(started->hasStarted);
    EXPECT_EQ(started->itemScales.at(idOf(2)), 0);
    EXPECT_EQ(started->itemScales.at(idOf(3)), 0);
    EXPECT_EQ(started->layoutItemCount, 2);
    EXPECT_EQ(transitions_.itemTransitionAnimationStep(), 1U);
}

TEST_F(ItemTransitionsTest, ArrivingCellsGrowFromNothing) {
    // A B -> A C B with C arriving.
    transitions_.begin(cells({1, 2}), cells({1, 3, 2}), true, std::nullopt);
    const auto& pending = transitions_.presentation();
    ASSERT_TRUE(pending);
    EXPECT_EQ(names(pending->items), (Names{"A", "C", "B"}));
    EXPECT_EQ(pending->itemScales.at(idOf(3)), 0);
    // C is already among the items but at scale 0 it takes no room yet. The count goes from 2 to 3
    // with the start.
    EXPECT_EQ(pending->layoutItemCount, 2);
    EXPECT_EQ(transitions_.arrivingItemIDs(), (PresentationItemIDs{idOf(3)}));

    int started = 0;
    transitions_.start(pending->generation, [&] { ++started; });
    // The generation is still the current one, but it has started already, so this callback must
    // not run.
    transitions_.start(transitions_.generation(), [&] { ++started; });
    EXPECT_EQ(started, 1);
    EXPECT_EQ(transitions_.presentation()->itemScales.at(idOf(3)), 1);
    EXPECT_EQ(transitions_.presentation()->layoutItemCount, 3);
}

TEST_F(ItemTransitionsTest, StaleStartsAndCompletionsAreIgnored) {
    transitions_.begin(cells({1}), cells({1, 2}), true, std::nullopt);
    const std::uint64_t first = transitions_.generation();
    transitions_.begin(cells({1, 2}), cells({1, 2, 3}), true, std::nullopt);
    // The second begin() raised the generation, so both calls come too late. An accepted start
    // would set hasStarted, and an accepted completion would drop the presentation, as these cells
    // are already its target.
    transitions_.start(first, {});
    transitions_.complete(first, cells({1, 2, 3}), true);
    ASSERT_TRUE(transitions_.presentation());
    EXPECT_FALSE(transitions_.presentation()->hasStarted);
    EXPECT_EQ(transitions_.presentation()->generation, first + 1);
}

TEST_F(ItemTransitionsTest, CompletingBeginsAFollowUpForTheCellsPublishedMeanwhile) {
    LogCapture capture;
    transitions_.begin(cells({1}), cells({1, 2}), true, std::nullopt);
    const std::uint64_t generation = transitions_.generation();
    // Completing a transition that never started ends it all the same.
    transitions_.complete(generation, cells({1, 2, 3}), true);
    ASSERT_TRUE(transitions_.presentation());
    EXPECT_EQ(transitions_.presentation()->generation, generation + 1);
    // The completed transition led to A B while the cells are now A B C, so the follow-up has only
    // C to bring in.
    EXPECT_EQ(transitions_.arrivingItemIDs(), (PresentationItemIDs{idOf(3)}));
    EXPECT_THAT(capture.lines(),
                ElementsAre(MatchesRegex(".*signpost event \"Palette transition completed\" id [0-9]+: Palette "
                                         "00000000-0000-0000-0000-00000000005A, display "
                                         "00000000-0000-0000-0000-00000000005B, generation 1")));

    transitions_.complete(generation + 1, cells({1, 2, 3}), true);
    EXPECT_FALSE(transitions_.presentation());
    EXPECT_TRUE(transitions_.arrivingItemIDs().empty());
}

TEST_F(ItemTransitionsTest, AReorderOnlyAdvancesThePresentationStep) {
    transitions_.begin(cells({1, 2}), cells({2, 1}), true, std::nullopt);
    EXPECT_EQ(transitions_.presentationAnimationStep(), 1U);
    EXPECT_EQ(transitions_.generation(), 0U);
    // An empty set lets no cell animate, and the call after it has equal cells, so neither
    // advances the step.
    transitions_.begin(cells({1, 2}), cells({2, 1}), true, PresentationItemIDs{});
    transitions_.begin(cells({1, 2}), cells({1, 2}), true, std::nullopt);
    EXPECT_EQ(transitions_.presentationAnimationStep(), 1U);
    EXPECT_EQ(assignments_, 0);
}

TEST_F(ItemTransitionsTest, ChangesThatDoNotAnimateStillDropTheHeldTransitionAndUseUpSuppressions) {
    transitions_.begin(cells({1}), cells({1, 2}), true, std::nullopt);
    transitions_.suppressItemTransitions({uuidNumber(3)});
    // Cell 3 is the only arrival and it is suppressed, so nothing takes the place of the
    // transition held for cell 2.
    transitions_.begin(cells({1, 2}), cells({1, 2, 3}), true, std::nullopt);
    EXPECT_FALSE(transitions_.presentation());
    EXPECT_EQ(transitions_.generation(), 2U);
    EXPECT_TRUE(transitions_.suppressedItemTransitionIDs().empty());

    transitions_.begin(cells({1, 2, 3}), cells({1}), false, std::nullopt);
    EXPECT_FALSE(transitions_.presentation());
    transitions_.begin(cells({1}), cells({1, 4}), true, PresentationItemIDs{idOf(9)});
    EXPECT_FALSE(transitions_.presentation());
    // Each of the four begin() calls raised the generation, animated or not, which makes starts
    // and completions of earlier ones stale.
    EXPECT_EQ(transitions_.generation(), 4U);
}

TEST_F(ItemTransitionsTest, RefreshedCellsShowTheirDecorationWithoutChangingWhatMoves) {
    transitions_.begin(cells({1}), cells({1, 2}), true, std::nullopt);
    const int before = assignments_;
    transitions_.refreshCells(cells({1, 2}));
    EXPECT_EQ(assignments_, before);
    Cell renamed = cell(2);
    renamed.hideAllFileNameExtensions = true;
    // The refresh leaves out cell 1 and brings an unknown cell 7. The changed cell 2 is still
    // found at index 1, so cells are matched by identifier and the held list is not replaced.
    transitions_.refreshCells({renamed, cell(7)});
    EXPECT_TRUE(transitions_.presentation()->items[1].hideAllFileNameExtensions);
    EXPECT_EQ(assignments_, before + 1);
}

TEST(MergeDepartingItems, PutsEachDepartingCellBackAtItsEarlierIndexOrTheEnd) {
    // B returns to index 1. D stood at index 3, past the end of A B, so it goes last. C is not
    // listed as departing and stays out.
    EXPECT_EQ(names(ItemTransitions::mergeDepartingItems(cells({1, 2, 3, 4}), cells({1}), {idOf(2), idOf(4)})),
              (Names{"A", "B", "D"}));
    EXPECT_EQ(names(ItemTransitions::mergeDepartingItems(cells({1, 2, 3}), cells({2}), {idOf(1), idOf(3)})),
              (Names{"A", "B", "C"}));
}

} // namespace
} // namespace zelmar
