// The wallpaper sample as palette views ask for it on the simulated Mac: several times a frame
// (the names, the material, the body's shade), over the World's screens and desktop pictures. With
// "stamp": 1 the sources are kept while the screens' and pictures' revisions stay, as the program
// wires it; with 0 they are read on every call. Reports the time of one call ("ns_per_sample").

#include "palette/wallpaper/wallpaper_sampler.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "platform/sim/sim_host.h"

#include "bench/support/sim_world_fixture.h"
#include "support/palette/fixed_wallpaper_sampler.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace zelmar {
namespace {

struct SimulatedDesktopFixture {
    explicit SimulatedDesktopFixture(bool stamped) {
        std::filesystem::remove_all(root);
        world = bench::defaultSimulatedWorld(root, main, clock);
        host = platform::sim::makeHost(*world);
        sampler = test_support::primedWallpaperSampler(
            main, clock, WallpaperSampler::currentSources(host.screens, host.workspace),
            [](WallpaperCaptureSource) { return test_support::capturedPicture(test_support::plainPicture(200)); },
            stamped ? WallpaperSampler::currentSourcesStamp(host.screens, host.workspace)
                    : WallpaperSampler::SourcesStamp{});
        const platform::ScreenInfo screen = host.screens->screens().front();
        behind = Rect(screen.frame.minX() + 200, screen.frame.minY() + 10, 80, 16);
    }

    ~SimulatedDesktopFixture() {
        sampler.reset();
        host = {};
        world.reset();
        std::filesystem::remove_all(root);
    }

    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zelmar-wallpaper-sample-bench-" + std::to_string(::getpid()));
    ManualExecutor main;
    ManualClock clock;
    std::unique_ptr<platform::sim::World> world;
    platform::Host host;
    std::shared_ptr<WallpaperSampler> sampler;
    Rect behind;
};

void SampledOnTheSimulatedDesktop(benchmark::State& state) {
    SimulatedDesktopFixture fixture(state.range(0) != 0);
    constexpr int kCallsPerIteration = 100;
    bool sampled = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int call = 0; call < kCallsPerIteration; ++call) {
            const std::optional<WallpaperSample> sample = fixture.sampler->sample(fixture.behind.offsetBy(call, 0));
            sampled = sampled && sample.has_value();
            benchmark::DoNotOptimize(sample);
        }
    }
    const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_sample"] = elapsed / (static_cast<double>(state.iterations()) * kCallsPerIteration);
    state.counters["sampled"] = sampled ? 1 : 0;
}
BENCHMARK(SampledOnTheSimulatedDesktop)->ArgName("stamp")->Arg(0)->Arg(1)->Iterations(2000);

} // namespace
} // namespace zelmar

BENCHMARK_MAIN();
