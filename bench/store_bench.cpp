// Cost of the settings store against the real defaults file: a store of 20 palettes of 200 items,
// 500 item customizations, 30 palette templates and 20 appearance presets, saved once into the
// application's binary property-list preference file. "StoreFullLoad" reads and decodes all of it
// into a new store; "StoreWriteOneChangedDomain" writes the palettes domain after one palette
// changed (the whole file is rewritten atomically, as every write is). Times are in milliseconds.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_fixtures.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "platform/linux/file_preferences.h"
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

PaletteConfiguration makePalette(int number) {
    PaletteConfiguration palette =
        PaletteConfiguration::makeNew("Palette " + std::to_string(number), numberedUuid(250, 1));
    palette.id = numberedUuid(100, number);
    for (int index = 0; index < kItemsPerPalette; ++index) {
        palette.items.push_back(makeItem(number, index));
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
    }
    ~StoreFixture() { std::filesystem::remove_all(folder_); }

    // A store loaded from the file through fresh preferences, so nothing is read from memory.
    std::unique_ptr<ZelmarStore> open() {
        preferences_ = std::make_unique<platform::linux_host::FilePreferences>(folder_, main_);
        ZelmarStore::Configuration configuration;
        configuration.backend = std::make_shared<UserDefaultsBackend>(preferences_->domain(kDomain));
        configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(main_, clock_);
        return ZelmarStore::load(std::move(configuration));
    }

private:
    std::filesystem::path folder_;
    ManualExecutor main_;
    ManualClock clock_;
    std::unique_ptr<platform::linux_host::FilePreferences> preferences_;
};

StoreFixture& fixture() {
    static StoreFixture instance;
    return instance;
}

void StoreFullLoad(benchmark::State& state) {
    StoreFixture& store = fixture();
    for (auto _ : state) {
        auto loaded = store.open();
        benchmark::DoNotOptimize(loaded->palettes().size());
    }
}
BENCHMARK(StoreFullLoad)->Unit(benchmark::kMillisecond);

void StoreWriteOneChangedDomain(benchmark::State& state) {
    auto store = fixture().open();
    int revision = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<PaletteConfiguration> palettes = store->palettes();
        palettes[0].name = "Renamed " + std::to_string(++revision);
        store->setPalettes(std::move(palettes));
        state.ResumeTiming();
        store->markDirty({ZelmarStore::Domain::palettes});
        store->flushPendingWrites();
    }
}
BENCHMARK(StoreWriteOneChangedDomain)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
