// The view toolkit drawing a palette-like strip: 30 icons on a material background, magnified under
// a pointer that sweeps along it while the magnification turns on over 60 frames (one second at 60
// frames per second). Every frame runs what a frame of the application runs: the frame clock's
// tick, the animated value's step, the widget's refresh and paint (magnification layout, material,
// icons, running indicators) into an offscreen image of the display's scale. The figure that counts
// is the median time of one frame ("median_frame_ms"); the goal is under 2 ms.
//
// ScaledIconDraws: the draw magnified icons make most, alone: 60 distinct 128-pixel icon bitmaps (opaque
// rounded squares with clear margins) drawn into an image at 65 to 95 pixels, the sizes a magnified
// icon is scaled to from its 1x bitmap, with 8 MB written between frames as the rest of a frame
// does to the caches. It reports the median time of one frame's draws ("median_frame_us"); its
// instructions are best counted with callgrind.

#include "ui/animation/animated_value.h"
#include "ui/drawing/image_drawing.h"
#include "ui/drawing/materials.h"
#include "ui/drawing/rounded_rectangle.h"
#include "ui/symbols/symbol_catalog.h"
#include "ui/views/observed_widget.h"

#include "support/qt/qt_application.h"

#include "layout/geometry/metrics/magnification_layout.h"
#include "layout/geometry/metrics/palette_metrics.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/observation/observed.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace zelmar {
namespace {

constexpr int kItemCount = 30;
constexpr int kFrames = 60;
constexpr double kIconSize = 48;

// What the strip shows: the pointer along the strip, or none.
struct StripModel {
    Observed<std::optional<double>> pointer;
    Observed<double> magnification{0};
};

class Strip final : public ui::ObservedWidget {
public:
    Strip(StripModel& model, ui::Animator& animator, QImage wallpaper)
        : model_(model), progress_(animator, 0.0), wallpaper_(std::move(wallpaper)) {
        PaletteMetricsInputs inputs;
        inputs.itemCount = kItemCount;
        inputs.iconSize = kIconSize;
        metrics_ = PaletteMetrics(inputs);
        kinds_ = metrics_.effectiveLayoutItemKinds();
        const double spread = magnifiedIconSize(kIconSize, 0.5) * 2;
        origin_ = QPointF(spread, spread);
        cells_ = metrics_.cellFrames(kinds_);
        for (Rect& cell : cells_) {
            cell.origin.x += origin_.x();
            cell.origin.y += origin_.y();
        }
        body_ = Rect(origin_.x(), origin_.y(), metrics_.contentLength(), metrics_.thickness());
        resize(static_cast<int>(metrics_.contentLength() + 2 * spread),
               static_cast<int>(metrics_.thickness() + spread + 8));
        makeIcons();
        redrawOn(progress_.changed());
    }

protected:
    void refresh(const ui::Transaction& transaction) override {
        progress_.setTarget(model_.magnification.get(), transaction);
    }

    void paint(QPainter& painter) override {
        const std::optional<double> pointer = model_.pointer.get();
        const PaletteMagnificationLayout layout = PaletteMagnificationLayout::build(
            cells_, kinds_, metrics_, PaletteEdge::bottom,
            pointer ? std::optional<Point>(Point{*pointer, origin_.y() + 10}) : std::nullopt, body_, 0.5,
            progress_.value(), std::nullopt);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const Rect& frame = layout.backgroundFrame;
        const QRectF background(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
        material_.drawMaterial(
            painter, ui::roundedRectanglePath(background, ui::CornerRadii::uniform(16)),
            ui::VisualEffectMaterial::hudWindow,
            ui::MaterialContext{ui::ColorScheme::dark, false, ui::MaterialBackdrop{wallpaper_, background}, {}});
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 200));
        for (std::size_t i = 0; i < layout.items.size(); ++i) {
            const Rect& icon = layout.items[i].iconFrame;
            const QRectF target(icon.origin.x, icon.origin.y, icon.size.width, icon.size.height);
            ui::drawImageRepresentation(painter, target, icons_[i % icons_.size()]);
            if (i % 3 == 0) {
                painter.drawEllipse(QPointF(target.center().x(), background.bottom() - 3), 2, 2);
            }
        }
    }

private:
    // Icons as the icon cache hands them over: drawn once, in representations of one, two and four
    // times the icon size in pixels (the last for magnified icons on a 2x display).
    void makeIcons() {
        const ui::SymbolCatalog catalog;
        const QStringList names = catalog.names();
        for (int i = 0; i < kItemCount; ++i) {
            std::vector<QImage> representations;
            for (int factor : {1, 2, 4}) {
                representations.push_back(
                    makeIcon(catalog, names[i % names.size()], i * 37, static_cast<int>(kIconSize) * factor));
            }
            icons_.push_back(std::move(representations));
        }
    }

