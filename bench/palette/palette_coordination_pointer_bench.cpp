// Cost of one pointer move through the input path, as the program wires it: the simulated window
// server's pointer (WorldInput: stamping, the event taps, the delivery log), our end of the event
// stream (InputDispatcher: monitors, tracking areas, window handlers) and the palette windows'
// pointer intake (the local monitor, the tracking area, the hosting view, magnification and the
// global subscription). Three palettes of 60 items on one display (bottom, left and right edges)
// with magnification on; the pointer sweeps back and forth along the bottom palette, and the main
// executor runs idle after every move, as the event loop would before the next one.
// - "PointerMove/3x60/sweep": moves along the bottom palette.
// - "PointerMove/3x60/outside": moves over the desktop, far from every palette.
// - ".../taps": as the program runs: the global pointer monitor's transport is the passive taps on
//   the thread "Zelmar Pointer Input" (the program's EventTapPointerTaps), and the World hands them
//   their copies without waiting. The thread's share is not in Fixture::move: callgrind shows it as
//   the inclusive cost of BackgroundPointerMonitor::runThread.
// - ".../paced": as ".../taps", but each move follows 16 ms without work, as moves do at 60 per
//   second: the processor's caches have by then lost much of what the last move used, and a move
//   costs many times one made straight after the last ("median_us": the median move).
// Times are in microseconds per move. For instruction counts, run it under callgrind and divide the
// inclusive cost of Fixture::move by the moves (20,000 per benchmark, 600 paced).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/pointer/event_tap_pointer_taps.h"
#include "bench/support/coordinated_palettes_fixture.h"
#include "platform/sim/input/world_input.h"

#include "foundation/logging/log_sink.h"

namespace {

using namespace zelmar;
using namespace zelmar::test_support;

constexpr int kItemsPerPalette = 60;
constexpr int kMovesPerPass = 120;
// A fixed count, so that instruction counts compare run to run.
constexpr int kMoves = 20000;

std::vector<bench::CoordinatedPalettes::Palette> palettesOf(const DisplayDirectory& directory) {
    return bench::CoordinatedPalettes::threeMagnifiedPalettes(directory, kItemsPerPalette);
}

// The program's palettes, their windows and the pointer, composed once.
class Fixture {
public:
    explicit Fixture(bool programTaps)
        : palettes_("zelmar-pointer-bench", true,
                    programTaps ? bench::CoordinatedPalettes::MakePassiveTaps([](const platform::Host& host) {
                        return std::make_shared<app::EventTapPointerTaps>(host.eventTaps);
                    })
                                : bench::CoordinatedPalettes::MakePassiveTaps()) {}

    bool compose() {
        if (!palettes_.compose({}, palettesOf)) {
            return false;
        }
        move(Point(700, 500));
        return true;
    }

    // The window of the palette on the bottom edge, in AppKit space.
    Rect bottomPaletteFrame() {
        const PaletteWindowController* controller = palettes_.controllerOn(PaletteEdge::bottom);
        return controller ? controller->panel().window().frame() : Rect();
    }

    // Not inlined, so that callgrind's inclusive cost of it is the cost of the moves.
    [[gnu::noinline]] void move(Point point) {
        palettes_.world().input().move(point);
        palettes_.executor().runUntilIdle();
    }

private:
    bench::CoordinatedPalettes palettes_;
};

// Back and forth between two points, one move per step.
std::vector<Point> pass(Point from, Point to) {
    std::vector<Point> points;
    for (int step = 0; step < kMovesPerPass; ++step) {
        const double t = step < kMovesPerPass / 2 ? step / (kMovesPerPass / 2.0) : 2.0 - step / (kMovesPerPass / 2.0);
        points.emplace_back(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    }
    return points;
}

void Sweep(benchmark::State& state, bool overPalette, bool programTaps, bool paced) {
    const LogCapture quiet(LogLevel::fault);
    Fixture fixture(programTaps);
    if (!fixture.compose()) {
        state.SkipWithError("expected a window for every palette");
        return;
    }
    const Rect frame = fixture.bottomPaletteFrame();
    if (frame.size.width <= 20) {
        state.SkipWithError("the bottom palette has no window");
        return;
    }
    const double y = overPalette ? frame.origin.y + 10 : 500;
    const std::vector<Point> points =
        pass(Point(frame.origin.x + 10, y), Point(frame.origin.x + frame.size.width - 10, y));
    std::size_t index = 0;
    std::vector<double> microseconds;
    microseconds.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        if (paced) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        fixture.move(points[index]);
        microseconds.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        index = (index + 1) % points.size();
    }
    state.SetItemsProcessed(state.iterations());
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
}

BENCHMARK_CAPTURE(Sweep, over, true, false, false)
    ->Name("PointerMove/3x60/sweep")
    ->Iterations(kMoves)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Sweep, outside, false, false, false)
    ->Name("PointerMove/3x60/outside")
    ->Iterations(kMoves)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Sweep, overWithTaps, true, true, false)
    ->Name("PointerMove/3x60/sweep/taps")
    ->Iterations(kMoves)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Sweep, overWithTapsPaced, true, true, true)
    ->Name("PointerMove/3x60/sweep/taps/paced")
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Sweep, outsideWithTaps, false, true, false)
    ->Name("PointerMove/3x60/outside/taps")
    ->Iterations(kMoves)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
