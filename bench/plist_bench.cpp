// Cost of storing palettes: 1,000 palette-sized records (30 fields, a nested list of items)
// through keyed coding into PlistValue and back, and through binary and XML property-list bytes.

#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/plist/property_list.h"

namespace {

using namespace zelmar;

// Times each stage that a list of palette records passes through on its way to bytes and back:
// records to a PlistValue, that value to bytes, bytes to a value, and the value to records, then
// the whole trip in one. The stages share their input through palettes() and encodedPalettes(),
// which build it on first use and keep it for the rest of the run. Encoding and decoding agree
// through equal key names, so the two methods of a record must change together.
constexpr std::size_t kRecordCount = 1000;
constexpr std::size_t kItemsPerRecord = 12;
constexpr int kTextFields = 10;
constexpr int kNumberFields = 10;
constexpr int kFlagFields = 5;

enum class Edge { bottom, left, right };
constexpr RawValueCase<Edge> kEdgeRawValues[] = {
    {Edge::bottom, "bottom"}, {Edge::left, "left"}, {Edge::right, "right"}};
// The parameter has no name because only its type matters: it selects this table for Edge. The
// span points at an array that lives as long as the program, so returning it is valid. A new Edge
// case needs its own row above, or it has no text.
constexpr std::span<const RawValueCase<Edge>> rawValueTable(Edge) {
    return kEdgeRawValues;
}

// Field keys, written once so the records spell no key twice.
std::vector<std::string> fieldKeys(const char* prefix, int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) {
        // The suffix counts from 0, so the number keys run from "iconSizeSetting0" to
        // "iconSizeSetting9".
        keys.push_back(std::string(prefix) + std::to_string(i));
    }
    return keys;
}

// These lists are used for both encoding and decoding, and their lengths come from the same
// constants that makePalettes() fills the records by.
const std::vector<std::string> kTextKeys = fieldKeys("displayNameSetting", kTextFields);
const std::vector<std::string> kNumberKeys = fieldKeys("iconSizeSetting", kNumberFields);
const std::vector<std::string> kFlagKeys = fieldKeys("showsIndicatorSetting", kFlagFields);

struct Item {
    Uuid id;
    std::string kind;
    std::string path;
    std::optional<Bytes> bookmark;
    bool hidden = false;
    std::int64_t position = 0;

    static Item decode(KeyedDecoder& decoder) {
        // The values fill the fields by position, so their order must follow the declarations
        // above. The bookmark may be absent and is read as an optional; the other keys are asked
        // for outright.
        return Item{decoder.decode<Uuid>("id"),          decoder.decode<std::string>("kind"),
                    decoder.decode<std::string>("path"), decoder.decodeIfPresent<Bytes>("bookmark"),
                    decoder.decode<bool>("hidden"),      decoder.decode<std::int64_t>("position")};
    }
    void encode(KeyedEncoder& encoder) const {
        encoder.encode("id", id);
        encoder.encode("kind", kind);
        encoder.encode("path", path);
        encoder.encodeIfPresent("bookmark", bookmark);
        encoder.encode("hidden", hidden);
        encoder.encode("position", position);
    }
};

// 30 fields: identifier, edge, date, 10 texts, 10 numbers, 5 flags, the items and a display set.
struct Palette {
    Uuid id;
    Edge edge = Edge::bottom;
    PlistDate modified;
    std::vector<std::string> texts;
    std::vector<double> numbers;
    std::vector<bool> flags;
    std::vector<Item> items;
    std::set<Uuid> displays;

    // The lists start empty and grow in key order, so entry i again belongs to key i, as encode()
    // expects.
    static Palette decode(KeyedDecoder& decoder) {
        Palette palette;
        palette.id = decoder.decode<Uuid>("id");
        palette.edge = decoder.decode<Edge>("edge");
        palette.modified = decoder.decode<PlistDate>("modified");
        for (const auto& key : kTextKeys) {
            palette.texts.push_back(decoder.decode<std::string>(key));
        }
        for (const auto& key : kNumberKeys) {
            palette.numbers.push_back(decoder.decode<double>(key));
        }
        for (const auto& key : kFlagKeys) {
            palette.flags.push_back(decoder.decode<bool>(key));
        }
        palette.items = decoder.decode<std::vector<Item>>("items");
        palette.displays = decoder.decode<std::set<Uuid>>("displays");
        return palette;
    }
    // The loops run over the keys, not the values, so each list must hold at least as many entries
    // as its key list; a shorter one would be read past its end.
    void encode(KeyedEncoder& encoder) const {
        encoder.encode("id", id);
        encoder.encode("edge", edge);
        encoder.encode("modified", modified);
        for (std::size_t i = 0; i < kTextKeys.size(); ++i) {
            encoder.encode(kTextKeys[i], texts[i]);
        }
        for (std::size_t i = 0; i < kNumberKeys.size(); ++i) {
            encoder.encode(kNumberKeys[i], numbers[i]);
        }
        for (std::size_t i = 0; i < kFlagKeys.size(); ++i) {
            // A vector of bool packs its elements, and reading one can give a proxy type,
            // depending on the library. The cast hands the encoder a plain bool.
            encoder.encode(kFlagKeys[i], static_cast<bool>(flags[i]));
        }
        encoder.encode("items", items);
        encoder.encode("displays", displays);
    }
};

