// The plate behind a palette, drawn as on every frame of a pointer sweep: its length changes on
// every frame while it stays centred over the wallpaper at the bottom of the screen. Arguments:
// the material (0: clear glass, the default; 1: the Dock-like material; 2: the Dock-like material
// that bends what lies behind it), the display scale, and
// whether the plate is composed from its kept images as palettes draw it (1) or drawn from nothing
// on every frame (0), and whether the frame clears the target before the plate (0) or, as a
// palette window's own segment does, leaves it for the plate to settle (1: UnclearedPixels).
// The figure that counts is the median time of one plate ("median_frame_ms");
// "median_cpu_ms" adds the work Qt hands to its pool threads.

#include "foundation/async/clocks/manual_clock.h"
#include "palette/root_view/background/palette_background_view.h"
#include "platform/qt/windows/uncleared_pixels.h"
#include "platform/sim/dock/sim_core_animation_filters.h"

#include "bench/support/drawing_bench_fixtures.h"
#include "support/palette/fixed_wallpaper_sampler.h"
#include "support/qt/qt_application.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zelmar {
namespace {

constexpr double kScreenWidth = 1440;
constexpr double kThickness = 96;

void SweptPlate(benchmark::State& state) {
    test_support::offscreenQtApplication();
    ManualExecutor main;
    ManualClock clock;
    const std::shared_ptr<WallpaperSampler> sampler =
        test_support::fixedWallpaperSampler(main, clock, Rect(0, 0, kScreenWidth, 900), bench::gradientWallpaper());
    platform::sim::SimCoreAnimationFilters coreAnimation;
    PaletteBackgroundView view(coreAnimation, state.range(2) == 1 ? PlateDrawing::composed : PlateDrawing::direct);
    PaletteBackgroundInputs inputs;
    inputs.appearance = PaletteAppearance::defaultPreset();
    if (state.range(0) == 1) {
        inputs.appearance.material = PaletteMaterial::dock;
    } else if (state.range(0) == 2) {
        inputs.appearance.material = PaletteMaterial::dockMacOS27;
    }
    if (state.range(2) == 0 && state.range(3) == 1) {
        state.SkipWithError("only a composed plate settles what a frame leaves uncleared");
        return;
    }
    const auto scale = static_cast<double>(state.range(1));
    QImage target((QSizeF(kScreenWidth, kThickness + 40) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    std::vector<double> frameMilliseconds;
    std::vector<double> cpuMilliseconds;
    int frame = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::processCpuMilliseconds();
        // Growing and shrinking by up to 120 points, as magnification spreads the items.
        const int phase = frame++ % 60;
        const double length = 1000 + 4 * (phase < 30 ? phase : 60 - phase) + 0.37 * (phase % 7);
        const double x = (kScreenWidth - length) / 2;
        platform::qt::UnclearedPixels uncleared(target, target.rect());
        if (state.range(3) == 0) {
            uncleared.clear();
        }
        QPainter painter(&target);
        // As a palette window's frame is drawn: clipped to the repainted rectangle.
        painter.setClipRect(
            QRect(QPoint(0, 0), QSize(static_cast<int>(kScreenWidth), static_cast<int>(kThickness) + 40)));
        view.paint(painter, QRectF(x, 20, length, kThickness), Rect(x, 4, length, kThickness), inputs, {},
                   sampler.get());
        painter.end();
        if (state.range(3) == 1 && !uncleared.settledByDrawing()) {
            // The material is drawn, not composed: a palette window clears such frames first.
            state.SkipWithError("this plate leaves the frame's pixels to be cleared first");
            return;
        }
        frameMilliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpuMilliseconds.push_back(bench::processCpuMilliseconds() - cpuStart);
        benchmark::DoNotOptimize(target.constBits());
    }
    std::sort(frameMilliseconds.begin(), frameMilliseconds.end());
    std::sort(cpuMilliseconds.begin(), cpuMilliseconds.end());
    state.counters["median_frame_ms"] = frameMilliseconds[frameMilliseconds.size() / 2];
    state.counters["median_cpu_ms"] = cpuMilliseconds[cpuMilliseconds.size() / 2];
}
BENCHMARK(SweptPlate)
    ->ArgNames({"dock", "scale", "composed", "uncleared"})
    ->ArgsProduct({{0, 1, 2}, {1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(120);

} // namespace
} // namespace zelmar

BENCHMARK_MAIN();
