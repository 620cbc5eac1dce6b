// Cost of the settings store against the real defaults file: a store of 20 palettes of 200 items,
// 500 item customizations, 30 palette templates and 20 appearance presets, saved once into the
// application's binary property-list preference file (about 6 MB). Times are in milliseconds. As in
// the program, the file is read and its records decoded with three helper threads beside the main
// one.
// - "StoreFullLoad" reads and decodes all of it into a new store (what a start does); "heap_mb" is
//   what the loaded store and its preference values hold on the heap, "file_mb" the file's size.
// - "StoreFileRead" is the part of that which reads the file into property-list values.
// - "StoreWriteOneChangedDomain" is the coalesced write after one palette changed, as the program
//   runs it: its time is what the main thread spends; the file is written by the preferences'
//   writer queue, and "writer_ms" is how long the writer took after the main thread handed over.
// - "StoreFlushOneChangedDomain" is the same change flushed: the main thread waits for the file.
// Releasing a loaded store is left out of every figure.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "bench/support/bench_fixtures.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/concurrent_queue.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/serial_queue.h"
#include "foundation/plist/property_list.h"
#include "platform/linux/preferences/file_preferences.h"
#include "store/defaults/user_defaults_backend.h"
#include "store/zelmar_store.h"

namespace {

using namespace zelmar;
using bench::makeItem;
using bench::numberedUuid;

constexpr int kPaletteCount = 20;
constexpr int kItemsPerPalette = 200;
constexpr int kCustomizationCount = 500;
constexpr int kTemplateCount = 30;
constexpr int kPresetCount = 20;
constexpr std::string_view kDomain = "co.orvento.ZelmarVek";

// With ZELMAR_STORE_BENCH_DISTINCT_BOOKMARKS=1 every palette item's bookmark differs from every
// other, as real ones do (the templates still hold copies of their palettes' items); otherwise
// items at one position share their bookmark's bytes.
bool distinctBookmarks() {
    const char* value = std::getenv("ZELMAR_STORE_BENCH_DISTINCT_BOOKMARKS");
    return value != nullptr && std::string_view(value) == "1";
}

PaletteConfiguration makePalette(int number) {
    PaletteConfiguration palette =
        PaletteConfiguration::makeNew("Palette " + std::to_string(number), numberedUuid(250, 1));
    palette.id = numberedUuid(100, number);
    for (int index = 0; index < kItemsPerPalette; ++index) {
        PaletteItem item = makeItem(number, index);
        if (item.bookmark && distinctBookmarks()) {
            Bytes bookmark = *item.bookmark;
            bookmark[0] = static_cast<std::uint8_t>(number);
            bookmark[1] = static_cast<std::uint8_t>(index >> 8);
            bookmark[2] = static_cast<std::uint8_t>(index);
            item.bookmark = std::move(bookmark);
        }
        palette.items.push_back(std::move(item));
    }
    return palette;
}

// Each customization targets its own existing item, so that loading keeps every one of them.
ItemCustomization makeCustomization(int number) {
    ItemCustomization customization;
    customization.id = numberedUuid(200, number);
    customization.target = ItemCustomizationTarget::paletteItem(
        numberedUuid(100, number % kPaletteCount), numberedUuid(number % kPaletteCount, number / kPaletteCount));
    customization.customName = "Custom name " + std::to_string(number);
    customization.allIcon = CustomIconAssetReference{numberedUuid(201, number), CustomIconAssetFormat::png, true};
    customization.existingIconSquircleScales = {{"all", true}};
    return customization;
}

// The whole store saved once into a fresh preference folder.
class StoreFixture {
public:
    StoreFixture()
        : folder_(std::filesystem::temp_directory_path() / ("zelmar-store-bench-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder_);
        auto store = open();
        std::vector<PaletteConfiguration> palettes;
        for (int number = 0; number < kPaletteCount; ++number) {
            palettes.push_back(makePalette(number));
        }
        std::vector<ItemCustomization> customizations;
        for (int number = 0; number < kCustomizationCount; ++number) {
            customizations.push_back(makeCustomization(number));
        }
        std::vector<PaletteTemplate> templates;
        for (int number = 0; number < kTemplateCount; ++number) {
            PaletteTemplate paletteTemplate;
            paletteTemplate.id = numberedUuid(150, number);
            paletteTemplate.name = "Template " + std::to_string(number);
            paletteTemplate.settings = PaletteTemplateSettings::fromConfiguration(palettes[number % kPaletteCount]);
            templates.push_back(std::move(paletteTemplate));
        }
        std::vector<AppearancePreset> presets;
        for (int number = 0; number < kPresetCount; ++number) {
            presets.push_back(AppearancePreset{numberedUuid(160, number), "Preset " + std::to_string(number), {}});
        }
        store->setPalettes(std::move(palettes));
        store->setItemCustomizations(std::move(customizations));
        store->setPaletteTemplates(std::move(templates));
        store->setAppearancePresets(std::move(presets));
        store->markDirty({ZelmarStore::allDomains.begin(), ZelmarStore::allDomains.end()});
        store->flushPendingWrites();
        // The program's start benchmark (bench/start_bench.py) starts the program on this file.
        if (const char* copy = std::getenv("ZELMAR_STORE_BENCH_SETTINGS")) {
            std::filesystem::copy_file(folder_ / (std::string(kDomain) + ".plist"), copy,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    ~StoreFixture() { std::filesystem::remove_all(folder_); }

    // A store loaded from the file through fresh preferences, so nothing is read from memory.
    // Give the previous store back to `close` first, so that releasing it is not counted.
    std::unique_ptr<ZelmarStore> open() {
        preferences_ = std::make_unique<platform::linux_host::FilePreferences>(
            folder_, main_, AtomicWriteOptions{}, &writer_, PlistReadHelpers{&readers_, kReaders});
        domain_ = preferences_->domain(kDomain);
        ZelmarStore::Configuration configuration;
        configuration.backend = std::make_shared<UserDefaultsBackend>(domain_);
        configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(main_, clock_);
        configuration.codingHelpers = readers();
        return ZelmarStore::load(std::move(configuration));
    }
    void close(std::unique_ptr<ZelmarStore> store) {
        store.reset();
        domain_.reset();
        preferences_.reset();
    }

    // Lets the coalescing delay pass, so the scheduled write runs on the main thread.
    void runScheduledWrite() {
        clock_.advance(ZelmarStore::defaultWriteCoalescingDelay);
        main_.runUntilIdle();
    }
    std::filesystem::path file() const { return folder_ / (std::string(kDomain) + ".plist"); }
    PlistReadHelpers readers() { return {&readers_, kReaders}; }
    double fileMegabytes() const { return static_cast<double>(std::filesystem::file_size(file())) / (1024 * 1024); }
    // Waits until the writer has stored what it was handed.
    void waitForWriter() { static_cast<void>(domain_->synchronize()); }

private:
    std::filesystem::path folder_;
    ManualExecutor main_;
    ManualClock clock_;
    SerialQueue writer_{"preferences writer"};
    // As many helpers as the program reads its settings with.
    static constexpr std::size_t kReaders = 3;
    ConcurrentQueue readers_{"preferences readers", kReaders};
    std::unique_ptr<platform::linux_host::FilePreferences> preferences_;
    std::shared_ptr<platform::PreferenceDomain> domain_;
};

StoreFixture& fixture() {
    static StoreFixture instance;
    return instance;
}

// Bytes in use on the heap now.
double heapMegabytes() {
    return static_cast<double>(::mallinfo2().uordblks) / (1024 * 1024);
}

void StoreFullLoad(benchmark::State& state) {
    StoreFixture& store = fixture();
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = heapMegabytes();
        state.ResumeTiming();
        auto loaded = store.open();
        benchmark::DoNotOptimize(loaded->palettes().size());
        state.PauseTiming();
        heap = heapMegabytes() - before;
        store.close(std::move(loaded));
        state.ResumeTiming();
    }
    // What a loaded store holds on the heap, the preference values it was read from included.
    state.counters["heap_mb"] = heap;
    state.counters["file_mb"] = store.fileMegabytes();
}
BENCHMARK(StoreFullLoad)->Unit(benchmark::kMillisecond);

// The part of a load that reads the file into property-list values.
void StoreFileRead(benchmark::State& state) {
    StoreFixture& store = fixture();
    const std::filesystem::path file = store.file();
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = heapMegabytes();
        state.ResumeTiming();
        Expected<PlistValue, Error> values = readPlistFile(file, store.readers());
        benchmark::DoNotOptimize(values.has_value());
        state.PauseTiming();
        heap = heapMegabytes() - before;
        values = PlistValue();
        state.ResumeTiming();
    }
    state.counters["heap_mb"] = heap;
}
BENCHMARK(StoreFileRead)->Unit(benchmark::kMillisecond);

// Renames the first palette, outside the timing.
void changeOnePalette(ZelmarStore& store, int revision) {
    std::vector<PaletteConfiguration> palettes = store.palettes();
    palettes[0].name = "Renamed " + std::to_string(revision);
    store.setPalettes(std::move(palettes));
}

void StoreWriteOneChangedDomain(benchmark::State& state) {
    StoreFixture& fixture = ::fixture();
    auto store = fixture.open();
    int revision = 0;
    // The first write after a load encodes every record of the domain once; later ones only what
    // changed. Shown apart, measured before the loop.
    const auto firstWrite = std::chrono::steady_clock::now();
    changeOnePalette(*store, ++revision);
    store->markDirty({ZelmarStore::Domain::palettes});
    fixture.runScheduledWrite();
    state.counters["first_write_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - firstWrite).count();
    fixture.waitForWriter();
    double writerMilliseconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changeOnePalette(*store, ++revision);
        state.ResumeTiming();
        store->markDirty({ZelmarStore::Domain::palettes});
        fixture.runScheduledWrite();
        state.PauseTiming();
        const auto handedOver = std::chrono::steady_clock::now();
        fixture.waitForWriter();
        writerMilliseconds +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - handedOver).count();
        state.ResumeTiming();
    }
    state.counters["writer_ms"] = benchmark::Counter(writerMilliseconds, benchmark::Counter::kAvgIterations);
    fixture.close(std::move(store));
}
BENCHMARK(StoreWriteOneChangedDomain)->Unit(benchmark::kMillisecond);

void StoreFlushOneChangedDomain(benchmark::State& state) {
    StoreFixture& fixture = ::fixture();
    auto store = fixture.open();
    int revision = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changeOnePalette(*store, ++revision);
        state.ResumeTiming();
        store->markDirty({ZelmarStore::Domain::palettes});
        store->flushPendingWrites();
    }
    fixture.close(std::move(store));
}
BENCHMARK(StoreFlushOneChangedDomain)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
