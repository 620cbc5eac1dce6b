// Cost of loading and saving palettes: 50 stored palettes of 200 items each, read from binary
// property-list bytes into PaletteConfiguration values and written back to bytes. The counter
// "per_palette" is the time for one palette's full round trip.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/bench_fixtures.h"
#include "foundation/plist/property_list.h"
#include "model/palettes/palette_configuration.h"

namespace {

using namespace zelmar;
using bench::numberedUuid;

// One timed iteration handles 50 × 200 = 10,000 items. The count also scales the counter in
// perPalette, so the time per palette stays correct if it changes.
constexpr int kPaletteCount = 50;
constexpr int kItemsPerPalette = 200;

// Takes the shared fixture's item and adds the optional fields, so that they are encoded and
// decoded too.
PaletteItem makeItem(int palette, int index) {
    PaletteItem item = bench::makeItem(palette, index);
    // Application items alone carry a customization identity. It is built from the index only, so
    // the same index gives the same identity in all palettes.
    if (item.kind == PaletteItemKind::app) {
        item.applicationCustomizationIdentifier =
            ApplicationCustomizationIdentifier::bundleIdentifier("com.example.app" + std::to_string(index));
        item.applicationCustomizationFileIdentity = ApplicationCustomizationFileIdentity{"VOLUME-UUID", index};
    }
    // Positions cycle through 1 to 7: index 6 gets 7, index 7 gets 1 again. Many items of a
    // palette therefore share a position.
    item.savedPosition = index % 7 + 1;
    return item;
}

// The suffixes 998 to 1000 lie above the item indices, which end at 199.
PaletteConfiguration makePalette(int number) {
    PaletteConfiguration palette =
        PaletteConfiguration::makeNew("Palette " + std::to_string(number), numberedUuid(number, 999));
    palette.id = numberedUuid(number, 1000);
    for (int index = 0; index < kItemsPerPalette; ++index) {
        palette.items.push_back(makeItem(number, index));
    }
    palette.runningApplicationPositions = {{"com.example.mail", 2}, {"com.example.notes", -1}};
    palette.excludedRunningApplicationBundleIdentifiers = {"com.example.hidden"};
    palette.placements.emplace(ResolutionKey(1920, 1080, 1), PalettePlacement{PaletteAnchor::center, 0, std::nullopt});
    palette.seedDisplayConfiguration(numberedUuid(number, 998), palette.singleDisplayRecordID);
    return palette;
}

// Built on the first call and kept until the program ends, so callers may hold the reference.
// Benchmarks call this before their timed loop, which keeps building and encoding the palettes out
// of the measurement.
const std::vector<Bytes>& storedPalettes() {
    static const std::vector<Bytes> stored = [] {
        std::vector<Bytes> palettes;
        for (int number = 0; number < kPaletteCount; ++number) {
            palettes.push_back(writePlist(encodePlist(makePalette(number)), PlistFormat::binary).value());
        }
        return palettes;
    }();
    return stored;
}

// The rate flag divides the count by the elapsed time and the invert flag turns that into time per
// palette: 10 iterations in 0.5 s are 500 palettes, so 1 ms each. Call it after the loop, since
// iterations() is still 0 before the loop starts.
void perPalette(benchmark::State& state) {
    state.counters["per_palette"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPaletteCount,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PaletteRoundTrip(benchmark::State& state) {
    const std::vector<Bytes>& stored = storedPalettes();
    for (auto _ : state) {
        for (const Bytes& bytes : stored) {
            const PaletteConfiguration palette = decodePlist<PaletteConfiguration>(readPlist(bytes).value());
            Bytes written = writePlist(encodePlist(palette), PlistFormat::binary).value();
            // Keeps the compiler from dropping work whose result is otherwise unused.
            benchmark::DoNotOptimize(written);
        }
    }
    perPalette(state);
}
BENCHMARK(BM_PaletteRoundTrip)->Unit(benchmark::kMillisecond);

// The stages on their own, to see where the time goes.
void BM_PaletteDecodeFromBytes(benchmark::State& state) {
    const std::vector<Bytes>& stored = storedPalettes();
    for (auto _ : state) {
        for (const Bytes& bytes : stored) {
            // The decoded palette is destroyed inside the loop, so its teardown counts towards the
            // time.
            PaletteConfiguration palette = decodePlist<PaletteConfiguration>(readPlist(bytes).value());
            benchmark::DoNotOptimize(palette);
        }
    }
    perPalette(state);
}
BENCHMARK(BM_PaletteDecodeFromBytes)->Unit(benchmark::kMillisecond);

void BM_PaletteEncodeToBytes(benchmark::State& state) {
    // Decoded ahead of the loop, so that only encoding and writing are timed.
    std::vector<PaletteConfiguration> palettes;
    for (const Bytes& bytes : storedPalettes()) {
        palettes.push_back(decodePlist<PaletteConfiguration>(readPlist(bytes).value()));
    }
    for (auto _ : state) {
        for (const PaletteConfiguration& palette : palettes) {
            Bytes written = writePlist(encodePlist(palette), PlistFormat::binary).value();
            benchmark::DoNotOptimize(written);
        }
    }
    perPalette(state);
}
BENCHMARK(BM_PaletteEncodeToBytes)->Unit(benchmark::kMillisecond);

// Times the conversion between property-list values and palettes in both directions. Parsing
// happens before the loop and no bytes are written.
void BM_PaletteRecordOnly(benchmark::State& state) {
    std::vector<PlistValue> values;
    for (const Bytes& bytes : storedPalettes()) {
        values.push_back(readPlist(bytes).value());
    }
    for (auto _ : state) {
        for (const PlistValue& value : values) {
            PlistValue encoded = encodePlist(decodePlist<PaletteConfiguration>(value));
            benchmark::DoNotOptimize(encoded);
        }
    }
    perPalette(state);
}
BENCHMARK(BM_PaletteRecordOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
