/*
 * Checks the policy that decides which palette reserves screen space, which of its displays is
 * used and how large the reserved rectangle is. candidate() builds a palette that qualifies by
 * default, so a test changes only the fields it is about. ranking() sends such candidates through
 * resolve() without any preference and keeps only the order of palettes. Further tests cover the
 * choice among the winner's displays, the same ranking for stored configurations, and the
 * rectangle itself.
 */
#include "dock/policy/space_reservation_policy.h"

#include "foundation/text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelmar {
namespace {

using Policy = ZelmarVekSpaceReservationPolicy;
using Candidate = Policy::Candidate;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Pads the number to twelve digits, so id(7) ends in 000000000007 and the order of the texts is
// the order of the numbers. The tie-break expectations depend on that.
Uuid id(int n) {
    return *Uuid::fromString("00000000-0000-0000-0000-" + std::string(12 - std::to_string(n).size(), '0') +
                             std::to_string(n));
}

// The background is a strip along the bottom whatever edge is passed, so tests of the frame have
// to set their own.
Candidate candidate(int palette, platform::DisplayID display, double iconSize = 64,
                    PaletteEdge edge = PaletteEdge::bottom, std::string name = "Palette") {
    Candidate c;
    // Calls with the same palette number and different displays share the palette part of the
    // identifier and differ in the other. That is how one palette stands on several displays.
    c.instanceID = {id(palette), id(1000 + static_cast<int>(display))};
    c.name = std::move(name);
    c.reserveSpaceInMacOS = true;
    c.iconSize = iconSize;
    c.edge = edge;
    c.displayID = display;
    c.displayFrame = Rect(0, 0, 1440, 900);
    c.backgroundFrame = Rect(200, 0, 1040, 120);
    return c;
}

std::vector<Uuid> ranking(const std::vector<Candidate>& candidates) {
    return Policy::resolve(candidates, {1, 2, 3, 5}, std::nullopt, std::nullopt, std::nullopt).rankedPaletteIDs;
}

// In every row but the identifier one, the expected winner has the higher identifier. A rule that
// was skipped would fall through to the identifier and give the reverse order.
TEST(SpaceReservationPolicy, RanksBySizeThenEdgeThenFinderNameThenIdentifier) {
    struct Case {
        const char* what;
        Candidate first;
        Candidate second;
    };
    // In the digits row a comparison by character would put "Palette 10" first, because "1" sorts
    // before "2".
    const Case cases[] = {
        {"larger icons win whatever the edge", candidate(2, 1, 64, PaletteEdge::left), candidate(1, 1, 48)},
        {"bottom before right", candidate(2, 1, 64, PaletteEdge::bottom), candidate(1, 1, 64, PaletteEdge::right)},
        {"right before left", candidate(2, 1, 64, PaletteEdge::right), candidate(1, 1, 64, PaletteEdge::left)},
        {"digits by value", candidate(2, 1, 64, PaletteEdge::bottom, "Palette 2"),
         candidate(1, 1, 64, PaletteEdge::bottom, "Palette 10")},
        {"same looks: identifier text", candidate(1, 1), candidate(2, 1)},
        {"a size that is not a number ranks last", candidate(2, 1, 16), candidate(1, 1, kNaN)},
    };
    // Fixes the locale for comparing names, so the order does not depend on the machine's
    // settings.
    ScopedLocale locale("en_US");
    for (const Case& c : cases) {
        // Each pair is ranked in both input orders, so a sort that merely leaves ties as they came
        // cannot pass.
        EXPECT_EQ(ranking({c.second, c.first}),
                  (std::vector{c.first.instanceID.paletteID, c.second.instanceID.paletteID}))
            << c.what;
        EXPECT_EQ(ranking({c.first, c.second}),
                  (std::vector{c.first.instanceID.paletteID, c.second.instanceID.paletteID}))
            << c.what;
    }
}

// With plain < and >, NaN would tie with both 64 and 32 although these differ from each other.
// Such an ordering breaks the contract of std::sort, whose behaviour is then undefined.
TEST(SpaceReservationPolicy, PriorityIsAStrictWeakOrderingWithNaN) {
    using Priority = Policy::Priority;
    const Priority nan{kNaN, PaletteEdge::bottom, "A", id(1)};
    const Priority otherNaN{kNaN, PaletteEdge::bottom, "A", id(2)};
    const Priority number{64, PaletteEdge::bottom, "A", id(3)};
    EXPECT_TRUE(Priority::compare(number, nan) < 0);
    EXPECT_TRUE(Priority::compare(nan, number) > 0);
    // Two sizes that are not numbers tie on size, so the identifier decides both ways round.
    EXPECT_TRUE(Priority::compare(nan, otherNaN) < 0);
    EXPECT_TRUE(Priority::compare(otherNaN, nan) > 0);
    // NaN is unequal even to itself, yet a priority has to be equivalent to itself.
    EXPECT_TRUE(Priority::compare(nan, nan) == 0);

    // No cycle: sorting any arrangement ends in the same order.
    std::vector<Candidate> candidates{candidate(1, 1, kNaN), candidate(2, 1, 64), candidate(3, 1, kNaN),
                                      candidate(4, 1, 32)};
    // The sizes 64 and 32 come first, then the two NaN palettes by identifier, 1 before 3.
    const std::vector<Uuid> expected{id(2), id(4), id(1), id(3)};
    // next_permutation reports the end when it wraps round to the sorted order. Only a sorted
    // start, with the same comparison, visits all 24 arrangements.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.instanceID.paletteID < b.instanceID.paletteID; });
    do {
        EXPECT_EQ(ranking(candidates), expected);
    } while (std::next_permutation(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.instanceID.paletteID < b.instanceID.paletteID;
    }));
}

