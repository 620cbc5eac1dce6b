// Cold start of the application core on the simulated Mac with three stored palettes: from the
// construction of the application delegate (the first thing the program builds once its platform
// exists) until launching has finished: the provisional controller, the Dock recovery, the real
// controller's composition and start sequence, and the executor run idle. Each repetition builds a
// fresh World and stores the palettes before the clock starts. Ten repetitions; the median is the
// figure that counts.

#include "bench/support/bench_fixtures.h"

#include "app/core/app_delegate.h"
#include "platform/sim/apps/sim_application.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/world.h"
#include "store/defaults/user_defaults_backend.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/main_thread.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "support/test_paths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace zelmar::bench {
namespace {

constexpr int kPalettes = 3;
constexpr int kItemsPerPalette = 12;

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelmar-cold-start-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void storeThreePalettes(const platform::Host& host, ManualExecutor& executor, ManualClock& clock,
                        const std::shared_ptr<app::AppQueues>& queues) {
    app::AppController::Inputs inputs;
    inputs.host = &host;
    inputs.mainExecutor = &executor;
    inputs.clock = &clock;
    inputs.queues = queues;
    inputs.backend = std::make_shared<UserDefaultsBackend>(
        host.preferences->domain(host.systemInfo->mainBundle().identifierOrDevelopment()));
    inputs.dockSettingsBackend = inputs.backend;
    const std::shared_ptr<app::AppController> seeding = app::AppController::create(std::move(inputs));
    std::vector<PaletteConfiguration> palettes;
    for (int palette = 0; palette < kPalettes; ++palette) {
        PaletteConfiguration configuration =
            PaletteConfiguration::makeNew("Palette " + std::to_string(palette), numberedUuid(90, palette));
        for (int index = 0; index < kItemsPerPalette; ++index) {
            configuration.items.push_back(makeItem(palette, index));
        }
        palettes.push_back(std::move(configuration));
    }
    seeding->store().setPalettes(std::move(palettes));
    seeding->store().writeDomain(StoreDomain::palettes);
    executor.runUntilIdle();
}

void BM_ColdStartWithThreePalettes(benchmark::State& state) {
    setMainThread();
    // Log lines are kept in memory, as a run without a terminal would not print them.
    const LogCapture quiet(LogLevel::fault);
    for (auto _ : state) {
        ScratchFolder root;
        ManualExecutor executor;
        ManualClock clock;
        platform::sim::WorldOptions options;
        options.root = root.path() / "mac";
        options.fixturesFolder = zelmar::test_paths::simFixtures();
        options.mainExecutor = &executor;
        options.clock = &clock;
        std::unique_ptr<platform::sim::World> world =
            std::move(*platform::sim::World::create(platform::sim::defaultScenario(), std::move(options)));
        const platform::Host host = platform::sim::makeHost(*world);
        // Declared after the World: their threads are joined while what they read still exists.
        const auto queues = std::make_shared<app::AppQueues>();
        storeThreePalettes(host, executor, clock, queues);

        const auto begin = std::chrono::steady_clock::now();
        auto delegate = std::make_unique<app::AppDelegate>(host, executor, clock, queues);
        auto& application = static_cast<platform::sim::SimApplication&>(*host.application);
        application.setDelegate(delegate.get());
        application.finishLaunching();
        executor.runUntilIdle();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        if (delegate->controller()->store().palettes().size() != kPalettes) {
            state.SkipWithError("the stored palettes were not loaded");
        }

        application.setDelegate(nullptr);
        delegate.reset();
        executor.runUntilIdle();
    }
}
BENCHMARK(BM_ColdStartWithThreePalettes)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelmar::bench

BENCHMARK_MAIN();
