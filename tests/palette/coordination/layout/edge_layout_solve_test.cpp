/*
 * Checks how solveEdgeLayouts turns the palettes of one edge into solver inputs, depending on how
 * well their recorded histories still fit. The fixture builds two palettes with matching
 * histories; a test then changes one condition, solves, and reads from the inputs whether offsets
 * are pinned and scales held back. A pinned offset means the old place was kept, while no offset
 * and a scale cap of 1 mean a fresh solve. The histories are snapshots, so what a test edits after
 * recording them counts as a change.
 */
#include "palette/coordination/layout/edge_layout_solve.h"

#include "palette/coordination/placement/resolved_placement.h"

#include "support/palette/palette_metrics_fixtures.h"
#include "support/uuids.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zelmar {
namespace {

using test_support::metricsOfLength;
using test_support::uuidNumber;

const Uuid kDisplay = uuidNumber(0xD1);
const Uuid kA = uuidNumber(0xA);
const Uuid kB = uuidNumber(0xB);
const Uuid kC = uuidNumber(0xC);

// Two palettes on the bottom edge that the previous refresh shrank to 0.9 and placed at 8 and 600.
class EdgeLayoutSolveTest : public ::testing::Test {
public:
    // Each add comes before its remember, which looks up the metrics and placement by ID and
    // throws if they are missing.
    void SetUp() override {
        add(kA, metricsOfLength(300), {PaletteAnchor::cornerMin, 0, std::nullopt});
        add(kB, metricsOfLength(400), {PaletteAnchor::free, 600, std::nullopt});
        remember(kA, 8);
        remember(kB, 600);
    }

    // Metrics and placement are replaced for a known ID, but the member is appended each time, so
    // a second add with the same ID would put the palette on the edge twice.
    void add(const Uuid& id, PaletteMetrics metrics, PalettePlacement placement, bool ignores = false) {
        EdgeLayoutMember member;
        member.id = id;
        member.displayRecordID = kDisplay;
        member.edge = PaletteEdge::bottom;
        member.ignorePaletteConflict = ignores;
        members.push_back(member);
        metricsByID.insert_or_assign(id, std::move(metrics));
        placementsByID.insert_or_assign(id, placement);
    }

    // A history that matches the current conditions, as the refresh records it.
    void remember(const Uuid& id, double offset, std::set<Uuid> participants = {kA, kB}) {
        // Copies the current screen, metrics and placement into the entry, so call it again after
        // a change that the history should already know about. For B, a length of 400 at scale 0.9
        // is recorded as a rendered length of 360.
        LayoutHistory entry;
        entry.resolutionKey = resolutionKey(screen);
        entry.edge = PaletteEdge::bottom;
        entry.conflictParticipantIDs = std::move(participants);
        // With no exclusions set, the clearance at both ends is the palette's own margin. An
        // exclusion of 30 added later no longer matches this and makes the history stale.
        entry.cornerClearances = {metricsByID.at(id).margin, metricsByID.at(id).margin};
        entry.spanLength = edgeLength(screen, PaletteEdge::bottom);
        entry.fullMetrics = metricsByID.at(id);
        entry.layoutMetrics = metricsByID.at(id);
        entry.sourcePlacement = placementsByID.at(id);
        entry.runtimeScale = 0.9;
        PaletteMetrics scaled = entry.layoutMetrics;
        scaled.setRuntimeScale(0.9);
        entry.renderedLength = scaled.contentLength();
        entry.unexpandedLength = entry.renderedLength;
        entry.resolvedOffset = offset;
        // Keyed by palette and display together, so lookups in the tests need both IDs.
        history.insert_or_assign(PaletteInstanceID{id, kDisplay}, entry);
    }

    EdgeLayoutResult solve() {
        // Worked out anew on each call, so a change to the screen after remember gives a key that
        // differs from the recorded one.
        const ResolutionKey key = resolutionKey(screen);
        return solveEdgeLayouts(members,
                                {metricsByID, placementsByID, key, screen, exclusions, history, activeSliders});
    }

    // The returned reference points into the result, which must outlive it. A missing input
    // throws, since gtest's ASSERT macros can't be used in a function that returns a value; gtest
    // reports the exception as a failure of the test.
    static const SolverInput& input(const EdgeLayoutResult& result, const Uuid& id) {
        for (const SolverInput& each : result.inputs) {
            if (each.id == id) {
                return each;
            }
        }
        throw std::logic_error("no input");
    }

