// A folder-contents popup's model on folders of 10,000 and 100,000 entries, read on a worker
// thread as the application reads them: the time until its first rows can be shown (the first
// batch taken on the main thread and the first screenful of the displayed list), the time until the
// whole list is shown sorted, and the time to sort the whole list again after a sort change; with
// each, the time the main thread spent on it (main_thread_ms) and its longest single turn
// (longest_turn_ms), which the popup keeps low.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdlib.h>
#include <thread>

#include "bench/support/main_thread_turns.h"
#include "bench/support/numbered_folder.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/concurrent_queue.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "items/folder_contents/folder_contents_loading.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/world.h"

namespace zelmar::bench {
namespace {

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
    explicit FolderFixture(int entryCount) {
        platform::sim::WorldOptions options;
        options.root = temporary.path / "mac";
        options.mainExecutor = &main;
        options.clock = &clock;
        world = std::move(*platform::sim::World::create(platform::sim::Scenario{}, std::move(options)));
        host = platform::sim::makeHost(*world);
        folder = makeNumberedFolder(world->root() / "Users" / "Big", entryCount);
        FolderContentsLoading loading;
        loading.reading = {host.fileSystem.get(),
                           host.fileMetadata.get(),
                           host.volumes.get(),
                           host.extendedAttributes.get(),
                           &clock,
                           {}};
        loading.hiddenMarker = ZelmarVekFolderContentsVisibility::unavailableMarker("none");
        loading.worker = &worker;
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
    // As the application's file work: reads and sorts side by side.
    ConcurrentQueue worker{"folder-bench", 4};
    ManualClock clock;
    std::unique_ptr<platform::sim::World> world;
    platform::Host host;
    std::filesystem::path folder;
    FolderContentsLoader loader;
};

FolderFixture& fixture(int entryCount) {
    static std::map<int, std::unique_ptr<FolderFixture>> shared;
    std::unique_ptr<FolderFixture>& made = shared[entryCount];
    if (!made) {
        made = std::make_unique<FolderFixture>(entryCount);
    }
    return *made;
}

using Milliseconds = MainThreadTurns::Milliseconds;

// The main thread's turns until `done`, as the event loop would take them while the worker reads;
// the views ask for the displayed list after every turn that did something. An idle turn waits a
// little, as the event loop would, so that polling is not counted as work.
template <class Done>
void runMainUntil(ManualExecutor& main, MainThreadTurns& busy, FolderContentsSession& session, Done done) {
    while (!busy(done)) {
        if (busy([&] { return main.runUntilIdle(); }) == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        } else {
            busy([&] { return session.refreshSearchResult().entries().size(); });
        }
    }
}

bool isDone(FolderContentsSession& session) {
    return (session.hasLoaded() && session.refreshSortedEntries().size() == session.rawEntries().size()) ||
           session.errorMessage().has_value();
}

const FolderContentsEntry* firstScreenful(FolderContentsSession& session) {
    const FolderContentsSearchResult& shown = session.refreshSearchResult();
    const std::size_t last = std::min(kFirstRows, shown.entries().size());
    return last == 0 ? nullptr : &shown.entries()[last - 1];
}

// The figures of one opening, averaged over the iterations, in milliseconds.
void BM_FolderContentsOpen(benchmark::State& state) {
    FolderFixture& folder = fixture(static_cast<int>(state.range(0)));
    double firstRows = 0;
    double sortedList = 0;
    MainThreadTurns busy;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto session = folder.makeSession();
        spawn(folder.main, FolderContentsSession::load(session));
        runMainUntil(folder.main, busy, *session, [&] { return !session->rawEntries().empty() || isDone(*session); });
        benchmark::DoNotOptimize(busy([&] { return firstScreenful(*session); }));
        const auto shown = std::chrono::steady_clock::now();
        runMainUntil(folder.main, busy, *session, [&] { return isDone(*session); });
        benchmark::DoNotOptimize(busy([&] { return firstScreenful(*session); }));
        const auto sorted = std::chrono::steady_clock::now();
        if (session->rawEntries().empty()) {
            state.SkipWithError("the folder could not be read");
            break;
        }
        firstRows += Milliseconds(shown - start).count();
        sortedList += Milliseconds(sorted - start).count();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["first_rows_ms"] = firstRows / iterations;
    state.counters["sorted_list_ms"] = sortedList / iterations;
    state.counters["main_thread_ms"] = busy.total.count() / iterations;
    state.counters["longest_turn_ms"] = busy.longest.count();
}
BENCHMARK(BM_FolderContentsOpen)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FolderContentsSortedList(benchmark::State& state) {
    FolderFixture& folder = fixture(static_cast<int>(state.range(0)));
    const auto session = folder.makeSession();
    MainThreadTurns busy;
    spawn(folder.main, FolderContentsSession::load(session));
    runMainUntil(folder.main, busy, *session, [&] { return isDone(*session); });
    if (session->rawEntries().empty()) {
        state.SkipWithError("the folder could not be read");
        return;
    }
    busy = {};
    bool reversed = false;
    for (auto _ : state) {
        reversed = !reversed;
        const FolderContentsSortSettings settings{FolderContentsSortField::name, reversed};
        // The list turned round starts with another entry.
        const Url first = session->refreshSortedEntries().front().url;
        busy([&] { session->sortState().setSettings(settings); });
        runMainUntil(folder.main, busy, *session, [&] { return session->refreshSortedEntries().front().url != first; });
    }
    state.counters["main_thread_ms"] = benchmark::Counter(busy.total.count(), benchmark::Counter::kAvgIterations);
    state.counters["longest_turn_ms"] = busy.longest.count();
}
BENCHMARK(BM_FolderContentsSortedList)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelmar::bench

BENCHMARK_MAIN();
