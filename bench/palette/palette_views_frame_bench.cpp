// The palette views drawing what a palette window draws, offscreen at 1x and 2x scales:
//
// - MagnifiedPaletteFrames: a palette of 30 application icons (the simulated applications' own
//   icons, a running one with its dot), with or without their names, on the Dock-like material over
//   the wallpaper, magnified under a pointer that sweeps along it. Every frame runs what a frame of
//   the application runs: the frame clock's tick, the interpolation, the rendered layout with its
//   magnification, the background, the icons, names and dots, into an image. Each frame is the
//   whole view, drawn as the program's window presents a frame: through one painter kept on the
//   image, its pixels left for the plate to write whole and the rest cleared (UnclearedPixels).
//   The last frame is compared with a fresh paint of it over a clear image; the run ends in an
//   error when they differ.
//   The figure that counts is the median time of one frame ("median_frame_ms") without names at
//   scale 2; the goal is under 2 ms.
// - ThreePalettesOfSixtyIcons: three palettes of 60 icons each drawn once and left on screen; it
//   reports the resident memory of the process then ("resident_mb"; the goal is at most 40 MB),
//   what the palettes added to it ("palettes_mb"; window backing stores belong to the window
//   system and are left out), what the process holds once the code that drew them is given back
//   as the program gives it back when its palettes are still ("at_rest_mb"), and whether anything
//   still wakes the main thread once they are idle ("idle_timers", "idle_jobs", "ticking": all 0
//   when idle palettes cost nothing). Then one of them is presented again at rest, whole, as a
//   frame that changed a dot draws it: the median time of such a frame is "rest_repaint_ms". Last
//   the pointer comes to that palette from rest and leaves again, nine times: the median of the
//   slower of each hover's first two frames is "first_hover_ms".
// - SweptPaletteWindow: the 30-icon palette at scale 1 in a window on the offscreen platform,
//   repainted through Qt's backing store as the pointer sweeps along it, with repaints of the
//   changed part ("partial": 1) or of the whole view (0), with or without names. It reports the
//   median frame time and the share of the view a frame repainted on average ("repainted_share").
//   Paced ("paced": 1), each frame follows 16 ms without work, as frames do when the pointer moves
//   60 times a second: the program then starts every frame with caches, translation buffers and
//   branch history that others have used meanwhile, and a frame costs several times what frames
//   drawn back to back cost. The paced figure is the one to compare with the program's.

#include "dragdrop/session/drag_session_registry.h"
#include "dragdrop/state/palette_drop_state.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "icons/cache/composition/item_icon_cache_services.h"
#include "icons/cache/item_icon_cache.h"
#include "layout/geometry/presentation/presentation_fitting.h"
#include "palette/root_view/palette_root_view.h"
#include "platform/linux/images/linux_image_codec.h"
#include "platform/linux/linux_file_metadata.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/processes/process_memory.h"
#include "platform/qt/qt_text_measurement.h"
#include "platform/qt/windows/uncleared_pixels.h"
#include "platform/sim/dock/sim_core_animation_filters.h"
#include "store/zelmar_store.h"
#include "ui/environment/environment.h"
#include "ui/symbols/symbol_catalog.h"

#include "bench/support/drawing_bench_fixtures.h"
#include "support/palette/fixed_wallpaper_sampler.h"
#include "support/palette/palette_content_fixtures.h"
#include "support/palette/palette_model_doubles.h"
#include "support/qt/fake_system_appearance.h"
#include "support/qt/qt_application.h"
#include "support/store/recording_defaults_backend.h"
#include "support/test_paths.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <thread>
#include <unistd.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

constexpr const char* kApplications[] = {"Mail", "Notes", "Browser", "Music", "Photos", "Terminal", "Finder"};