    // Public, like the rest of the fixture, because the case lambdas below change these members
    // from outside the class.
    DisplaySnapshot screen = test_support::displayOfSize(1440, 900);
    std::vector<EdgeLayoutMember> members;
    std::map<Uuid, PaletteMetrics> metricsByID;
    std::map<Uuid, PalettePlacement> placementsByID;
    EdgeExclusionsByEdge exclusions;
    LayoutHistories history;
    std::set<PaletteInstanceID> activeSliders;
};

// How the solve treated palette A (and its neighbour B).
enum class Treatment { fresh, reused, resized };

// One change to the fixture and the outcome it should have. The name becomes part of the test's
// name, so it may hold only letters and digits.
struct SolveCase {
    std::string name;
    std::function<void(EdgeLayoutSolveTest&)> change;
    Treatment treatment;
    // A joins the maintaining set.
    bool maintainsA = false;
    // A is solved from the placement its history was solved from.
    bool holdsSourcePlacement = false;
};

// Takes the parameter through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class EdgeLayoutSolveCases : public EdgeLayoutSolveTest, public ::testing::WithParamInterface<SolveCase> {};

TEST_P(EdgeLayoutSolveCases, TreatsTheGroupAsItsHistoryAllows) {
    const SolveCase& solveCase = GetParam();
    // Runs after SetUp has recorded the histories, so whatever it alters differs from them.
    solveCase.change(*this);
    const EdgeLayoutResult result = solve();
    const SolverInput& a = input(result, kA);
    const SolverInput& b = input(result, kB);
    switch (solveCase.treatment) {
    case Treatment::fresh:
        // A cap of 1 lets the palette return to full size, where the history would have held it at
        // 0.9.
        EXPECT_EQ(a.maximumRuntimeScale, 1);
        EXPECT_FALSE(a.fixedRuntimeOffset.has_value());
        EXPECT_FALSE(b.fixedRuntimeOffset.has_value());
        EXPECT_EQ(a.metrics, metricsByID.at(kA));
        EXPECT_TRUE(result.maintainingIDs.empty());
        break;
    case Treatment::reused:
        // Scale and offsets are compared exactly, as they should be the recorded numbers and not
        // newly computed ones.
        EXPECT_EQ(a.maximumRuntimeScale, 0.9);
        EXPECT_EQ(a.fixedRuntimeOffset, 8);
        EXPECT_EQ(b.fixedRuntimeOffset, 600);
        EXPECT_EQ(a.metrics, history.at({kA, kDisplay}).layoutMetrics);
        break;
    case Treatment::resized:
        // The neighbour is pinned where it was; A is placed by the resize around its old place.
        EXPECT_EQ(b.maximumRuntimeScale, 0.9);
        EXPECT_EQ(b.fixedRuntimeOffset, 600);
        // Only the presence of an offset is checked here, since its value depends on the new size.
        ASSERT_TRUE(a.fixedRuntimeOffset.has_value());
        EXPECT_EQ(result.layoutMetricsByID.at(kA), a.metrics);
        break;
    }
    EXPECT_EQ(result.maintainingIDs.contains(kA), solveCase.maintainsA);
    if (solveCase.holdsSourcePlacement) {
        // Matters where the change also moved the current placement: the input must carry the
        // recorded one instead.
        EXPECT_EQ(a.placement, history.at({kA, kDisplay}).sourcePlacement);
    }
}

// A history serves the whole group or none of it: moving only B, or erasing only B's entry, makes
// A fresh as well. Of the changes to A's metrics, icon size and item count lead to a resize around
// the old place, while padding alone leads to a fresh solve. Only the icon size change puts A
// among the maintained palettes.
INSTANTIATE_TEST_SUITE_P(
    History, EdgeLayoutSolveCases,
    ::testing::Values(
        SolveCase{"NothingChanged", [](EdgeLayoutSolveTest&) {}, Treatment::reused},
        SolveCase{"AnotherResolution", [](EdgeLayoutSolveTest& t) { t.screen.scale = 1; }, Treatment::fresh},
        SolveCase{"AnotherEdgeLength", [](EdgeLayoutSolveTest& t) { t.screen.visibleFrame.size.width = 1400; },
                  Treatment::fresh},
        SolveCase{"PaddingChangedWithoutSizing", [](EdgeLayoutSolveTest& t) { t.metricsByID.at(kA).iconPadding = 4; },
                  Treatment::fresh},
        SolveCase{"PlacementMoved", [](EdgeLayoutSolveTest& t) { t.placementsByID.at(kB).offset = 700; },
                  Treatment::fresh},
        SolveCase{"IconSizeChanged", [](EdgeLayoutSolveTest& t) { t.metricsByID.at(kA).iconSize = 48; },
                  Treatment::resized, true},
        SolveCase{"ItemsChanged", [](EdgeLayoutSolveTest& t) { t.metricsByID.at(kA).itemCount = 3; },
                  Treatment::resized},
        SolveCase{"SliderActive",
                  [](EdgeLayoutSolveTest& t) {
                      t.activeSliders.insert({kA, kDisplay});
                      // Differs from the recorded cornerMin placement on purpose, so the case can
                      // tell which of the two the input was solved from while the slider is
                      // active.
                      t.placementsByID.at(kA) = {PaletteAnchor::center, 0, std::nullopt};
                      t.metricsByID.at(kA).iconSize = 72;
                  },
                  Treatment::resized, true, true},
        SolveCase{"PaletteAddedToTheEdge",
                  [](EdgeLayoutSolveTest& t) {
                      // C has no history and is not among the participants that A and B recorded.
                      t.add(kC, metricsOfLength(200), {PaletteAnchor::cornerMax, 0, {}});
                  },
                  Treatment::fresh},
        SolveCase{"MemberWithoutHistory",
                  [](EdgeLayoutSolveTest& t) {
                      t.history.erase({kB, kDisplay});
                  },
                  Treatment::fresh},
        SolveCase{"CornerClearanceChanged", [](EdgeLayoutSolveTest& t) { t.exclusions[PaletteEdge::bottom].min = 30; },
                  Treatment::fresh}),
    [](const ::testing::TestParamInfo<SolveCase>& info) { return info.param.name; });

TEST_F(EdgeLayoutSolveTest, WithoutMembersOrPlacementsItFallsBackToDefaults) {
    // Metrics, placements and histories stay filled; without members they must add nothing to the
    // result.
    members.clear();
    const EdgeLayoutResult empty = solve();
    EXPECT_EQ(empty, EdgeLayoutResult{});

    history.clear();
    placementsByID.clear();
    add(kA, metricsOfLength(300), {PaletteAnchor::free, 0, std::nullopt});
    // add has just stored a placement, so it is removed again to leave a member with metrics only.
    // The one it stored was free, which keeps it distinct from the cornerMin fallback expected
    // below.
    placementsByID.clear();
    const EdgeLayoutResult result = solve();
    ASSERT_EQ(result.inputs.size(), 1U);
    EXPECT_EQ(result.inputs[0].placement, (PalettePlacement{PaletteAnchor::cornerMin, 0, std::nullopt}));
    EXPECT_EQ(result.inputs[0].maximumRuntimeScale, 1);
}

TEST_F(EdgeLayoutSolveTest, AConflictIgnoringPaletteKeepsItsHistoryWhenTheEdgeGainsAPalette) {
    add(kC, metricsOfLength(200), {PaletteAnchor::cornerMax, 0, std::nullopt}, true);
    // C records itself as the only participant, since it ignores conflicts and so doesn't belong
    // to the group of A and B.
    remember(kC, 1100, {kC});
    // Breaks the history of the group, which costs B its pinned offset although B's own entry is
    // intact. C keeps its 1100.
    history.erase({kA, kDisplay});
    const EdgeLayoutResult result = solve();
    EXPECT_FALSE(input(result, kB).fixedRuntimeOffset.has_value());
    EXPECT_EQ(input(result, kC).fixedRuntimeOffset, 1100);
}

TEST_F(EdgeLayoutSolveTest, FlexibleSpacersCapTheScaleUnlessTheIconSizeChanged) {
    PaletteMetrics flexible = metricsOfLength(300);
    flexible.layoutItemKinds = std::vector<PaletteLayoutItemKind>{
        PaletteLayoutItemKind::item(), PaletteLayoutItemKind::spacer(PaletteSpacerKind::flexible),
        PaletteLayoutItemKind::item()};
    // Kept equal to the number of layout item kinds listed above.
    flexible.itemCount = 3;
    metricsByID.at(kA) = flexible;
    // Recorded again so that the entry matches the flexible metrics; otherwise the change itself
    // would decide the outcome.
    remember(kA, 8);
    // Unlike B's 0.9, so the cap of 0.8 can be traced to A's own entry. The history gives only
    // this cap and no fixed offset.
    history.at({kA, kDisplay}).runtimeScale = 0.8;
    EdgeLayoutResult result = solve();
    EXPECT_DOUBLE_EQ(input(result, kA).maximumRuntimeScale, 0.8);
    EXPECT_FALSE(input(result, kA).fixedRuntimeOffset.has_value());

    metricsByID.at(kA).iconSize = 32;
    result = solve();
    EXPECT_EQ(input(result, kA).maximumRuntimeScale, 1);
}

TEST_F(EdgeLayoutSolveTest, AFreePaletteThatGrowsKeepsItsReferencePointInPlace) {
    // B is pinned at its centre (growth from the centre) at 600 + 180 = 780.
    for (EdgeLayoutMember& member : members) {
        member.growthAnchor = PaletteGrowthAnchor::center;
    }
    // A copy, because the entry itself is changed below.
    const LayoutHistory before = history.at({kB, kDisplay});
    placementsByID.at(kB) = PalettePlacement{PaletteAnchor::free, 600, {}}.reanchored(
        PaletteGrowthAnchor::center, PaletteEdge::bottom, before.renderedLength);
    // The history has to name the reanchored placement too, or B would count as moved and be
    // solved afresh.
    history.at({kB, kDisplay}).sourcePlacement = placementsByID.at(kB);
    metricsByID.at(kB).iconSize = 80;
    const EdgeLayoutResult result = solve();
    ASSERT_TRUE(result.reanchoredIDs.contains(kB));
    ASSERT_TRUE(result.maintainingIDs.contains(kB));
    const PalettePlacement& placement = result.placementsByID.at(kB);
    ASSERT_TRUE(placement.reference.has_value());
    EXPECT_EQ(placement.reference->anchor, PaletteAnchor::center);
    const SolverInput& b = input(result, kB);
    // The old reference lay (780 - 600) / 360, or half, of the way along B. At the new size it
    // must again lie half the shown length past the pinned start.
    PaletteMetrics shown = b.metrics;
    shown.setRuntimeScale(b.maximumRuntimeScale);
    // The reference sits at the same share of the new length as the old one did.
    EXPECT_DOUBLE_EQ(placement.reference->offset - *b.fixedRuntimeOffset, shown.contentLength() / 2);
    // The solver works from the reanchored placement that the result hands back.
    EXPECT_EQ(b.placement, placement);
}

TEST_F(EdgeLayoutSolveTest, AFreePaletteWhoseItemsChangedFollowsItsGrowthAnchorUnmaintained) {
    for (EdgeLayoutMember& member : members) {
        member.growthAnchor = PaletteGrowthAnchor::end;
    }
    // A changed item count still reanchors the palette, but unlike a changed icon size it puts it
    // in neither the maintained nor the limited set.
    metricsByID.at(kB).itemCount = 3;
    const EdgeLayoutResult result = solve();
    ASSERT_TRUE(result.reanchoredIDs.contains(kB));
    EXPECT_FALSE(result.maintainingIDs.contains(kB));
    EXPECT_FALSE(result.limitedIDs.contains(kB));
    const PalettePlacement& placement = result.placementsByID.at(kB);
    ASSERT_TRUE(placement.reference.has_value());
    // Growth anchor end gives a reference at cornerMax, as center gave one at center above.
    EXPECT_EQ(placement.reference->anchor, PaletteAnchor::cornerMax);
}

TEST_F(EdgeLayoutSolveTest, MergeAppendsInputsAndLetsTheOtherSideWin) {
    EdgeLayoutResult first = solve();
    EdgeLayoutResult second;
    second.inputs.push_back(input(first, kA));
    second.maintainingIDs.insert(kC);
    second.placementsByID.insert_or_assign(kA, PalettePlacement{PaletteAnchor::center, 3, {}});
    first.merge(second);
    // Two inputs plus one make three, although A is now there twice: inputs are appended without a
    // check for duplicates.
    EXPECT_EQ(first.inputs.size(), 3U);
    EXPECT_TRUE(first.maintainingIDs.contains(kC));
    EXPECT_EQ(first.placementsByID.at(kA).anchor, PaletteAnchor::center);
}

} // namespace
} // namespace zelmar
