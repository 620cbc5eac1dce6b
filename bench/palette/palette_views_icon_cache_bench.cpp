// The item icon cache resolving the icons of three palettes of 60 cells each (the simulated
// applications' own icons, folders, documents and the Trash) at 48 points:
//
// - ColdIcons: a new cache; every cell is resolved, the lookups run on their queue, and every cell
//   is resolved again until it shows its preferred icon. It reports the cache's bytes then
//   ("cache_bytes"; the budget is 64 MiB).
// - WarmIcons: the same cells resolved again from a cache that holds them: the fast path of a
//   completed icon under an equal rendering signature.
// Both print the milliseconds of one pass over the 180 cells ("pass_ms").
// - MagnificationRoundTrip: the cells of a magnifying palette of 64-point icons at rest (rendered
//   at 65 points, prepared for the magnified size), then as the pointer enters (rendered at 128
//   points): the first magnified pass ("enter_ms"), the pass after the lookups it started have
//   finished ("settle_ms"), the pass as the pointer leaves ("leave_ms") and as it enters again
//   ("reenter_ms"), with the cache's bytes while magnified ("cache_bytes"). Each phase is its own
//   function, so that callgrind gives its instructions.

#include "bench/support/bench_fixtures.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "icons/cache/composition/item_icon_cache_services.h"
#include "icons/cache/item_icon_cache.h"
#include "layout/geometry/metrics/magnification_layout.h"
#include "platform/linux/images/linux_image_codec.h"
#include "platform/linux/linux_file_metadata.h"
#include "platform/linux/linux_file_system.h"

