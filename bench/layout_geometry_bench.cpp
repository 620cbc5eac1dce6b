// Cost of palette layout geometry. Every 2560 × 1440 display has six palettes of 60 cells each (54
// named items, 4 dividers, a spacer and a small spacer): two on the bottom edge, two on the top,
// one on each side. The top palettes show names of up to two lines, measured with the simulated
// fixed-advance typesetter.
// - "ResolvePaletteLayout/fits": one display whose palettes fit at scale 1 (16-point icons).
// - "ResolvePaletteLayout/crowded": 48-point icons and names on the side palettes too, so that every
//   edge must shrink its palettes (the scale search, with name breakpoints on the side edges).
// - "FullLayoutRefresh": what a refresh of four displays costs: building every palette's metrics
//   (names measured), resolving each display's layout and solving every palette's window frame.
// Times are in microseconds.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/bench_fixtures.h"
#include "layout/geometry/placement/display_layout_resolution.h"
#include "layout/geometry/placement/palette_frame_solution.h"
#include "support/sim/sim_name_line_breaker.h"

namespace {

using namespace zelmar;
using bench::numberedUuid;

constexpr int kDisplays = 4;
constexpr int kItemsPerPalette = 60;

struct PalettePlan {
    PaletteEdge edge;
    PaletteAnchor anchor;
};
constexpr PalettePlan kPlans[] = {
    {PaletteEdge::bottom, PaletteAnchor::cornerMin}, {PaletteEdge::bottom, PaletteAnchor::cornerMax},
    {PaletteEdge::top, PaletteAnchor::cornerMin},    {PaletteEdge::top, PaletteAnchor::free},
    {PaletteEdge::left, PaletteAnchor::center},      {PaletteEdge::right, PaletteAnchor::cornerMax}};

std::vector<PaletteLayoutItemKind> cells(int palette) {
    std::vector<PaletteLayoutItemKind> kinds;
    for (int index = 0; index < kItemsPerPalette; ++index) {
        if (index % 15 == 14) {
            kinds.push_back(PaletteLayoutItemKind::divider());
        } else if (index == 30) {
            kinds.push_back(PaletteLayoutItemKind::spacer(PaletteSpacerKind::regular));
        } else if (index == 31) {
            kinds.push_back(PaletteLayoutItemKind::spacer(PaletteSpacerKind::small));
        } else {
            kinds.push_back(PaletteLayoutItemKind::namedItem("Item " + std::to_string(palette) + "." +
                                                             std::to_string(index) + (index % 3 ? "" : " Helper")));
        }
    }
    return kinds;
}

// What the per-palette model hands to the geometry: appearance values, cells and names.
// Whether the palettes on the side edges show names too (the top ones always do).
enum class SideNames { hidden, shown };

PaletteMetricsInputs makeMetricsInputs(int palette, PaletteEdge edge, double iconSize, SideNames sideNames) {
    PaletteMetricsInputs inputs;
    inputs.layoutItemKinds = cells(palette);
    std::vector<std::string> names;
    for (const PaletteLayoutItemKind& kind : *inputs.layoutItemKinds) {
        if (kind.kind() == PaletteLayoutItemKind::Case::namedItem) {
            names.push_back(kind.name());
        }
    }
    inputs.itemNames = std::move(names);
    inputs.itemCount = kItemsPerPalette;
    inputs.iconSize = iconSize;
    inputs.iconPadding = 2;
    inputs.margin = 8;
    inputs.isHorizontal = isHorizontal(edge);
    inputs.showNames = edge == PaletteEdge::top || (sideNames == SideNames::shown && !inputs.isHorizontal);
    inputs.nameTextSize = 10;
    inputs.nameLineLimit = 2;
    return inputs;
}

PaletteMetrics makeMetrics(int palette, PaletteEdge edge, double iconSize, SideNames sideNames,
                           const std::shared_ptr<const NameLineBreaker>& breaker) {
    return PaletteMetrics(makeMetricsInputs(palette, edge, iconSize, sideNames), 1, breaker);
}

std::vector<SolverInput> makeInputs(int display, double iconSize, SideNames sideNames,
                                    const std::shared_ptr<const NameLineBreaker>& breaker) {
    std::vector<SolverInput> inputs;
    int palette = 0;
    for (const PalettePlan& plan : kPlans) {
        SolverInput input;
        input.id = numberedUuid(display + 1, palette);
        input.edge = plan.edge;
        input.placement = {plan.anchor, 1200, std::nullopt};
        input.metrics = makeMetrics(palette, plan.edge, iconSize, sideNames, breaker);
        inputs.push_back(std::move(input));
        ++palette;
    }
    return inputs;
}

DisplaySnapshot makeDisplay(int number) {
    DisplaySnapshot display;
    display.identity.id = "sid:1:2:" + std::to_string(number);
    display.directDisplayID = static_cast<platform::DisplayID>(number + 1);
    display.frame = Rect(2560.0 * number, 0, 2560, 1440);
    display.visibleFrame = Rect(2560.0 * number, 0, 2560, 1415);
    display.scale = 2;
    display.pointsPerCentimeter = 40;
    return display;
}

void ResolvePaletteLayout(benchmark::State& state, double iconSize, SideNames sideNames) {
    const std::vector<SolverInput> inputs = makeInputs(0, iconSize, sideNames, test_support::simNameLineBreaker());
    const DisplaySnapshot display = makeDisplay(0);
    double smallestScale = 1;
    for (auto _ : state) {
        const std::vector<ResolvedPalette> result = resolvePaletteLayout(inputs, display);
        benchmark::DoNotOptimize(result.data());
        for (const ResolvedPalette& palette : result) {
            smallestScale = std::min(smallestScale, palette.runtimeScale);
        }
    }
    state.counters["smallestScale"] = smallestScale;
}
BENCHMARK_CAPTURE(ResolvePaletteLayout, fits, 16, SideNames::hidden)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ResolvePaletteLayout, crowded, 48, SideNames::shown)->Unit(benchmark::kMicrosecond);

