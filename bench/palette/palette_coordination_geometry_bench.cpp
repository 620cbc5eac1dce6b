// Cost of one magnified frame's geometry on the window side, as the program wires it: the report
// a palette's views make after each frame they draw while the pointer sweeps along the palette
// (the frame, the magnified background, an item frame and a tooltip region per item), taken by
// the window's frame presentation and delivered to the window controller's pass over the
// presented geometry (tracking area, pointer presence, click-through, tooltips, companions,
// coordination), with the main executor run idle after each frame, as the event loop would.
// Three palettes of 60 items on one display (bottom, left and right edges) with magnification on;
// the pointer moves along the bottom palette, one move per frame (its cost is left out of
// Fixture::frame).
// - "PresentedGeometry/3x60/sweep": a new magnification per frame, the background as it stays
//   while the pointer is away from the palette's ends.
// - "PresentedGeometry/3x60/repeat": the same report again every frame (a strip redraw).
// Times are in microseconds per frame. For instruction counts, run it under callgrind and divide
// the inclusive cost of Fixture::frame by the frames (20,000 per benchmark).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/coordinated_palettes_fixture.h"
#include "palette/coordination/geometry/palette_window_geometry_reporter.h"
#include "platform/sim/input/world_input.h"

#include "foundation/logging/log_sink.h"

namespace {

using namespace zelmar;

constexpr int kItemsPerPalette = 60;
constexpr int kFramesPerPass = 120;
// A fixed count, so that instruction counts compare run to run.
constexpr int kFrames = 20000;

class Fixture {
public:
    bool compose() {
        const bool composed = palettes_.compose({}, [](const DisplayDirectory& directory) {
            return bench::CoordinatedPalettes::threeMagnifiedPalettes(directory, kItemsPerPalette);
        });
        controller_ = composed ? palettes_.controllerOn(PaletteEdge::bottom) : nullptr;
        return controller_ != nullptr;
    }

    Rect paletteFrame() const { return controller_->panel().presentedFrame(); }

    // What the views report for the bottom palette magnified under `pointer`, built over the
    // report before as the views build it: cells grow near the pointer and push their neighbours
    // apart inside a background that keeps its length.
    void layOut(Point pointer) {
        const Rect frame = paletteFrame();
        const PaletteModel& model = *controller_->model();
        PalettePresentedWindowGeometry& geometry = geometry_;
        geometry.frame = frame;
        geometry.contentOriginInScreen = frame.origin;
        const auto& cells = model.displayedPresentationItems();
        const double base = frame.width() / static_cast<double>(std::max<std::size_t>(cells.size(), 1));
        const Rect background(frame.minX() - 40, frame.minY(), frame.width() + 80, frame.height());
        geometry.magnifiedBackgroundFrame = background;
        geometry.tooltipHitRegions.clear();
        Rect interaction = background;
        double x = background.minX();
        for (std::size_t index = 0; index < cells.size(); ++index) {
            const double centre = frame.minX() + base * (static_cast<double>(index) + 0.5);
            const double scale = 1 + std::max(0.0, 1 - std::abs(centre - pointer.x) / (4 * base));
            const Rect cell(x, frame.minY(), base * scale, frame.height() * scale);
            x += base * scale;
            geometry.itemFrames.insert_or_assign(cells[index].id, cell);
            geometry.tooltipHitRegions.push_back({cells[index].id, cell, std::nullopt});
            interaction = interaction.unionWith(cell);
        }
        geometry.interactionFrame = interaction;
    }

    // Not inlined, so that callgrind's inclusive cost of it is the cost of the frames.
    [[gnu::noinline]] void frame() {
        PaletteWindowFramePresentation& presentation = *controller_->panel().framePresentation();
        reportPresentedGeometry(&presentation, presentation.revision(), geometry_);
        palettes_.executor().runUntilIdle();
    }

    void move(Point point) {
        palettes_.world().input().move(point);
        palettes_.executor().runUntilIdle();
    }

private:
    bench::CoordinatedPalettes palettes_{"zelmar-geometry-bench", true};
    PaletteWindowController* controller_ = nullptr;
    PalettePresentedWindowGeometry geometry_;
};

void Frames(benchmark::State& state, bool sweeps) {
    const LogCapture quiet(LogLevel::fault);
    Fixture fixture;
    if (!fixture.compose()) {
        state.SkipWithError("expected a window for the bottom palette");
        return;
    }
    const Rect frame = fixture.paletteFrame();
    std::vector<Point> points;
    for (int step = 0; step < kFramesPerPass; ++step) {
        const double along =
            step < kFramesPerPass / 2 ? step / (kFramesPerPass / 2.0) : 2.0 - step / (kFramesPerPass / 2.0);
        points.emplace_back(frame.minX() + 10 + (frame.width() - 20) * along, frame.midY());
    }
    fixture.move(points.front());
    std::size_t index = 0;
    for (auto _ : state) {
        if (sweeps) {
            index = (index + 1) % points.size();
            fixture.move(points[index]);
        }
        fixture.layOut(points[index]);
        fixture.frame();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(Frames, sweep, true)
    ->Name("PresentedGeometry/3x60/sweep")
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, repeat, false)
    ->Name("PresentedGeometry/3x60/repeat")
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