// The identifiers are random, so the bytes differ from run to run, while the number of fields and
// items stays the same.
std::vector<Palette> makePalettes() {
    std::vector<Palette> palettes;
    for (std::size_t p = 0; p < kRecordCount; ++p) {
        Palette palette;
        palette.id = Uuid::random();
        palette.edge = Edge::left;
        // Record p is dated p seconds after the reference date, from 0 to 999, so no two records
        // share a date.
        palette.modified = kPlistReferenceDate + std::chrono::seconds(p);
        for (int i = 0; i < kTextFields; ++i) {
            palette.texts.push_back("Palette " + std::to_string(p) + " setting " + std::to_string(i));
        }
        for (int i = 0; i < kNumberFields; ++i) {
            // The values go from 48.0 to 50.25 in quarter steps, which a double holds exactly.
            palette.numbers.push_back(48.0 + i * 0.25);
        }
        for (int i = 0; i < kFlagFields; ++i) {
            palette.flags.push_back(i % 2 == 0);
        }
        for (std::size_t i = 0; i < kItemsPerRecord; ++i) {
            // Of the 12 items, 0, 3, 6 and 9 carry a bookmark of 64 bytes, and 0, 5 and 10 are
            // hidden, so both the present and the absent case of the optional field are exercised.
            palette.items.push_back(Item{Uuid::random(), "application",
                                         "/Applications/App " + std::to_string(i) + ".app",
                                         i % 3 == 0 ? std::optional<Bytes>(Bytes(64, 7)) : std::nullopt, i % 5 == 0,
                                         static_cast<std::int64_t>(i)});
        }
        palette.displays = {Uuid::random(), Uuid::random()};
        palettes.push_back(std::move(palette));
    }
    return palettes;
}

const std::vector<Palette>& palettes() {
    // Built at the first call and then kept, so every later call returns the same records and the
    // reference stays valid.
    static const std::vector<Palette> value = makePalettes();
    return value;
}

const PlistValue& encodedPalettes() {
    static const PlistValue value = encodePlist(palettes());
    return value;
}

void setCounters(benchmark::State& state, std::size_t bytes = 0) {
    // Throughput is counted in records: 50 iterations report 50,000 items. A byte count of 0, the
    // default, leaves the byte rate out.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRecordCount));
    if (bytes > 0) {
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    }
}

void BM_EncodeRecordsToPlistValue(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(encodePlist(palettes()));
    }
    setCounters(state);
}
BENCHMARK(BM_EncodeRecordsToPlistValue)->Unit(benchmark::kMillisecond);

void BM_DecodeRecordsFromPlistValue(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodePlist<std::vector<Palette>>(encodedPalettes()));
    }
    setCounters(state);
}
BENCHMARK(BM_DecodeRecordsFromPlistValue)->Unit(benchmark::kMillisecond);

void BM_WritePlistBytes(benchmark::State& state) {
    // The argument is the format's enum value as an integer, as registered below, and is cast back
    // here.
    const auto format = static_cast<PlistFormat>(state.range(0));
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = writePlist(encodedPalettes(), format);
        // Each iteration writes the same value, so the size of the last write stands for all of
        // them in the byte rate.
        size = bytes->size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetLabel(format == PlistFormat::binary ? "binary" : "xml");
    setCounters(state, size);
}
BENCHMARK(BM_WritePlistBytes)
    ->Arg(static_cast<int>(PlistFormat::binary))
    ->Arg(static_cast<int>(PlistFormat::xml))
    ->Unit(benchmark::kMillisecond);

void BM_ReadPlistBytes(benchmark::State& state) {
    const auto format = static_cast<PlistFormat>(state.range(0));
    // Written once before the loop, so the iterations time reading alone.
    const Bytes bytes = writePlist(encodedPalettes(), format).value();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readPlist(bytes));
    }
    state.SetLabel(format == PlistFormat::binary ? "binary" : "xml");
    setCounters(state, bytes.size());
}
BENCHMARK(BM_ReadPlistBytes)
    ->Arg(static_cast<int>(PlistFormat::binary))
    ->Arg(static_cast<int>(PlistFormat::xml))
    ->Unit(benchmark::kMillisecond);

// The whole store path: records to binary bytes and back.
void BM_RecordsThroughBinaryPlist(benchmark::State& state) {
    for (auto _ : state) {
        // Nothing is reused between iterations except the source records: each one encodes,
        // writes, reads and decodes anew.
        const Bytes bytes = writePlist(encodePlist(palettes()), PlistFormat::binary).value();
        benchmark::DoNotOptimize(decodePlist<std::vector<Palette>>(readPlist(bytes).value()));
    }
    // A full trip counts as 1,000 records, not 2,000, and reports no byte rate.
    setCounters(state);
}
BENCHMARK(BM_RecordsThroughBinaryPlist)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
