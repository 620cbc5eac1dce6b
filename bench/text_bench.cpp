/*
 * Times sorting, loose comparison and cutting of text on fixed input, the first two under a fixed
 * locale so that runs stay comparable.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/text/text.h"

namespace {

using namespace zelmar;

std::vector<std::string> sampleNames() {
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        // As 211 is prime and above 200, no number repeats and the names come unsorted: i = 6
        // gives 222 % 211 = 11, "Café 11".
        names.push_back((i % 3 == 0 ? "Caf\u00E9 " : i % 3 == 1 ? "file " : "File ") + std::to_string((i * 37) % 211));
    }
    return names;
}

// Sorting a list of item names, as the settings lists and the Shortcuts library do on every change.
void BM_SortNamesInFileBrowserOrder(benchmark::State& state) {
    const ScopedLocale locale("en_US");
    const std::vector<std::string> names = sampleNames();
    for (auto _ : state) {
        // Without a fresh copy, later passes would sort a list already in order; the copy is timed
        // too.
        std::vector<std::string> sorted = names;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return localizedStandardCompare(a, b) < 0; });
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_SortNamesInFileBrowserOrder);

void BM_EqualsIgnoringCaseAndDiacritics(benchmark::State& state) {
    const ScopedLocale locale("en_US");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            equalsIgnoringCaseAndDiacritics("My Appearance Preset 12", "my appearance pr\u00E9set 12"));
    }
}
BENCHMARK(BM_EqualsIgnoringCaseAndDiacritics);

void BM_GraphemePrefixOfLongName(benchmark::State& state) {
    std::string name;
    for (int i = 0; i < 20; ++i) {
        // Each round adds seven graphemes, the joined emoji being one, so the name has 140, well
        // past the 80 passed below.
        name += "Caf\u00E9 \U0001F469\u200D\U0001F469\u200D\U0001F467 ";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(graphemePrefix(name, 80));
    }
}
BENCHMARK(BM_GraphemePrefixOfLongName);

} // namespace

BENCHMARK_MAIN();
