// After any layout of a display no two of its palettes share screen space: the bodies of the
// palettes that take part in conflicts never overlap, unless the solver reports that their edge
// cannot hold them even at their smallest scale. And palettes are moved apart before they are
// shrunk: while an edge has room for its palettes at full size, none of them is drawn smaller.

#include "layout/geometry/placement/display_layout_resolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/layout/palette_bodies.h"
#include "support/palette/palette_metrics_fixtures.h"

namespace zelmar {
namespace {

using test_support::metricsOfLength;
using test_support::overlappingBodies;
using test_support::paletteBodies;
using test_support::Run;
using test_support::solverInput;
using test_support::uuidNumber;

DisplaySnapshot display(Rect frame, Rect visibleFrame) {
    DisplaySnapshot snapshot = test_support::displayOfSize(frame.width(), frame.height());
    snapshot.frame = frame;
    snapshot.visibleFrame = visibleFrame;
    return snapshot;
}

const ResolvedPalette& find(const std::vector<ResolvedPalette>& result, const Uuid& id) {
    const auto found =
        std::find_if(result.begin(), result.end(), [&](const ResolvedPalette& palette) { return palette.id == id; });
    EXPECT_NE(found, result.end());
    return *found;
}

// The cases users met, each on a 1440 × 900 display with a menu bar.
struct Case {
    const char* name;
    std::vector<SolverInput> inputs;
};

TEST(DisplayLayoutOverlap, ThePalettesOfTheCasesUsersMetStandApartAtFullSize) {
    const PaletteMetrics dock = metricsOfLength(388, 5);
    const PaletteMetrics wide = metricsOfLength(700);
    const PaletteMetrics side = metricsOfLength(300, 8, Run::vertical);
    PaletteMetrics stretching = metricsOfLength(400);
    stretching.layoutItemKinds =
        std::vector{PaletteLayoutItemKind::item(), PaletteLayoutItemKind::spacer(PaletteSpacerKind::flexible),
                    PaletteLayoutItemKind::item()};
    const std::vector<Case> cases{
        // The Dock's copy and its replacement, both anchored where the Dock is.
        {"two palettes anchored at the centre",
         {solverInput(1, PaletteEdge::bottom, PaletteAnchor::center, dock),
          solverInput(2, PaletteEdge::bottom, PaletteAnchor::center, dock)}},
        {"the same, held at the offsets of an earlier layout",
         {test_support::fixedInput(1, PaletteEdge::bottom, PaletteAnchor::center, dock, 526),
          test_support::fixedInput(2, PaletteEdge::bottom, PaletteAnchor::center, dock, 526)}},
        // A grown corner palette reaching the centred one, with room on the right.
        {"a wide corner palette and a centred one",
         {solverInput(1, PaletteEdge::bottom, PaletteAnchor::cornerMin, wide),
          solverInput(2, PaletteEdge::bottom, PaletteAnchor::center, dock),
          solverInput(3, PaletteEdge::bottom, PaletteAnchor::cornerMax, metricsOfLength(200))}},
        // A palette dragged to the left end of the bottom edge and one at the bottom of the left edge.
        {"a free palette in the corner of a side palette",
         {solverInput(1, PaletteEdge::bottom, PaletteAnchor::free, dock, 8),
          solverInput(2, PaletteEdge::left, PaletteAnchor::cornerMin, side)}},
        {"a palette pushed into the far corner",
         {solverInput(1, PaletteEdge::bottom, PaletteAnchor::center, wide),
          solverInput(2, PaletteEdge::bottom, PaletteAnchor::center, metricsOfLength(690)),
          solverInput(3, PaletteEdge::right, PaletteAnchor::cornerMin, side)}},
        {"a palette stretched into the far corner",
         {solverInput(1, PaletteEdge::bottom, PaletteAnchor::cornerMin, stretching),
          solverInput(2, PaletteEdge::right, PaletteAnchor::cornerMin, side)}},
    };
    const DisplaySnapshot screen = test_support::displayOfSize(1440, 900);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ResolvedPalette> result = resolvePaletteLayout(c.inputs, screen);
        EXPECT_EQ(overlappingBodies(paletteBodies(c.inputs, result, screen)), std::vector<std::string>{});
        for (const ResolvedPalette& palette : result) {
            EXPECT_EQ(palette.runtimeScale, 1);
            EXPECT_FALSE(palette.overlapAllowed);
        }
    }
}

TEST(DisplayLayoutOverlap, PalettesThatWantOnePlaceKeepTheirOrderAndOneStaysThere) {
    const std::vector inputs{solverInput(1, PaletteEdge::bottom, PaletteAnchor::center, metricsOfLength(400)),
                             solverInput(2, PaletteEdge::bottom, PaletteAnchor::center, metricsOfLength(400))};
    const std::vector<ResolvedPalette> result = resolvePaletteLayout(inputs, test_support::displayOfSize(1440, 900));
    // The identifiers decide which one stays centred; the other stands beside it, one margin away.
    EXPECT_EQ(find(result, uuidNumber(1)).resolvedOffset, 520);
    EXPECT_EQ(find(result, uuidNumber(2)).resolvedOffset, 928);
    // Once an edge cannot hold them even at their smallest, they overlap as the first attempt put them.
    const std::vector crowded{solverInput(1, PaletteEdge::bottom, PaletteAnchor::center, metricsOfLength(3000)),
                              solverInput(2, PaletteEdge::bottom, PaletteAnchor::center, metricsOfLength(3000))};
    for (const ResolvedPalette& palette : resolvePaletteLayout(crowded, test_support::displayOfSize(1440, 900))) {
        EXPECT_TRUE(palette.overlapAllowed);
        EXPECT_EQ(palette.runtimeScale, 1);
    }
}

// Random configurations: displays of several sizes and positions, with and without a Dock beside
// the visible frame, and up to four palettes an edge of every kind of metrics and placement.
class RandomDisplay {
public:
    explicit RandomDisplay(std::uint32_t seed) : random_(seed) {}

