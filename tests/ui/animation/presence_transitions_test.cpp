/*
 * Checks a list whose identifiers grow from 0 to 1 on arrival and shrink to 0 before they are
 * dropped. Each `update` hands over the whole new list inside a transaction; under an animation,
 * removed identifiers keep their place, marked as leaving, until they have shrunk away.
 */
#include "ui/animation/presence_transitions.h"

#include "support/qt/animation_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace zelmar::ui {
namespace {

using namespace std::chrono_literals;

using Shown = std::vector<std::tuple<std::string, double, bool>>;

class PresenceTransitionsTest : public ::testing::Test {
protected:
    Shown shown() const {
        Shown result;
        cells.forEach(
            [&](const std::string& id, double presence, bool leaving) { result.emplace_back(id, presence, leaving); });
        return result;
    }
    // `std::nullopt` makes the change immediate, which tests use to begin with a list at full
    // presence.
    void update(std::vector<std::string> ids, std::optional<Animation> animation = Animation::linear(0.5)) {
        withAnimation(animation, [&] { cells.update(ids); });
    }

    test_support::AnimationClock time;
    PresenceTransitions<std::string> cells{time.animator};
};

TEST_F(PresenceTransitionsTest, InsertionsGrowFromZeroAndRemovalsShrinkInTheirOldPlace) {
    update({"A", "B", "C"}, std::nullopt);
    EXPECT_EQ(shown(), (Shown{{"A", 1, false}, {"B", 1, false}, {"C", 1, false}}));

    update({"A", "C", "D"});
    // No frame has run yet: `B` is marked as leaving but still at 1 between its old neighbours,
    // and `D` starts at 0.
    EXPECT_EQ(shown(), (Shown{{"A", 1, false}, {"B", 1, true}, {"C", 1, false}, {"D", 0, false}}));
    time.advanceFrames(15);
    const double progress = time.secondsOf(15) / 0.5;
    const Shown halfway = shown();
    ASSERT_EQ(halfway.size(), 4u);
    EXPECT_NEAR(std::get<1>(halfway[1]), 1 - progress, 1e-9);
    EXPECT_NEAR(std::get<1>(halfway[3]), progress, 1e-9);
    time.advance(1s);
    EXPECT_EQ(shown(), (Shown{{"A", 1, false}, {"C", 1, false}, {"D", 1, false}}));
}

TEST_F(PresenceTransitionsTest, ALeavingIdentifierGivenAgainTurnsBackFromWhereItIs) {
    update({"A", "B"}, std::nullopt);
    update({"A"});
    time.advanceFrames(6);
    update({"A", "B"});
    const Shown turning = shown();
    // Two entries, not three: the returning `B` takes up its leaving entry again.
    ASSERT_EQ(turning.size(), 2u);
    EXPECT_FALSE(std::get<2>(turning[1]));
    // Six frames are about 0.1 s of 0.5 s, so `B` has shrunk to about 0.8 and grows on from there
    // without a jump.
    EXPECT_NEAR(std::get<1>(turning[1]), 1 - time.secondsOf(6) / 0.5, 1e-9);
    time.advance(1s);
    EXPECT_EQ(shown(), (Shown{{"A", 1, false}, {"B", 1, false}}));
}

TEST_F(PresenceTransitionsTest, WithoutAnimationChangesAreImmediate) {
    int changes = 0;
    const Connection connection = cells.changed().connect([&] { ++changes; });
    update({"A", "B"}, std::nullopt);
    update({"B"}, std::nullopt);
    EXPECT_EQ(shown(), (Shown{{"B", 1, false}}));
    EXPECT_GT(changes, 0);
    EXPECT_FALSE(time.animator.isTicking());
}

TEST_F(PresenceTransitionsTest, ALeavingFirstIdentifierStaysFirst) {
    update({"A", "B"}, std::nullopt);
    update({"B", "C"});
    // `A` has no earlier neighbour to stay behind, and still must not slip after `B`.
    EXPECT_EQ(shown(), (Shown{{"A", 1, true}, {"B", 1, false}, {"C", 0, false}}));
    time.advance(1s);
    EXPECT_EQ(cells.size(), 2u);
}

} // namespace
} // namespace zelmar::ui