void FullLayoutRefresh(benchmark::State& state) {
    const auto breaker = test_support::simNameLineBreaker();
    std::vector<DisplaySnapshot> displays;
    std::vector<std::vector<SolverInput>> inputs;
    std::vector<std::vector<PaletteMetricsInputs>> metricsInputs;
    for (int display = 0; display < kDisplays; ++display) {
        displays.push_back(makeDisplay(display));
        inputs.push_back(makeInputs(display, 16, SideNames::hidden, breaker));
        std::vector<PaletteMetricsInputs>& forDisplay = metricsInputs.emplace_back();
        for (const SolverInput& input : inputs.back()) {
            forDisplay.push_back(
                makeMetricsInputs(static_cast<int>(forDisplay.size()), input.edge, 16, SideNames::hidden));
        }
    }
    for (auto _ : state) {
        for (std::size_t display = 0; display < displays.size(); ++display) {
            std::vector<SolverInput>& palettes = inputs[display];
            for (std::size_t palette = 0; palette < palettes.size(); ++palette) {
                palettes[palette].metrics = PaletteMetrics(metricsInputs[display][palette], 1, breaker);
            }
            const DisplaySnapshot& screen = displays[display];
            for (const ResolvedPalette& resolved : resolvePaletteLayout(palettes, screen)) {
                const auto input = std::find_if(palettes.begin(), palettes.end(), [&](const SolverInput& candidate) {
                    return candidate.id == resolved.id;
                });
                std::optional<PaletteMetrics> rescaled;
                if (resolved.runtimeScale != input->metrics.runtimeScale()) {
                    rescaled = input->metrics;
                    rescaled->setRuntimeScale(resolved.runtimeScale);
                }
                benchmark::DoNotOptimize(PaletteFrameSolution::solve(
                    resolved.edge, rescaled ? *rescaled : input->metrics, screen, resolved.resolvedOffset));
            }
        }
    }
}
BENCHMARK(FullLayoutRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
