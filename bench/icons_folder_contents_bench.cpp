// The folder-contents icon cache loading the row icons of a 500-entry folder (documents, folders
// with and without Finder labels, applications) at 20 points and 2x:
//
// - ColdRows: a new cache; every row asks, the loads run on their queue, and every row has its
//   icon. It reports the cache's bytes then ("cache_bytes"; the budget is 128 MiB).
// - WarmRows: the same rows asked again of a cache that holds them.
// Both print the milliseconds of one pass over the 500 rows ("pass_ms").

#include "bench/support/bench_fixtures.h"
#include "bench/support/sim_world_fixture.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "icons/folder_contents/folder_contents_icon_services.h"
#include "platform/sim/sim_host.h"
#include "support/test_paths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/xattr.h>

namespace zelmar {
namespace {

constexpr int kEntries = 500;

std::optional<Bytes> readArtwork(const std::string& name) {
    std::ifstream file(std::string(zelmar::test_paths::iconArtwork()) + "/" + name, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

Task<void> ask(std::shared_ptr<FolderContentsIconCache> cache, FolderContentsIconCache::Request request, int* loaded) {
    const std::optional<Image> icon = co_await cache->icon(std::move(request), std::nullopt);
    if (icon) {
        ++*loaded;
    }
}

// A folder of the simulated Mac's disk with kEntries entries: documents, and folders with labels.
std::filesystem::path makeFolder(const std::filesystem::path& made) {
    std::filesystem::create_directories(made);
    for (int i = 0; i < kEntries; ++i) {
        const std::filesystem::path entry = made / ("Entry " + std::to_string(i));
        if (i % 4 == 0) {
            std::filesystem::create_directory(entry);
            std::uint8_t info[32] = {};
            info[9] = static_cast<std::uint8_t>((i % 8) << 1);
            ::setxattr(entry.c_str(), "user.com.apple.FinderInfo", info, sizeof info, 0);
        } else {
            std::ofstream(entry.string() + ".txt") << i;
        }
    }
    return made;
}

struct FolderContentsFixture {
    FolderContentsFixture() {
        std::filesystem::remove_all(root);
        world = bench::defaultSimulatedWorld(root, main, clock);
        host = platform::sim::makeHost(*world);
        ItemIconCacheServices services = ItemIconCacheServices::local(host.fileSystem, host.bundles, host.imageCodec,
                                                                      readArtwork, queue, main, clock);
        services.extendedAttributes = host.extendedAttributes;
        services.fileMetadata = host.fileMetadata;
        services.folderStateQueue = &queue;
        cache = FolderContentsIconCache::create(folderContentsIconServices(services, queue));
        for (const auto& entry :
             std::filesystem::directory_iterator(makeFolder(world->hostPath("/Users/Shared/Big")))) {
            FolderContentsIconCache::Request request;
            request.url = Url::fileURL(entry.path().string(), directoryHint(entry.is_directory()));
            request.dimension = 20;
            request.pixelDimension = 40;
            request.kind = entry.is_directory() ? FolderContentsIconKind::folder : FolderContentsIconKind::document;
            rows.push_back(std::move(request));
        }
    }

    // One pass over every row; the number of rows that got an icon.
    int pass() {
        int loaded = 0;
        for (const FolderContentsIconCache::Request& row : rows) {
            (void)spawn(main, ask(cache, row, &loaded));
        }
        while (main.runUntilIdle() + queue.runUntilIdle() > 0) {
        }
        return loaded;
    }

    ~FolderContentsFixture() {
        cache.reset();
        host = {};
        world.reset();
        std::filesystem::remove_all(root);
    }

    ManualExecutor main;
    ManualExecutor queue{"folder contents icons"};
    ManualClock clock;
    std::filesystem::path root = std::filesystem::temp_directory_path() / "zelmar-folder-contents-bench";
    std::unique_ptr<platform::sim::World> world;
    platform::Host host;
    std::shared_ptr<FolderContentsIconCache> cache;
    std::vector<FolderContentsIconCache::Request> rows;
};

void ColdRows(benchmark::State& state) {
    double bytes = 0;
    double passMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<FolderContentsFixture>();
        state.ResumeTiming();
        int loaded = 0;
        passMs = bench::timedMilliseconds([&] { loaded = fixture->pass(); });
        if (loaded != kEntries) {
            state.SkipWithError("a row got no icon");
        }
        bytes = static_cast<double>(fixture->cache->budget().retainedBytes());
        state.PauseTiming();
        fixture.reset();
        state.ResumeTiming();
    }
    state.counters["pass_ms"] = passMs;
    state.counters["cache_bytes"] = bytes;
}
BENCHMARK(ColdRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void WarmRows(benchmark::State& state) {
    FolderContentsFixture fixture;
    (void)fixture.pass();
    double passMs = 0;
    for (auto _ : state) {
        passMs = bench::timedMilliseconds([&] { benchmark::DoNotOptimize(fixture.pass()); });
    }
    state.counters["pass_ms"] = passMs;
    state.counters["cache_bytes"] = static_cast<double>(fixture.cache->budget().retainedBytes());
}
BENCHMARK(WarmRows)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelmar

BENCHMARK_MAIN();