std::optional<Bytes> readArtwork(const std::string& name) {
    std::ifstream file(std::string(zelmar::test_paths::iconArtwork()) + "/" + name, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Palettes of the simulated applications on a loaded store, drawn by root views.
class PaletteViewsFixture {
public:
    PaletteViewsFixture() {
        test_support::offscreenQtApplication();
        ZelmarStore::Configuration configuration;
        configuration.backend = std::make_shared<testing::RecordingDefaultsBackend>();
        configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(main, clock);
        store = ZelmarStore::load(std::move(configuration));
        auto files = std::make_shared<platform::linux_host::LinuxFileSystem>();
        icons = ItemIconCache::create(itemIconCacheEnvironment(ItemIconCacheServices::local(
            files, std::make_shared<platform::linux_host::LinuxBundles>(files),
            std::make_shared<platform::linux_host::LinuxImageCodec>(), readArtwork, main, main, clock)));
        main.runUntilIdle();
    }

    std::shared_ptr<PaletteModel> makePalette(int number, int itemCount, bool showNames = false) {
        PaletteConfiguration palette;
        palette.id = uuidNumber(static_cast<std::uint8_t>(number));
        palette.singleDisplayRecordID = uuidNumber(200);
        palette.showsRunningApplicationIndicators = true;
        palette.appearance.material = PaletteMaterial::dock;
        palette.appearance.iconSize = 48;
        palette.appearance.iconPadding = 4;
        palette.appearance.showNames = showNames;
        palette.appearance.magnificationEnabled = true;
        std::vector<ResolvedItem> resolved;
        for (int i = 0; i < itemCount; ++i) {
            PaletteItem item =
                PaletteItem::makeBareItem(uuidNumber(static_cast<std::uint8_t>(number)), PaletteItemKind::app);
            item.id = Uuid::random();
            const std::string name = kApplications[i % std::size(kApplications)];
            item.path = std::string(zelmar::test_paths::simFixtures()) + "/" + name + ".app";
            palette.items.push_back(item);
            ResolvedItem entry{item, Url::fileURL(item.path, DirectoryHint::isDirectory)};
            entry.displayName = name;
            resolved.push_back(std::move(entry));
        }
        palette.clampSectionsToItems();
        std::vector<PaletteConfiguration> palettes = store->palettes();
        palettes.push_back(palette);
        store->setPalettes(palettes);
        PaletteModelServices services;
        services.store = store.get();
        services.presentation = std::make_shared<PalettePresentation>();
        services.applicationOwnership = std::make_shared<test_support::RecordingOwnership>();
        services.iconSizingState = std::make_shared<test_support::TableIconSizing>();
        services.displayName = [](const Url& url) { return url.deletingPathExtension().lastPathComponent(); };
        auto model = PaletteModel::create(palette, std::move(services));
        model->setResolvedItems(std::move(resolved));
        main.runUntilIdle();
        return model;
    }

    struct Window {
        std::shared_ptr<PaletteModel> model;
        std::shared_ptr<PaletteWindowFramePresentation> presentation;
        std::unique_ptr<PaletteRootView> view;
        QImage target;
        // Kept open on `target` from the first presented frame on, as the window's presenter keeps one.
        std::unique_ptr<QPainter> painter;
        bool firstDrawingSettles = true;
    };

    Window makeWindow(std::shared_ptr<PaletteModel> model, Point centre) {
        Window window{std::move(model), PaletteWindowFramePresentation::create(main), nullptr, {}, nullptr, true};
        const PaletteMetrics metrics = window.model->layoutMetrics();
        const std::vector<PaletteLayoutItemKind> kinds = metrics.effectiveLayoutItemKinds();
        const Size size = animatedPresentationSize(metrics, std::vector<double>(kinds.size(), 1.0), kinds, 0);
        const Rect frame(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
        window.presentation->publishTargetFrame(frame.insetBy(-120, -120), frame, std::nullopt);
        PaletteRootViewServices services;
        services.items.animator = &animator;
        services.items.mainExecutor = &main;
        services.items.iconCache = icons.get();
        services.items.iconRenderings = iconRenderings;
        services.items.measurement = &measurement;
        services.items.symbols = &symbols;
        services.items.wallpaper = wallpaperSampler.get();
        services.dragSessions = &drags;
        services.coreAnimation = &coreAnimation;
        PaletteRootViewInputs inputs;
        inputs.model = window.model;
        inputs.dropState = std::make_shared<PaletteDropState>();
        inputs.presentation = window.presentation;
        window.view = std::make_unique<PaletteRootView>(std::move(services), std::move(inputs));
        window.view->setEnvironment(environment);
        const Rect envelope = window.presentation->viewport()->envelopeFrame;
        window.view->resize(static_cast<int>(envelope.width()), static_cast<int>(envelope.height()));
        window.target = QImage((QSizeF(window.view->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        window.target.setDevicePixelRatio(scale);
        draw(window);
        return window;
    }

    void draw(Window& window) {
        QCoreApplication::sendPostedEvents();
        window.target.fill(Qt::transparent);
        window.view->render(&window.target);
    }

    // The whole view drawn into `target` as the program's window presents a frame: the pixels are
    // left as the last frame drew them for the plate to settle, or cleared first where the last
    // frame's drawing did not settle them, and drawn again over a clear where this one does not.
    void present(Window& window) {
        QCoreApplication::sendPostedEvents();
        if (!window.painter) {
            window.painter = std::make_unique<QPainter>(&window.target);
        }
        PaletteRootView& view = *window.view;
        QPainter& painter = *window.painter;
        window.firstDrawingSettles =
            platform::qt::drawFrame(window.target, window.target.rect(), window.firstDrawingSettles, [&] {
                view.paintOnto(painter, view.rect());
            }).settled;
    }

    // Whether `target` holds what a fresh paint of the view over a clear image draws: the kept
    // painter and the pixels left for the plate must not change what a frame shows.
    static bool matchesFreshPaint(Window& window) {
        QImage fresh(window.target.size(), window.target.format());
        fresh.setDevicePixelRatio(window.target.devicePixelRatio());
        fresh.fill(Qt::transparent);
        QPainter painter(&fresh);
        window.view->paintOnto(painter, window.view->rect());
        painter.end();
        return fresh == window.target;
    }

    void step() {
        clock.advance(ui::kFrameInterval);
        main.runUntilIdle();
    }

    ManualExecutor main;
    ManualClock clock;
    ui::Animator animator{clock, main};
    double scale = 2;
    test_support::FakeSystemAppearance appearance;
    std::shared_ptr<ui::Environment> environment = std::make_shared<ui::Environment>(appearance, 2);
    platform::qt::QtTextMeasurement measurement;
    ui::SymbolCatalog symbols;
    platform::sim::SimCoreAnimationFilters coreAnimation;
    std::unique_ptr<ZelmarStore> store;
    std::shared_ptr<ItemIconCache> icons;
    std::shared_ptr<IconRenderings> iconRenderings = std::make_shared<IconRenderings>();
    std::shared_ptr<WallpaperSampler> wallpaperSampler =
        test_support::fixedWallpaperSampler(main, clock, Rect(0, 0, 1920, 1080), bench::gradientWallpaper());
    DragSessionRegistry drags;
};

void MagnifiedPaletteFrames(benchmark::State& state) {
    PaletteViewsFixture fixture;
    fixture.scale = static_cast<double>(state.range(0));
    fixture.environment->setDisplayScale(fixture.scale);
    PaletteViewsFixture::Window window =
        fixture.makeWindow(fixture.makePalette(1, 30, state.range(1) != 0), Point{960, 60});
    const Rect frame = window.presentation->viewport()->targetFrame;
    std::vector<double> frameMilliseconds;
    std::vector<double> cpuMilliseconds;
    int frameNumber = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::processCpuMilliseconds();
        fixture.step();
        const double along = 0.1 + 0.8 * ((frameNumber++ % 120) / 120.0);
        window.presentation->setMagnificationPoint(Point{frame.minX() + frame.width() * along, frame.midY()});
        fixture.present(window);
        const auto end = std::chrono::steady_clock::now();
        frameMilliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        cpuMilliseconds.push_back(bench::processCpuMilliseconds() - cpuStart);
        benchmark::DoNotOptimize(window.target.constBits());
    }
    std::sort(frameMilliseconds.begin(), frameMilliseconds.end());
    std::sort(cpuMilliseconds.begin(), cpuMilliseconds.end());
    state.counters["median_cpu_ms"] = cpuMilliseconds[cpuMilliseconds.size() / 2];
    state.counters["median_frame_ms"] = frameMilliseconds[frameMilliseconds.size() / 2];
    state.counters["p90_frame_ms"] = frameMilliseconds[frameMilliseconds.size() * 9 / 10];
    state.counters["magnification"] = window.view->magnificationProgress();
    if (!PaletteViewsFixture::matchesFreshPaint(window)) {
        state.SkipWithError("the last frame differs from a fresh paint of it");
    }
}
BENCHMARK(MagnifiedPaletteFrames)
    ->ArgNames({"scale", "names"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

void ThreePalettesOfSixtyIcons(benchmark::State& state) {
    PaletteViewsFixture fixture;
    malloc_trim(0);
    const double before = residentMegabytes();
    std::vector<PaletteViewsFixture::Window> windows;
    for (int number = 1; number <= 3; ++number) {
        windows.push_back(fixture.makeWindow(fixture.makePalette(number, 60), Point{960, 60.0 + 200 * number}));
        // A window's backing store is the window system's, not the palette's: drawn, then let go.
        windows.back().target = QImage();
    }
    QImage scratch;
    for (auto _ : state) {
        for (PaletteViewsFixture::Window& window : windows) {
            scratch =
                QImage((QSizeF(window.view->size()) * fixture.scale).toSize(), QImage::Format_ARGB32_Premultiplied);
            scratch.setDevicePixelRatio(fixture.scale);
            scratch.fill(Qt::transparent);
            window.view->render(&scratch);
        }
    }
    scratch = QImage();
    // Settle: whatever is posted runs, and then nothing should be left to wake the main thread.
    for (int frame = 0; frame < 120; ++frame) {
        fixture.step();
    }
    // Freed drawing targets stay in the allocator's heap until trimmed; they are not the palettes'.
    malloc_trim(0);
    const double after = residentMegabytes();
    state.counters["resident_mb"] = after;
    state.counters["palettes_mb"] = after - before;
    // The program gives back the code a burst of drawing ran once its palettes are still; what the
    // process holds after that same give-back.
    platform::linux_host::returnCodePagesToSystem();
    state.counters["at_rest_mb"] = residentMegabytes();
    state.counters["icon_bytes"] = static_cast<double>(fixture.icons->cachedByteCount());
    state.counters["idle_timers"] = static_cast<double>(fixture.clock.pendingTimerCount());
    state.counters["idle_jobs"] = static_cast<double>(fixture.main.pendingCount());
    state.counters["ticking"] = fixture.animator.isTicking() ? 1 : 0;
    // A palette at rest drawn again (a dot or badge changed) makes what it let go at rest anew.
    std::vector<double> repaintMilliseconds;
    PaletteViewsFixture::Window& first = windows.front();
    first.target = QImage((QSizeF(first.view->size()) * fixture.scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    first.target.setDevicePixelRatio(fixture.scale);
    for (int repaint = 0; repaint < 21; ++repaint) {
        const auto start = std::chrono::steady_clock::now();
        fixture.present(first);
        repaintMilliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(repaintMilliseconds.begin(), repaintMilliseconds.end());
    state.counters["rest_repaint_ms"] = repaintMilliseconds[repaintMilliseconds.size() / 2];
    // The pointer comes to it from rest and leaves again: the first frames of a hover make what
    // lies behind the growing plate.
    std::vector<double> hoverMilliseconds;
    const Rect frame = first.presentation->viewport()->targetFrame;
    for (int hover = 0; hover < 9; ++hover) {
        first.presentation->setMagnificationPoint(Point{frame.midX(), frame.midY()});
        double slowest = 0;
        for (int step = 0; step < 2; ++step) {
            const auto start = std::chrono::steady_clock::now();
            fixture.step();
            fixture.present(first);
            slowest = std::max(
                slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        hoverMilliseconds.push_back(slowest);
        first.presentation->setMagnificationPoint(std::nullopt);
        for (int step = 0; step < 60; ++step) {
            fixture.step();
        }
        fixture.present(first);
    }
    std::sort(hoverMilliseconds.begin(), hoverMilliseconds.end());
    state.counters["first_hover_ms"] = hoverMilliseconds[hoverMilliseconds.size() / 2];
}
BENCHMARK(ThreePalettesOfSixtyIcons)->Unit(benchmark::kMillisecond)->Iterations(3);

// The share of a widget its paints covered.
class PaintCoverage final : public QObject {
public:
    double covered = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const auto* widget = static_cast<QWidget*>(watched);
            double area = 0;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
                area += static_cast<double>(rect.width()) * rect.height();
            }
            covered += area / (static_cast<double>(widget->width()) * widget->height());
            ++paints;
        }
        return false;
    }
};

void SweptPaletteWindow(benchmark::State& state) {
    PaletteViewsFixture fixture;
    fixture.scale = 1;
    fixture.environment->setDisplayScale(1);
    PaletteViewsFixture::Window window =
        fixture.makeWindow(fixture.makePalette(1, 30, state.range(1) != 0), Point{960, 60});
    window.view->setRepaintsChangedRegion(state.range(0) != 0);
    QWidget host;
    host.resize(window.view->size());
    window.view->setParent(&host);
    host.show();
    QCoreApplication::processEvents();
    PaintCoverage coverage;
    window.view->installEventFilter(&coverage);
    const Rect frame = window.presentation->viewport()->targetFrame;
    std::vector<double> frameMilliseconds;
    int frameNumber = 0;
    const bool paced = state.range(2) != 0;
    for (auto _ : state) {
        if (paced) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        fixture.step();
        const double along = 0.1 + 0.8 * ((frameNumber++ % 120) / 120.0);
        window.presentation->setMagnificationPoint(Point{frame.minX() + frame.width() * along, frame.midY()});
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        frameMilliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    window.view->removeEventFilter(&coverage);
    window.view->setParent(nullptr);
    std::sort(frameMilliseconds.begin(), frameMilliseconds.end());
    state.counters["median_frame_ms"] = frameMilliseconds[frameMilliseconds.size() / 2];
    state.counters["repainted_share"] = coverage.paints ? coverage.covered / coverage.paints : 0;
    state.counters["paints"] = coverage.paints;
}
BENCHMARK(SweptPaletteWindow)
    ->ArgNames({"partial", "names", "paced"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

} // namespace
} // namespace zelmar

BENCHMARK_MAIN();
