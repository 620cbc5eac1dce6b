// A folder-contents popup's model on a folder of 10,000 entries: the time until its first rows can
// be shown (the folder read on the worker and the first screenful of the displayed list), and the
// time to sort the whole list again after a sort change.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "items/folder_contents/folder_contents_loading.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/world.h"

namespace zelmar::bench {
namespace {

constexpr int kEntryCount = 10'000;
constexpr std::size_t kFirstRows = 40;

// A folder of its own under the system's temporary folder, removed afterwards.
struct ScratchFolder {
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelmar-folder-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

struct FolderFixture {
    FolderFixture() {
        platform::sim::WorldOptions options;
        options.root = temporary.path / "mac";
        options.mainExecutor = &main;
        options.clock = &clock;
        world = std::move(*platform::sim::World::create(platform::sim::Scenario{}, std::move(options)));
        host = platform::sim::makeHost(*world);
        folder = world->root() / "Users" / "Big";
        std::filesystem::create_directories(folder);
        for (int index = 0; index < kEntryCount; ++index) {
            if (index % 10 == 0) {
                std::filesystem::create_directory(folder / ("Folder " + std::to_string(index)));
            } else {
                std::ofstream(folder / ("Document " + std::to_string(index) + ".txt")) << index;
            }
        }
        FolderContentsLoading loading;
        loading.reading = {host.fileSystem.get(),
                           host.fileMetadata.get(),
                           host.volumes.get(),
                           host.extendedAttributes.get(),
                           &clock,
                           {}};
        loading.hiddenMarker = ZelmarVekFolderContentsVisibility::unavailableMarker("none");
        loading.worker = &main;
        loader = folderContentsLoader(std::move(loading));
    }

    std::shared_ptr<FolderContentsSession> makeSession() {
        const Url url = Url::fileURL(folder.string(), DirectoryHint::isDirectory);
        SecurityScopedResourceAccess access{[](const Url&) { return true; }, [](const Url&) {}};
        return FolderContentsSession::make(
            {url, "Big", url, std::make_shared<FolderContentsSortState>(FolderContentsSortSettings{}, true),
             SecurityScopedResourceAccessLease::make(access, url), FileOperations{}, loader, &main});
    }

    ScratchFolder temporary;
    ManualExecutor main;
    ManualClock clock;
    std::unique_ptr<platform::sim::World> world;
    platform::Host host;
    std::filesystem::path folder;
    FolderContentsLoader loader;
};

FolderFixture& fixture() {
    static FolderFixture shared;
    return shared;
}

void BM_FolderContentsTimeToFirstRows(benchmark::State& state) {
    FolderFixture& folder = fixture();
    for (auto _ : state) {
        const auto session = folder.makeSession();
        spawn(folder.main, FolderContentsSession::load(session));
        folder.main.runUntilIdle();
        const FolderContentsSearchResult& shown = session->refreshSearchResult();
        benchmark::DoNotOptimize(shown.entries.size() >= kFirstRows ? &shown.entries[kFirstRows - 1] : nullptr);
    }
}
BENCHMARK(BM_FolderContentsTimeToFirstRows)->Unit(benchmark::kMillisecond);

void BM_FolderContentsSortedList(benchmark::State& state) {
    FolderFixture& folder = fixture();
    const auto session = folder.makeSession();
    spawn(folder.main, FolderContentsSession::load(session));
    folder.main.runUntilIdle();
    bool reversed = false;
    for (auto _ : state) {
        reversed = !reversed;
        session->sortState().setSettings({FolderContentsSortField::name, reversed});
        benchmark::DoNotOptimize(session->refreshSortedEntries().data());
    }
}
BENCHMARK(BM_FolderContentsSortedList)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelmar::bench

BENCHMARK_MAIN();