// Each candidate that must drop out has size 128 against 16 for the one that stays, so a missed
// filter would put the wrong palette first.
TEST(SpaceReservationPolicy, OnlyEligibleCandidatesTakePart) {
    Candidate top = candidate(1, 1, 128, PaletteEdge::top);
    Candidate hidden = candidate(2, 1, 128);
    hidden.visibility = PaletteVisibility::autoHide;
    Candidate notAsking = candidate(3, 1, 128);
    notAsking.reserveSpaceInMacOS = false;
    // Display 9 is not in the list of displays given to resolve().
    Candidate detached = candidate(4, 9, 128);
    const Candidate asking = candidate(5, 1, 16);
    const auto resolution =
        Policy::resolve({top, hidden, notAsking, detached, asking}, {1}, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(resolution.rankedPaletteIDs, std::vector{id(5)});
    EXPECT_EQ(resolution.candidate, asking);

    // Without displays even a qualifying palette drops out, and the result has no candidate.
    const auto none = Policy::resolve({asking}, {}, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(none.rankedPaletteIDs.empty());
    EXPECT_FALSE(none.candidate);
}

// A palette ranks by its best instance: 56 beats 48, so palette 1 wins although it also shows 40.
// The preferences then choose only among palette 1's own displays.
TEST(SpaceReservationPolicy, ChoosesTheWinningPalettesDisplayByPreference) {
    // Palette 1 shows 40 on display 5 and 56 on display 3; palette 2 shows 48 on display 2.
    const Candidate on5 = candidate(1, 5, 40);
    const Candidate on3 = candidate(1, 3, 56);
    const Candidate other = candidate(2, 2, 48);
    const std::vector<Candidate> all{on5, other, on3};
    struct Case {
        const char* what;
        std::optional<platform::DisplayID> second;
        std::optional<platform::DisplayID> first;
        std::optional<PaletteInstanceID> instance;
        Candidate expected;
    };
    // In the fourth row the first preference, display 2, shows only the losing palette, so display
    // 5 decides. In the last row the instance belongs to palette 2 as well, which leaves display 3
    // as the lower of 3 and 5.
    const Case cases[] = {
        {"no preference: lowest display", std::nullopt, std::nullopt, std::nullopt, on3},
        {"first preference outranks icon size", std::nullopt, 5, std::nullopt, on5},
        {"first preference before second", 3, 5, std::nullopt, on5},
        {"unmatched first falls to the second", 5, 2, std::nullopt, on5},
        {"then to the instance", 9, 2, on5.instanceID, on5},
        {"then to the lowest display", 9, 2, other.instanceID, on3},
    };
    for (const Case& c : cases) {
        // The second preference is passed before the first. Both have the same type, so a swap
        // would still compile.
        const auto resolution = Policy::resolve(all, {2, 3, 5}, c.second, c.first, c.instance);
        // Palette 1 has two candidates but appears once in the ranking, and no preference changes
        // the order.
        EXPECT_EQ(resolution.rankedPaletteIDs, (std::vector{id(1), id(2)})) << c.what;
        EXPECT_EQ(resolution.candidate, c.expected) << c.what;
    }
}

TEST(SpaceReservationPolicy, RanksStoredConfigurationsResolvedForTheirBestDisplay) {
    const Uuid displayA = id(901);
    const Uuid displayB = id(902);
    PaletteConfiguration big = PaletteConfiguration::makeNew("Big", displayA);
    big.reserveSpaceInMacOS = true;
    big.appearance.iconSize = 80;
    // Shown on both displays, this palette qualifies twice, yet the ranking returns it once with
    // one display filled in.
    big.displayMode = PaletteDisplayMode::everyDisplay;
    PaletteConfiguration small = PaletteConfiguration::makeNew("Small", displayB);
    small.reserveSpaceInMacOS = true;
    small.appearance.iconSize = 32;
    PaletteConfiguration top = PaletteConfiguration::makeNew("Top", displayA);
    top.reserveSpaceInMacOS = true;
    top.edge = PaletteEdge::top;
    PaletteConfiguration elsewhere = PaletteConfiguration::makeNew("Elsewhere", id(903));
    elsewhere.reserveSpaceInMacOS = true;

    // The top palette drops out for its edge and the last one because display 903 is not in the
    // list. The smaller palette is passed first, so the order returned comes from the sizes, 80
    // before 32.
    const auto ranked = Policy::rankedReservingConfigurations({small, top, big, elsewhere}, {displayA, displayB});
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked[0].id, big.id);
    // Equal looks on both displays: the smaller display record text wins.
    EXPECT_EQ(ranked[0].singleDisplayRecordID, displayA);
    EXPECT_EQ(ranked[1].id, small.id);
    EXPECT_EQ(ranked[1].singleDisplayRecordID, displayB);
}

// The frame spans the whole display along its edge and is as deep as the background reaches from
// there. The y axis points up, so the bottom edge is at 0.
TEST(SpaceReservationPolicy, ReservationFrameReachesFromTheEdgeToTheBackground) {
    struct Case {
        const char* what;
        PaletteEdge edge;
        Rect background;
        double inset;
        std::optional<Rect> expected;
    };
    // The right background runs from 1350 to 1550 and is cut at 1440, which leaves a width of 90.
    // At the top, an inset of 25 lowers the edge from 900 to 875, and 875 - 800 gives the height
    // 75. An inset that is negative or takes up the full height gives no frame.
    const Case cases[] = {
        {"bottom", PaletteEdge::bottom, Rect(200, 0, 1040, 120), 0, Rect(0, 0, 1440, 120)},
        {"left", PaletteEdge::left, Rect(0, 100, 90, 600), 0, Rect(0, 0, 90, 900)},
        {"right", PaletteEdge::right, Rect(1350, 100, 200, 600), 0, Rect(1350, 0, 90, 900)},
        {"top below the inset", PaletteEdge::top, Rect(200, 800, 1040, 100), 25, Rect(0, 800, 1440, 75)},
        {"outside the display", PaletteEdge::bottom, Rect(2000, 0, 100, 100), 0, std::nullopt},
        {"top inset equal to the height", PaletteEdge::top, Rect(200, 800, 1040, 100), 900, std::nullopt},
        {"negative top inset", PaletteEdge::top, Rect(200, 800, 1040, 100), -1, std::nullopt},
        {"empty background", PaletteEdge::bottom, Rect(200, 0, 0, 120), 0, std::nullopt},
        {"background not finite", PaletteEdge::bottom, Rect(200, 0, kNaN, 120), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        Candidate palette = candidate(1, 1, 64, c.edge);
        palette.backgroundFrame = c.background;
        EXPECT_EQ(Policy::reservationFrame(palette, c.inset), c.expected) << c.what;
    }
}

} // namespace
} // namespace zelmar
