// Cost of delivering a change of the running applications to the application ownership of 12
// palettes: 300 running applications, each palette with 30 pinned application items and 10
// claims (fixed positions) over them. Each iteration delivers a list in which one application
// quit and another launched, to every palette's ownership state, as the central model does.
// - "OwnershipDelivery": the 12 passes of one delivery.
// - "OwnershipPass": one palette's pass alone, on the value.
// Times are in microseconds.

#include <benchmark/benchmark.h>

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "palette_model/content/palette_application_ownership_state.h"
#include "support/palette/palette_content_fixtures.h"

namespace {

using namespace zelmar;
using namespace zelmar::test_support;

constexpr int kPalettes = 12;
constexpr int kRunning = 300;

std::string bundle(int number) {
    return "com.example.app" + std::to_string(number);
}

std::vector<RunningApplicationDescriptor> runningApplications(int generation) {
    std::vector<RunningApplicationDescriptor> running;
    for (int number = 0; number < kRunning; ++number) {
        // One application relaunches each generation: a new process and launch.
        const bool relaunched = number == generation % kRunning;
        const auto ordinal = static_cast<std::uint64_t>(relaunched ? kRunning + generation : number + 1);
        running.push_back(runningApplication(bundle(number), relaunched ? 100000 + generation : 1000 + number, ordinal,
                                             "App " + std::to_string(number)));
    }
    return running;
}

PaletteConfiguration paletteConfiguration(int palette, std::vector<ResolvedItem>& resolved) {
    PaletteConfiguration configuration;
    configuration.id = uuidNumber(0x1000 + static_cast<std::uint64_t>(palette));
    for (int index = 0; index < 30; ++index) {
        const int application = (palette * 25 + index) % kRunning;
        configuration.items.push_back(
            pinnedItem(palette * 100 + index + 1, PaletteItemKind::app, "App " + std::to_string(application)));
        resolved.push_back(resolvedItem(configuration.items.back(), bundle(application)));
    }
    for (int claim = 0; claim < 10; ++claim) {
        configuration.runningApplicationPositions.emplace(bundle((palette * 25 + 30 + claim) % kRunning), claim + 1);
    }
    return configuration;
}

void OwnershipDelivery(benchmark::State& state) {
    ManualExecutor executor;
    ManualClock clock;
    std::vector<std::shared_ptr<PaletteApplicationOwnershipState>> palettes;
    for (int palette = 0; palette < kPalettes; ++palette) {
        std::vector<ResolvedItem> resolved;
        const PaletteConfiguration configuration = paletteConfiguration(palette, resolved);
        auto ownership = PaletteApplicationOwnershipState::create(executor, clock);
        ownership->applyConfiguration(configuration);
        ownership->recordResolvedItems(configuration, resolved);
        palettes.push_back(std::move(ownership));
    }
    std::vector<std::vector<RunningApplicationDescriptor>> lists;
    for (int generation = 0; generation < 64; ++generation) {
        lists.push_back(runningApplications(generation));
    }
    std::size_t generation = 0;
    for (auto _ : state) {
        const auto& running = lists[generation++ % lists.size()];
        for (const auto& ownership : palettes) {
            benchmark::DoNotOptimize(ownership->updateRunningApplications(running));
        }
    }
    executor.runUntilIdle();
}
BENCHMARK(OwnershipDelivery)->Unit(benchmark::kMicrosecond);

void OwnershipPass(benchmark::State& state) {
    std::vector<ResolvedItem> resolved;
    const PaletteConfiguration configuration = paletteConfiguration(0, resolved);
    PaletteApplicationOwnership ownership;
    const auto first = runningApplications(0);
    const auto second = runningApplications(1);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        benchmark::DoNotOptimize(
            ownership.resolve(configuration, resolved, flip ? first : second, MonotonicInstant(0), false));
    }
}
BENCHMARK(OwnershipPass)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
