// What importing template documents costs, on the documents that made it costly:
// - "TemplateImportIntoStore": 5,000 templates imported into a store that holds 5,000 (loaded from
//   its settings file, as at launch), each named like a stored one, as one call of the store on the
//   main thread (free names, the one change of the stored list and the write of the settings at
//   once, the file itself stored on the writer's thread): "turn_ms" is that main-thread turn.
// - "TemplateZerosDocumentRead": a document of one template and four entries nothing names, each
//   255 MB of zeros (about 1 MB on disk), read as the import window reads it; "peak_mb" is the
//   process's peak resident memory during the read, "document_mb" the document's size.
// - "TemplateHugeIconDocumentImport": a document whose one icon is a PNG of 16,384 by 16,384
//   pixels (a few KB on disk), read, then its icon checked as the import checks it before storing;
//   "peak_mb" as above, "refused" 1 when the icon is refused.
// Documents are made at run time; the peak is reset (/proc/self/clear_refs) before each read.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "bench/support/bench_fixtures.h"
#include "bench/support/main_thread_turns.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/concurrent_queue.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/serial_queue.h"
#include "items/customization/icons/custom_icon_asset_files.h"
#include "items/customization/templates/palette_template_archive_format.h"
#include "items/customization/templates/palette_template_zip.h"
#include "platform/linux/images/linux_image_codec.h"
#include "platform/linux/preferences/file_preferences.h"
#include "store/defaults/user_defaults_backend.h"
#include "store/zelmar_store.h"
#include "support/images/png_files.h"

namespace {

using namespace zelmar;
using bench::numberedUuid;

constexpr int kTemplates = 5000;
constexpr int kItemsPerTemplate = 8;

const platform::ImageCodec& codec() {
    static const platform::linux_host::LinuxImageCodec instance;
    return instance;
}

// Resident memory figures of this process, in MB: "VmHWM" (the peak) or "VmRSS".
double residentMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) {
            return std::stod(line.substr(field.size() + 1)) / 1024;
        }
    }
    return 0;
}

void resetPeakResident() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

PaletteTemplate makeTemplate(int group, int number) {
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Template " + std::to_string(number), Uuid());
    for (int index = 0; index < kItemsPerTemplate; ++index) {
        palette.items.push_back(bench::makeItem(number % 200, index));
    }
    PaletteTemplate made;
    made.id = numberedUuid(group, number);
    made.name = "Template " + std::to_string(number % 100);
    made.settings = PaletteTemplateSettings::fromConfiguration(palette);
    return made;
}

// The store as the program loads it from the settings folder, with its threads.
struct LoadedStore {
    explicit LoadedStore(const std::filesystem::path& folder)
        : preferences(folder, main, AtomicWriteOptions{}, &writer, PlistReadHelpers{&readers, 3}) {
        ZelmarStore::Configuration configuration;
        configuration.backend = std::make_shared<UserDefaultsBackend>(preferences.domain("co.orvento.ZelmarVek"));
        configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(main, clock);
        configuration.codingHelpers = {&coding, 3};
        configuration.homeFolder = [] {
            return std::optional(Url::fileURL("/Users/someone", DirectoryHint::isDirectory));
        };
        store = ZelmarStore::load(std::move(configuration));
    }
    ~LoadedStore() { store.reset(); }

    ManualExecutor main;
    ManualClock clock;
    SerialQueue writer{"preferences writer"};
    ConcurrentQueue readers{"preferences readers", 3};
    ConcurrentQueue coding{"store coding", 3};
    platform::linux_host::FilePreferences preferences;
    std::unique_ptr<ZelmarStore> store;
};

void TemplateImportIntoStore(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("zelmar-template-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::vector<PaletteTemplate> stored;
        std::vector<PaletteTemplate> imported;
        for (int number = 0; number < kTemplates; ++number) {
            stored.push_back(makeTemplate(1, number));
            imported.push_back(makeTemplate(2, number));
        }
        {
            LoadedStore earlier(folder);
            earlier.store->setPaletteTemplates(std::move(stored));
            earlier.store->markDirty({ZelmarStore::Domain::paletteTemplates});
            earlier.store->flushPendingWrites();
        }
        auto loaded = std::make_unique<LoadedStore>(folder);
        ZelmarStore& store = *loaded->store;
        bench::MainThreadTurns turns;
        state.ResumeTiming();
        turns([&] { benchmark::DoNotOptimize(store.importPaletteTemplates(imported).value().size()); });
        state.counters["turn_ms"] = turns.longest.count();
        state.counters["stored"] = static_cast<double>(store.paletteTemplates().size());
        state.PauseTiming();
        loaded.reset();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
}
BENCHMARK(TemplateImportIntoStore)->Unit(benchmark::kMillisecond)->Iterations(1);

PaletteTemplate plainTemplate() {
    PaletteTemplate made;
    made.id = numberedUuid(3, 1);
    made.name = "Work";
    PaletteTemplateSettings settings;
    settings.items = {PaletteItem::makeDivider(numberedUuid(4, 1))};
    made.settings = settings;
    return made;
}

Bytes zerosDocument() {
    auto entries = *PaletteTemplateZIP::readEntries(
        *PaletteTemplateZIP::encode(PaletteTemplateArchive{1, {plainTemplate()}, {}}, codec()));
    for (int index = 1; index <= 4; ++index) {
        entries["zeros/" + std::to_string(index)] = Bytes(255u << 20, 0);
    }
    return *PaletteTemplateZIP::makeArchiveData(entries);
}

void TemplateZerosDocumentRead(benchmark::State& state) {
    const Bytes document = zerosDocument();
    for (auto _ : state) {
        resetPeakResident();
        const auto decoded = PaletteTemplateZIP::decode(document, codec());
        state.counters["peak_mb"] = residentMegabytes("VmHWM");
        state.counters["read"] = decoded ? 1 : 0;
    }
    state.counters["document_mb"] = static_cast<double>(document.size()) / (1 << 20);
}
BENCHMARK(TemplateZerosDocumentRead)->Unit(benchmark::kMillisecond)->Iterations(1);

Bytes hugeIconDocument() {
    PaletteTemplate withIcon = plainTemplate();
    const Uuid asset = numberedUuid(5, 1);
    ItemCustomization customization;
    customization.id = numberedUuid(6, 1);
    customization.target = ItemCustomizationTarget::paletteItem(numberedUuid(7, 1), numberedUuid(4, 1));
    customization.allIcon = CustomIconAssetReference{asset, CustomIconAssetFormat::png, false};
    withIcon.itemCustomizations = {customization};
    const Bytes icon = test_support::oneBitPNGOfZeros(16384, 16384);
    return *PaletteTemplateZIP::encode(
        PaletteTemplateArchive{1, {withIcon}, {{asset, CustomIconAssetFormat::png, {{"", icon}}, std::nullopt}}},
        codec());
}

void TemplateHugeIconDocumentImport(benchmark::State& state) {
    const Bytes document = hugeIconDocument();
    for (auto _ : state) {
        resetPeakResident();
        const auto decoded = PaletteTemplateZIP::decode(document, codec());
        bool refused = !decoded;
        for (const auto& asset : decoded ? decoded->iconAssets : std::vector<CustomIconArchiveAsset>{}) {
            refused = refused || !isDecodableIconImage(asset.files.at(""), asset.format, codec());
        }
        state.counters["peak_mb"] = residentMegabytes("VmHWM");
        state.counters["refused"] = refused ? 1 : 0;
    }
    state.counters["document_kb"] = static_cast<double>(document.size()) / 1024;
}
BENCHMARK(TemplateHugeIconDocumentImport)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
