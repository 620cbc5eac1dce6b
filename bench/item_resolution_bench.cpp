// One resolution pass of a 500-item palette of which 50 items changed: the other 450 results are
// reused, the 50 are resolved again (on an in-memory disk, so the figure is the pass machinery,
// the resolver's roads and the store writes, not disk latency), published and saved.

#include <benchmark/benchmark.h>

#include "bench/support/bench_store.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "items/resolution/item_store.h"
#include "support/items/resolver_doubles.h"

namespace zelmar::bench {
namespace {

constexpr int kItemCount = 500;
// Must divide kItemCount without exceeding it: the fixture spaces the changed items 500 / 50 = 10
// apart, at indexes 0, 10, 20 up to 490.
constexpr int kChangedCount = 50;

Task<void> collect(Task<std::optional<ItemStore::Results>> request, std::optional<ItemStore::Results>* out) {
    *out = co_await std::move(request);
}

struct ResolutionFixture {
    ResolutionFixture() {
        store = loadInMemoryStore(main, clock);
        PaletteConfiguration palette = benchPalette();
        for (int index = 0; index < kItemCount; ++index) {
            PaletteItem item = PaletteItem::makeBareItem(numberedUuid(1, index), PaletteItemKind::file);
            item.path = "/Users/someone/Projects/Document " + std::to_string(index);
            item.bookmark = test_support::bookmarkOf(item.path);
            disk.paths.insert(item.path);
            palette.items.push_back(item);
        }
        store->addPalette(palette, std::nullopt, {});
        paletteID = palette.id;
        ItemStore::Dependencies dependencies;
        dependencies.resolution.store = store.get();
        dependencies.resolution.resolver = disk.resolver();
        dependencies.resolution.resolver.diagnostics.emit = {};
        dependencies.resolution.bookmarks = dependencies.resolution.resolver.bookmarks;
        dependencies.resolution.main = &main;
        dependencies.resolution.background = &background;
        itemStore = std::make_unique<ItemStore>(std::move(dependencies));
        // This unforced first pass names no items to refresh and has nothing to reuse; its results
        // are what the timed passes reuse. The dereference needs run() to have delivered results.
        previous = *run(std::nullopt, {}, false);
        for (int index = 0; index < kChangedCount; ++index) {
            changed.insert(numberedUuid(1, index * (kItemCount / kChangedCount)));
        }
    }

    // Runs one request to completion on the calling thread: the task is spawned on main, both
    // executors are drained, and only then is out read.
    std::optional<ItemStore::Results> run(std::optional<std::set<Uuid>> refreshing, ItemStore::Results reusing,
                                          bool force) {
        std::optional<ItemStore::Results> out;
        auto handle =
            spawn(main, collect(itemStore->resolveItems(paletteID, std::move(refreshing), std::move(reusing), force,
                                                        ItemResolutionDiagnostics::Trigger::directoryChange),
                                &out));
        // Work can pass from one executor to the other, so the loop goes on until both are idle at
        // once.
        while (!main.isIdle() || !background.isIdle()) {
            background.runUntilIdle();
            main.runUntilIdle();
        }
        return out;
    }

    // Members are destroyed in reverse order: itemStore, which was given a raw pointer to store,
    // goes first, then store, then the disk, clock and executors.
    ManualExecutor main;
    ManualExecutor background;
    ManualClock clock;
    test_support::FakeDisk disk;
    std::unique_ptr<ZelmarStore> store;
    std::unique_ptr<ItemStore> itemStore;
    Uuid paletteID;
    ItemStore::Results previous;
    std::set<Uuid> changed;
};

void ResolutionPass500Items50Changed(benchmark::State& state) {
    // Static because the library may call this function several times to settle the iteration
    // count; the 500-item set-up then runs once, outside the timed loop.
    static ResolutionFixture fixture;
    for (auto _ : state) {
        // Both arguments are copied for each pass, inside the timing, so every iteration starts
        // from the same changed set and the same earlier results.
        auto results = fixture.run(fixture.changed, fixture.previous, true);
        benchmark::DoNotOptimize(results->size());
    }
    state.counters["items"] = kItemCount;
    state.counters["resolved"] = kChangedCount;
}
BENCHMARK(ResolutionPass500Items50Changed)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelmar::bench

BENCHMARK_MAIN();