#include "support/palette/palette_content_fixtures.h"
#include "support/test_paths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace zelmar {
namespace {

using test_support::pinnedItem;

constexpr const char* kApplications[] = {"Mail", "Notes", "Browser", "Music", "Photos", "Terminal", "Finder"};
constexpr double kSize = 48;

std::optional<Bytes> readArtwork(const std::string& name) {
    std::ifstream file(std::string(zelmar::test_paths::iconArtwork()) + "/" + name, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

std::vector<PalettePresentationItem> paletteCells(int palette) {
    std::vector<PalettePresentationItem> cells;
    for (int i = 0; i < 60; ++i) {
        const int number = palette * 60 + i + 1;
        if (i == 59) {
            cells.push_back(test_support::itemCell(pinnedItem(number, PaletteItemKind::trash)));
            continue;
        }
        const PaletteItemKind kind = i % 3 == 0   ? PaletteItemKind::folder
                                     : i % 3 == 1 ? PaletteItemKind::app
                                                  : PaletteItemKind::file;
        PaletteItem item = pinnedItem(number, kind, "Item " + std::to_string(number));
        item.id = Uuid::random();
        item.path = kind == PaletteItemKind::app ? std::string(zelmar::test_paths::simFixtures()) + "/" +
                                                       kApplications[i % std::size(kApplications)] + ".app"
                                                 : std::string(zelmar::test_paths::simFixtures());
        if (kind == PaletteItemKind::file) {
            item.path += "/Mail.app/Contents/Info.plist";
        }
        ResolvedItem resolved{item, Url::fileURL(item.path, directoryHint(kind != PaletteItemKind::file))};
        cells.push_back(test_support::fileCell(resolved));
    }
    return cells;
}

struct IconCacheFixture {
    IconCacheFixture() {
        auto files = std::make_shared<platform::linux_host::LinuxFileSystem>();
        cache = ItemIconCache::create(itemIconCacheEnvironment(ItemIconCacheServices::local(
            files, std::make_shared<platform::linux_host::LinuxBundles>(files),
            std::make_shared<platform::linux_host::LinuxImageCodec>(), readArtwork, queue, main, clock)));
        for (int palette = 0; palette < 3; ++palette) {
            const std::vector<PalettePresentationItem> cells = paletteCells(palette);
            all.insert(all.end(), cells.begin(), cells.end());
        }
    }

    // One pass over every cell; true when every cell showed its preferred icon.
    bool pass(double size = kSize, double ceiling = kSize) {
        cache->retainPresentedItems(all);
        for (const PalettePresentationItem& cell : all) {
            benchmark::DoNotOptimize(
                cache->resolveIcon(cell, size, ceiling, ItemCustomizationAppearance::light, false, false));
        }
        return cache->prepareIcons(all, ceiling, ItemCustomizationAppearance::light, IconPreparationMode::checkOnly,
                                   size);
    }

    void settle() {
        while (queue.runUntilIdle() + main.runUntilIdle() > 0) {
        }
    }

    void resolveCold(double size = kSize, double ceiling = kSize) {
        for (int round = 0; round < 8 && !pass(size, ceiling); ++round) {
            settle();
        }
    }

    ManualExecutor main;
    ManualExecutor queue{"icons"};
    ManualClock clock;
    std::shared_ptr<ItemIconCache> cache;
    // The cells of the three palettes.
    std::vector<PalettePresentationItem> all;
};

void ColdIcons(benchmark::State& state) {
    double bytes = 0;
    double passMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        IconCacheFixture fixture;
        state.ResumeTiming();
        passMs = bench::timedMilliseconds([&] { fixture.resolveCold(); });
        bytes = static_cast<double>(fixture.cache->cachedByteCount());
        state.PauseTiming();
        fixture.cache.reset();
        state.ResumeTiming();
    }
    state.counters["pass_ms"] = passMs;
    state.counters["cache_bytes"] = bytes;
}
BENCHMARK(ColdIcons)->Unit(benchmark::kMillisecond)->Iterations(3);

void WarmIcons(benchmark::State& state) {
    IconCacheFixture fixture;
    fixture.resolveCold();
    double passMs = 0;
    for (auto _ : state) {
        passMs = bench::timedMilliseconds([&] { benchmark::DoNotOptimize(fixture.pass()); });
    }
    state.counters["pass_ms"] = passMs;
    state.counters["cache_bytes"] = static_cast<double>(fixture.cache->cachedByteCount());
}
BENCHMARK(WarmIcons)->Unit(benchmark::kMillisecond);

// A magnifying palette's sizes for 64-point icons at the default amount.
const double kRestingSize = 65;
const double kMagnifiedSize = 128;
const double kCeiling = magnifiedIconSize(64, 0.5);

[[gnu::noinline, gnu::no_icf]] void enterMagnification(IconCacheFixture& fixture) {
    fixture.pass(kMagnifiedSize, kCeiling);
}
[[gnu::noinline, gnu::no_icf]] void settleMagnification(IconCacheFixture& fixture) {
    fixture.settle();
    fixture.pass(kMagnifiedSize, kCeiling);
}
[[gnu::noinline, gnu::no_icf]] void leaveMagnification(IconCacheFixture& fixture) {
    fixture.settle();
    fixture.pass(kRestingSize, kCeiling);
}
[[gnu::noinline, gnu::no_icf]] void reenterMagnification(IconCacheFixture& fixture) {
    fixture.settle();
    fixture.pass(kMagnifiedSize, kCeiling);
}

void MagnificationRoundTrip(benchmark::State& state) {
    std::map<std::string, double> milliseconds;
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        IconCacheFixture fixture;
        fixture.resolveCold(kRestingSize, kCeiling);
        fixture.settle();
        state.ResumeTiming();
        milliseconds["enter_ms"] = bench::timedMilliseconds([&] { enterMagnification(fixture); });
        milliseconds["settle_ms"] = bench::timedMilliseconds([&] { settleMagnification(fixture); });
        bytes = static_cast<double>(fixture.cache->cachedByteCount());
        milliseconds["leave_ms"] = bench::timedMilliseconds([&] { leaveMagnification(fixture); });
        milliseconds["reenter_ms"] = bench::timedMilliseconds([&] { reenterMagnification(fixture); });
        state.PauseTiming();
        fixture.cache.reset();
        state.ResumeTiming();
    }
    for (const auto& [name, value] : milliseconds) {
        state.counters[name] = value;
    }
    state.counters["cache_bytes"] = bytes;
}
BENCHMARK(MagnificationRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace zelmar

BENCHMARK_MAIN();
