// A start's saves of resolved items: every item of one palette of 10,000 or 100,000 items is
// saved once, as each resolves, and the saves are stored together in one update, as a pass that
// publishes once stores them. The figure is the whole of it; what one save costs is the figure
// over the items.

#include <benchmark/benchmark.h>

#include "bench/support/bench_store.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "items/resolution/resolved_item_saver.h"

namespace zelmar::bench {
namespace {

struct SavesFixture {
    explicit SavesFixture(int itemCount) {
        store = loadInMemoryStore(main, clock);
        PaletteConfiguration palette = benchPalette();
        std::vector<PaletteItem> items;
        for (int index = 0; index < itemCount; ++index) {
            PaletteItem item = PaletteItem::makeBareItem(numberedUuid(1, index), PaletteItemKind::file);
            item.path = "/Users/someone/Projects/Document " + std::to_string(index);
            items.push_back(std::move(item));
        }
        palette.items = std::move(items);
        store->addPalette(palette, std::nullopt, {});
        paletteID = palette.id;
    }

    // Saves every item with a new path, then stores the saves.
    void saveEveryItem(int round) {
        ResolvedItemSaver saver(*store, {}, main, nullptr);
        const std::vector<PaletteItem> items = store->palette(paletteID)->items;
        for (const PaletteItem& stored : items) {
            ItemResolution resolution{ResolvedItem(stored, Url::fileURL(stored.path))};
            PaletteItem updated = stored;
            updated.path = stored.path + (round % 2 == 0 ? " moved" : "");
            resolution.updatedItem = std::move(updated);
            benchmark::DoNotOptimize(saver.save(paletteID, stored, resolution));
        }
        benchmark::DoNotOptimize(saver.storePending(paletteID));
        main.runUntilIdle();
    }

    ManualExecutor main;
    ManualClock clock;
    std::unique_ptr<ZelmarStore> store;
    Uuid paletteID;
};

void SaveEveryItemOfOnePalette(benchmark::State& state) {
    const int itemCount = static_cast<int>(state.range(0));
    SavesFixture fixture(itemCount);
    int round = 0;
    for (auto _ : state) {
        fixture.saveEveryItem(round++);
    }
    state.counters["items"] = itemCount;
}
BENCHMARK(SaveEveryItemOfOnePalette)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace zelmar::bench

BENCHMARK_MAIN();
