// A genie flight of a 1280 × 800 window image into a 48-point palette cell at the bottom of a
// 1440 × 900 display (and, second argument 1, into a cell of a palette at its left side): every
// frame of a 0.5 s flight at 60 frames per second, as the flight's panel draws it: the cuts at the
// frame's progress, the strips between them, and each strip's slice of the image bent onto it with
// its projective transform, into an offscreen image of the display's scale (the first argument).
// As the panel does, each frame clears and draws only what it and the frame before it cover; the
// canvas is touched once before the flight, as a panel's buffer is by its first, whole picture.
// It reports the process CPU time of one frame, median and worst ("median_cpu_ms", "worst_cpu_ms"),
// and of the whole flight's frames ("flight_cpu_ms");
// a frame must fit well inside the 16 ms of a display frame. "worst_frame" names the frame that took
// longest (0 is the whole window, before it bends).

#include "minimize/animation/views/zelmar_vek_minimization_genie_painter.h"
#include "minimize/animation/zelmar_vek_minimization_genie_geometry.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <numeric>
#include <vector>

namespace zelmar {
namespace {

using Geometry = ZelmarVekMinimizationGenieGeometry;

double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

QImage windowImage(int scale) {
    QImage image(1280 * scale, 800 * scale, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor(240, 240, 235));
    gradient.setColorAt(1, QColor(90, 120, 180));
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(0, 0, image.width(), 28 * scale), QColor(220, 220, 220));
    return image;
}

void GenieFlightFrames(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const bool side = state.range(1) != 0;
    const Geometry geometry = side ? Geometry{Rect(120, 60, 1280, 800), Rect(8, 426, 48, 48), PaletteEdge::left}
                                   : Geometry{Rect(80, 60, 1280, 800), Rect(696, 8, 48, 48), PaletteEdge::bottom};
    const int strips = Geometry::stripCount(geometry.windowFrame, geometry.paletteEdge);
    const ZelmarVekMinimizationGeniePainter painter(windowImage(scale), 900);
    QImage canvas(1440 * scale, 900 * scale, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    constexpr int kFrames = 30;
    std::vector<double> frames;
    std::vector<double> byProgress(kFrames + 1, 0);
    for (auto _ : state) {
        QRegion shown = canvas.rect();
        for (int frame = 0; frame <= kFrames; ++frame) {
            const double started = cpuMilliseconds();
            const double progress = static_cast<double>(frame) / kFrames;
            const auto outlines = Geometry::strips(geometry.sections(strips, progress), geometry.paletteEdge);
            const QRegion covered = painter.bounds(outlines, geometry.paletteEdge);
            const QRegion dirty = ZelmarVekMinimizationGeniePainter::repaintArea(covered, shown);
            shown = covered;
            QPainter target(&canvas);
            target.scale(scale, scale);
            // What a panel's backing store does for an update of a translucent window.
            target.setClipRegion(dirty);
            target.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& rect : dirty) {
                target.fillRect(rect, Qt::transparent);
            }
            target.setCompositionMode(QPainter::CompositionMode_SourceOver);
            benchmark::DoNotOptimize(painter.paint(target, outlines, geometry.paletteEdge));
            target.end();
            frames.push_back(cpuMilliseconds() - started);
            byProgress[frame] = std::max(byProgress[frame], frames.back());
        }
    }
    state.counters["flight_cpu_ms"] =
        std::accumulate(frames.begin(), frames.end(), 0.0) / static_cast<double>(state.iterations());
    std::sort(frames.begin(), frames.end());
    state.counters["median_cpu_ms"] = frames[frames.size() / 2];
    state.counters["worst_cpu_ms"] = frames.back();
    state.counters["strips"] = strips;
    state.counters["worst_frame"] =
        static_cast<double>(std::max_element(byProgress.begin(), byProgress.end()) - byProgress.begin());
}

} // namespace
} // namespace zelmar

BENCHMARK(zelmar::GenieFlightFrames)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"scale", "side"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
