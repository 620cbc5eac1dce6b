// Cost of one full layout refresh through the palette window coordinator: 4 displays side by side,
// 6 palettes on each (two on the bottom edge, one on the top, one on each side edge and one more on
// the bottom that ignores palette conflicts), each with 60 pinned items (48 files, 6 dividers,
// 6 spacers), every one of them with its window (registry-only windows on the simulated Mac).
// - "CoordinatorLayoutRefresh/4x6x60/unchanged": a refresh that finds nothing changed; every display
//   is taken from the resolution caches.
// - "CoordinatorLayoutRefresh/4x6x60/resized": every palette is in a live icon-size session whose
//   size alternates between 48 and 64 points, so every display is solved again and every window moves.
// - "CoordinatorLayoutRefresh/1x1000x4/unchanged": the most palettes a load takes in (1,000, of 4
//   file items each) on the four edges of one display, every one with its window.
// Times are in microseconds per refresh.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/coordinated_palettes_fixture.h"

#include "foundation/logging/log_sink.h"

namespace {

using namespace zelmar;
using namespace zelmar::test_support;

constexpr int kDisplays = 4;
constexpr int kPalettesPerDisplay = 6;
constexpr int kItemsPerPalette = 60;
constexpr int kManyPalettes = 1000;

DisplaySnapshot display(platform::DisplayID number) {
    const double x = 1920.0 * (number - 1);
    DisplaySnapshot snapshot;
    snapshot.identity.id = "uuid:BENCH-DISPLAY-" + std::to_string(number);
    snapshot.identity.name = "Display " + std::to_string(number);
    snapshot.directDisplayID = number;
    snapshot.frame = Rect(x, 0, 1920, 1080);
    snapshot.visibleFrame = Rect(x, 60, 1920, 995);
    snapshot.scale = 1;
    return snapshot;
}

PaletteEdge edgeOf(int index) {
    constexpr PaletteEdge edges[] = {PaletteEdge::bottom, PaletteEdge::bottom, PaletteEdge::top,
                                     PaletteEdge::left,   PaletteEdge::right,  PaletteEdge::bottom};
    return edges[index];
}

std::vector<bench::CoordinatedPalettes::Palette> palettesOf(const DisplayDirectory& directory) {
    std::vector<bench::CoordinatedPalettes::Palette> palettes;
    int number = 0;
    for (const DisplayDirectory::AttachedDisplay& attached : directory.attachedDisplays()) {
        for (int index = 0; index < kPalettesPerDisplay; ++index) {
            ++number;
            PaletteConfiguration palette =
                PaletteConfiguration::makeNew("Palette " + std::to_string(number), attached.id());
            palette.id = uuidNumber(number);
            palette.edge = edgeOf(index);
            palette.visibility = PaletteVisibility::show;
            palette.ignorePaletteConflict = index == 5;
            palette.appearance.iconSize = 32;
            palettes.push_back(bench::CoordinatedPalettes::withPinnedItems(
                std::move(palette), number * 1000, kItemsPerPalette, [](int item) {
                    return item % 10 == 4   ? PaletteItemKind::divider
                           : item % 10 == 9 ? PaletteItemKind::spacer
                                            : PaletteItemKind::file;
                }));
        }
    }
    return palettes;
}

// The most palettes a load takes in, on the four edges of one display, each with 4 file items.
std::vector<bench::CoordinatedPalettes::Palette> manyPalettesOf(const DisplayDirectory& directory) {
    constexpr PaletteEdge edges[] = {PaletteEdge::bottom, PaletteEdge::left, PaletteEdge::right, PaletteEdge::top};
    std::vector<bench::CoordinatedPalettes::Palette> palettes;
    const Uuid display = directory.attachedDisplays().front().id();
    for (int number = 1; number <= kManyPalettes; ++number) {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Palette " + std::to_string(number), display);
        palette.id = uuidNumber(number);
        palette.edge = edges[number % 4];
        palette.visibility = PaletteVisibility::show;
        palettes.push_back(bench::CoordinatedPalettes::withPinnedItems(std::move(palette), number * 10, 4,
                                                                       [](int) { return PaletteItemKind::file; }));
    }
    return palettes;
}

// Everything one refresh works over, composed once.
class Fixture {
public:
    bool compose() {
        std::vector<DisplaySnapshot> displays;
        for (int number = 1; number <= kDisplays; ++number) {
            displays.push_back(display(static_cast<platform::DisplayID>(number)));
        }
        return palettes_.compose(std::move(displays), palettesOf);
    }
    bool composeMany() { return palettes_.compose({display(1)}, manyPalettesOf); }

    PaletteWindowCoordinator& coordinator() { return palettes_.coordinator(); }
    ZelmarModel& model() { return palettes_.model(); }
    ManualExecutor& executor() { return palettes_.executor(); }

private:
    bench::CoordinatedPalettes palettes_{"zelmar-coordination-bench", false};
};

void UnchangedRefresh(benchmark::State& state) {
    const LogCapture quiet(LogLevel::fault);
    Fixture fixture;
    if (!fixture.compose()) {
        state.SkipWithError("expected a window for every palette");
        return;
    }
    for (auto _ : state) {
        fixture.coordinator().refreshLayout(true);
    }
    state.counters["windows"] = static_cast<double>(fixture.coordinator().controllers().size());
}

void UnchangedRefreshOfMany(benchmark::State& state) {
    const LogCapture quiet(LogLevel::fault);
    Fixture fixture;
    if (!fixture.composeMany()) {
        state.SkipWithError("expected a window for every palette");
        return;
    }
    for (auto _ : state) {
        fixture.coordinator().refreshLayout(true);
    }
    state.counters["windows"] = static_cast<double>(fixture.coordinator().controllers().size());
}

void ResizedRefresh(benchmark::State& state) {
    const LogCapture quiet(LogLevel::fault);
    Fixture fixture;
    if (!fixture.compose()) {
        state.SkipWithError("expected a window for every palette");
        return;
    }
    std::vector<std::shared_ptr<PaletteModel>> models = fixture.model().paletteModels();
    for (const std::shared_ptr<PaletteModel>& palette : models) {
        fixture.coordinator().setIconSizeSliderActive({palette->id(), palette->displayRecordID()}, true);
    }
    double size = 48;
    for (auto _ : state) {
        state.PauseTiming();
        for (const std::shared_ptr<PaletteModel>& palette : models) {
            PaletteAppearance appearance = palette->configuration().appearance;
            appearance.iconSize = size;
            fixture.model().iconSizingState(palette->id())->updateSessionValues(appearance, palette->displayRecordID());
        }
        size = size == 48 ? 64 : 48;
        state.ResumeTiming();
        fixture.coordinator().refreshLayout(true);
    }
    state.counters["windows"] = static_cast<double>(fixture.coordinator().controllers().size());
    fixture.executor().runUntilIdle();
}

BENCHMARK(UnchangedRefresh)->Name("CoordinatorLayoutRefresh/4x6x60/unchanged")->Unit(benchmark::kMicrosecond);
BENCHMARK(ResizedRefresh)->Name("CoordinatorLayoutRefresh/4x6x60/resized")->Unit(benchmark::kMicrosecond);
BENCHMARK(UnchangedRefreshOfMany)->Name("CoordinatorLayoutRefresh/1x1000x4/unchanged")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