    DisplaySnapshot screen() {
        const std::vector<Size> sizes{{1440, 900}, {1920, 1080}, {1280, 800}, {2560, 1440}, {1024, 768}};
        const Size size = sizes[index(sizes.size())];
        const Rect frame(chance(0.3) ? 1440 : 0, chance(0.2) ? -200 : 0, size.width, size.height);
        Rect visible = frame;
        if (chance(0.8)) {
            visible.size.height -= 25;
        }
        if (chance(0.3)) {
            visible.origin.y += 70;
            visible.size.height -= 70;
        } else if (chance(0.2)) {
            visible.origin.x += 70;
            visible.size.width -= 70;
        }
        return display(frame, visible);
    }

    std::vector<SolverInput> inputs(const DisplaySnapshot& screen) {
        std::vector<SolverInput> inputs;
        for (const PaletteEdge edge : {PaletteEdge::bottom, PaletteEdge::top, PaletteEdge::left, PaletteEdge::right}) {
            const std::size_t count = index(isHorizontal(edge) ? 5 : 4);
            for (std::size_t palette = 0; palette < count; ++palette) {
                inputs.push_back(input(static_cast<std::uint8_t>(inputs.size() + 1), edge, screen));
            }
        }
        return inputs;
    }

private:
    bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }
    std::size_t index(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
    double between(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    template <typename T> T pick(std::initializer_list<T> values) { return *(values.begin() + index(values.size())); }

    PaletteMetrics metrics(PaletteEdge edge) {
        PaletteMetricsInputs in;
        in.isHorizontal = isHorizontal(edge);
        in.iconSize = pick({16.0, 24.0, 32.0, 41.0, 48.0, 64.0, 80.0, 128.0});
        in.iconPadding = static_cast<double>(index(13));
        in.iconSpacing = static_cast<double>(index(15)) - 4;
        in.margin = pick({0.0, 2.0, 5.0, 8.0, 12.0, 20.0});
        in.endPaddingPercent = pick({0.0, 10.0, 20.0, 50.0});
        in.showNames = in.isHorizontal && chance(0.3);
        std::vector<PaletteLayoutItemKind> kinds;
        const std::size_t count = index(25);
        for (std::size_t cell = 0; cell < count; ++cell) {
            const double roll = between(0, 1);
            kinds.push_back(roll < 0.8    ? PaletteLayoutItemKind::item()
                            : roll < 0.88 ? PaletteLayoutItemKind::divider()
                            : roll < 0.95 ? PaletteLayoutItemKind::spacer(
                                                pick({PaletteSpacerKind::regular, PaletteSpacerKind::small}))
                                          : PaletteLayoutItemKind::spacer(PaletteSpacerKind::flexible));
        }
        in.itemCount = static_cast<std::int64_t>(kinds.size());
        in.layoutItemKinds = std::move(kinds);
        return PaletteMetrics(std::move(in));
    }

    SolverInput input(std::uint8_t number, PaletteEdge edge, const DisplaySnapshot& screen) {
        const double length = edgeLength(screen, edge);
        SolverInput input = solverInput(
            number, edge,
            pick({PaletteAnchor::cornerMin, PaletteAnchor::cornerMax, PaletteAnchor::center, PaletteAnchor::free}),
            metrics(edge), between(-50, length + 50));
        if (input.placement.anchor == PaletteAnchor::free && chance(0.2)) {
            input.placement.reference = PalettePlacement::Reference{
                pick({PaletteAnchor::cornerMin, PaletteAnchor::cornerMax, PaletteAnchor::center}), between(0, length)};
        }
        if (chance(0.15)) {
            input.fixedRuntimeOffset = between(0, length);
        }
        if (chance(0.2)) {
            input.maximumRuntimeScale = between(0.2, 1);
        }
        input.ignorePaletteConflict = chance(0.08);
        return input;
    }

    std::mt19937 random_;
};

// The length an edge needs for its sharing palettes at `requestedScale`, with a larger margin
// between and around them than any of them has, and, on a side edge, room at both ends for the
// deepest palette of the top and bottom edges and a menu bar's end.
double neededLength(const std::vector<SolverInput>& inputs, PaletteEdge edge, double requestedScale) {
    double lengths = 0;
    double margin = 0;
    std::size_t count = 0;
    for (const SolverInput& input : inputs) {
        if (input.edge == edge && !input.ignorePaletteConflict) {
            PaletteMetrics metrics = input.metrics;
            metrics.setRuntimeScale(effectiveRuntimeScale(metrics, input.maximumRuntimeScale, requestedScale));
            lengths += metrics.contentLength();
            margin = std::max(margin, input.metrics.margin);
            ++count;
        }
    }
    double ends = 0;
    if (!isHorizontal(edge)) {
        for (const SolverInput& input : inputs) {
            if (isHorizontal(input.edge) && !input.ignorePaletteConflict) {
                ends = std::max(ends, input.metrics.thickness() + 2 * std::max(margin, input.metrics.margin));
            }
        }
        ends = 2 * ends + 40;
    }
    return lengths + static_cast<double>(count + 1) * margin + ends;
}

TEST(DisplayLayoutOverlap, NoTwoPalettesOfARandomDisplayOverlapWhereTheirEdgesHoldThem) {
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
        RandomDisplay random(seed);
        const DisplaySnapshot screen = random.screen();
        const std::vector<SolverInput> inputs = random.inputs(screen);
        const std::vector<ResolvedPalette> result = resolvePaletteLayout(inputs, screen);
        SCOPED_TRACE("seed " + std::to_string(seed));

        std::vector<test_support::PaletteBody> bodies = paletteBodies(inputs, result, screen);
        // Only palettes whose edge cannot hold them may overlap.
        std::erase_if(bodies, [](const test_support::PaletteBody& body) { return body.overlapAllowed; });
        ASSERT_EQ(overlappingBodies(bodies), std::vector<std::string>{});

        for (const PaletteEdge edge : {PaletteEdge::bottom, PaletteEdge::top, PaletteEdge::left, PaletteEdge::right}) {
            const double length = edgeLength(screen, edge);
            const bool holdsThemAtTheirSmallest = neededLength(inputs, edge, 0) <= length;
            const bool holdsThemAtFullSize = neededLength(inputs, edge, 1) <= length;
            for (const SolverInput& input : inputs) {
                if (input.edge != edge || input.ignorePaletteConflict) {
                    continue;
                }
                const ResolvedPalette& palette = find(result, input.id);
                if (holdsThemAtTheirSmallest) {
                    ASSERT_FALSE(palette.overlapAllowed) << rawValue(edge);
                }
                if (holdsThemAtFullSize) {
                    ASSERT_EQ(palette.runtimeScale, effectiveRuntimeScale(input.metrics, input.maximumRuntimeScale, 1))
                        << rawValue(edge) << " palette " << input.id.uuidString() << " is shrunk with room to spare";
                }
            }
        }
    }
}

} // namespace
} // namespace zelmar
