// The pixel filters that treat the wallpaper behind a palette's plate, over a part of the size a
// bottom palette's plate treats (1000 × 160 device pixels): a smooth wallpaper with fine grain,
// blurred as a material blurs it (three box passes), then saturated. Each filter is timed alone on
// a fresh copy of its input; the figure that counts is the mean time of one call.

#include "ui/drawing/image_filters.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

using namespace zelmar::ui;

QImage wallpaperPart() {
    QImage image(1000, 160, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 grain(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const auto channel = [&](int base) { return std::clamp(base + noise(grain), 0, 255); };
            row[x] = qRgba(channel(40 + x / 8), channel(90 + y / 2), channel(200 - x / 10), 255);
        }
    }
    return image;
}

QImage blurred() {
    QImage image = wallpaperPart();
    boxBlur(image, 4, 3);
    return image;
}

// Times `treat` on a fresh copy of `source` each iteration.
template <typename Treat> void timeOnCopies(benchmark::State& state, const QImage& source, Treat treat) {
    for (auto _ : state) {
        QImage image = source.copy();
        treat(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BoxBlur(benchmark::State& state) {
    timeOnCopies(state, wallpaperPart(), [](QImage& image) { boxBlur(image, 4, 3); });
}
BENCHMARK(BoxBlur)->Unit(benchmark::kMillisecond);

void Saturate(benchmark::State& state) {
    timeOnCopies(state, blurred(), [](QImage& image) { saturate(image, 1.8); });
}
BENCHMARK(Saturate)->Unit(benchmark::kMillisecond);

void Brighten(benchmark::State& state) {
    timeOnCopies(state, blurred(), [](QImage& image) { brighten(image, 0.05); });
}
BENCHMARK(Brighten)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