    static QImage makeIcon(const ui::SymbolCatalog& catalog, const QString& symbolName, int hue, int pixels) {
        QImage icon(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, 0, pixels);
        fill.setColorAt(0, QColor::fromHsv(hue % 360, 140, 250));
        fill.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 200, 180));
        const QRectF square(0, 0, pixels, pixels);
        const double margin = pixels / 12.0;
        painter.fillPath(ui::roundedRectanglePath(square.adjusted(margin, margin, -margin, -margin),
                                                  ui::CornerRadii::uniform(pixels / 4.5)),
                         fill);
        ui::SymbolConfiguration symbol;
        symbol.primary = Qt::white;
        catalog.draw(painter, square.adjusted(pixels / 4.0, pixels / 4.0, -pixels / 4.0, -pixels / 4.0), symbolName,
                     symbol);
        painter.end();
        return icon;
    }

    StripModel& model_;
    ui::AnimatedValue<double> progress_;
    QImage wallpaper_;
    PaletteMetrics metrics_;
    std::vector<PaletteLayoutItemKind> kinds_;
    std::vector<Rect> cells_;
    Rect body_;
    QPointF origin_;
    std::vector<std::vector<QImage>> icons_;
    ui::MaterialPainter material_;
};

// CPU time of every thread of the process: Qt's raster engine hands large fills to a thread pool.
double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

QImage wallpaper(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(20, 60, 140));
    gradient.setColorAt(1, QColor(240, 170, 40));
    painter.fillRect(image.rect(), gradient);
    return image;
}

void MagnifyingStripFrames(benchmark::State& state) {
    test_support::offscreenQtApplication();
    const double scale = static_cast<double>(state.range(0));
    ManualExecutor main;
    ManualClock clock;
    ui::Animator animator(clock, main);
    StripModel model;
    Strip strip(model, animator, wallpaper(QSize(2400, 400)));
    QImage target((QSizeF(strip.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    std::vector<double> frameMilliseconds;
    std::vector<double> cpuMilliseconds;
    for (auto _ : state) {
        model.pointer.set(std::nullopt);
        ui::withAnimation(std::nullopt, [&] { model.magnification.set(0); });
        strip.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        ui::withAnimation(ui::Animation::easeInOut(1.0), [&] { model.magnification.set(1); });
        for (int frame = 0; frame < kFrames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = processCpuMilliseconds();
            clock.advance(ui::kFrameInterval, main);
            model.pointer.set(strip.width() * (0.2 + 0.6 * frame / kFrames));
            target.fill(Qt::transparent);
            strip.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
            const auto end = std::chrono::steady_clock::now();
            frameMilliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            cpuMilliseconds.push_back(processCpuMilliseconds() - cpuStart);
        }
        benchmark::DoNotOptimize(target.constBits());
    }
    std::sort(frameMilliseconds.begin(), frameMilliseconds.end());
    std::sort(cpuMilliseconds.begin(), cpuMilliseconds.end());
    state.counters["median_frame_ms"] = frameMilliseconds[frameMilliseconds.size() / 2];
    state.counters["p90_frame_ms"] = frameMilliseconds[frameMilliseconds.size() * 9 / 10];
    state.counters["median_cpu_ms"] = cpuMilliseconds[cpuMilliseconds.size() / 2];
    state.counters["frames"] = static_cast<double>(frameMilliseconds.size());
}

BENCHMARK(MagnifyingStripFrames)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

QImage iconBitmap(int variant) {
    constexpr int kPixels = 128;
    QImage image(kPixels, kPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, kPixels, kPixels);
    gradient.setColorAt(0, QColor::fromHsv(variant * 6 % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((variant * 6 + 90) % 360, 160, 120));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(8, 8, kPixels - 16, kPixels - 16), 26, 26);
    return image;
}

void ScaledIconDraws(benchmark::State& state) {
    test_support::offscreenQtApplication();
    constexpr int kIcons = 60;
    constexpr int kFramesPerRound = 20;
    std::vector<QImage> icons;
    std::vector<QRect> visible;
    for (int i = 0; i < kIcons; ++i) {
        icons.push_back(iconBitmap(i));
        visible.push_back(ui::visibleBounds(icons.back()));
    }
    QImage target(1500, 200, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    std::vector<char> elsewhere(8 << 20);
    std::vector<double> frameMicroseconds;
    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPerRound; ++frame) {
            std::fill(elsewhere.begin(), elsewhere.end(), static_cast<char>(frame));
            benchmark::DoNotOptimize(elsewhere.data());
            QPainter painter(&target);
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kIcons; ++i) {
                const double side = 65.3 + (i * 7 + frame) % 31;
                ui::drawImage(painter, QRectF(3.3 + (i % 15) * 99.7, 2.6 + (i / 15) * 0.3, side, side), icons[i],
                              visible[i]);
            }
            frameMicroseconds.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        benchmark::DoNotOptimize(target.constBits());
    }
    std::sort(frameMicroseconds.begin(), frameMicroseconds.end());
    state.counters["median_frame_us"] = frameMicroseconds[frameMicroseconds.size() / 2];
    state.counters["frames"] = static_cast<double>(frameMicroseconds.size());
}

BENCHMARK(ScaledIconDraws)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelmar

BENCHMARK_MAIN();
