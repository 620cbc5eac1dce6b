// A genie flight of a 1280 × 800 window image into a 48-point palette cell at the bottom of a
// 1440 × 900 display: every frame of a 0.5 s flight at 60 frames per second, as the flight's panel
// draws it: the cuts at the frame's progress, the strips between them, and each strip's slice of the
// image bent onto it with its projective transform, into an offscreen image of the display's scale.
// It reports the process CPU time of one frame, median and worst ("median_cpu_ms", "worst_cpu_ms");
// a frame must fit well inside the 16 ms of a display frame. "worst_frame" names the frame that took
// longest (0 is the whole window, before it bends).

#include "minimize/animation/views/zelmar_vek_minimization_genie_painter.h"
#include "minimize/animation/zelmar_vek_minimization_genie_geometry.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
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
    const Geometry geometry{Rect(80, 60, 1280, 800), Rect(696, 8, 48, 48), PaletteEdge::bottom};
    const int strips = Geometry::stripCount(geometry.windowFrame, geometry.paletteEdge);
    const ZelmarVekMinimizationGeniePainter painter(windowImage(scale), 900);
    QImage canvas(1440 * scale, 900 * scale, QImage::Format_ARGB32_Premultiplied);
    constexpr int kFrames = 30;
    std::vector<double> frames;
    std::vector<double> byProgress(kFrames + 1, 0);
    for (auto _ : state) {
        for (int frame = 0; frame <= kFrames; ++frame) {
            const double started = cpuMilliseconds();
            canvas.fill(Qt::transparent);
            QPainter target(&canvas);
            target.scale(scale, scale);
            const double progress = static_cast<double>(frame) / kFrames;
            const auto outlines = Geometry::strips(geometry.sections(strips, progress), geometry.paletteEdge);
            benchmark::DoNotOptimize(painter.paint(target, outlines, geometry.paletteEdge));
            target.end();
            frames.push_back(cpuMilliseconds() - started);
            byProgress[frame] = std::max(byProgress[frame], frames.back());
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_cpu_ms"] = frames[frames.size() / 2];
    state.counters["worst_cpu_ms"] = frames.back();
    state.counters["strips"] = strips;
    state.counters["worst_frame"] =
        static_cast<double>(std::max_element(byProgress.begin(), byProgress.end()) - byProgress.begin());
}

} // namespace
} // namespace zelmar

BENCHMARK(zelmar::GenieFlightFrames)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
