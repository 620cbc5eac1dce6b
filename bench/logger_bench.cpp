/*
 * Times two log calls through a sink that throws its records away: a debug line below the sink's
 * minimum level, and an error line that is formatted and written. Each benchmark swaps its sink in
 * before the loop and puts the previous one back afterwards, so the order of the benchmarks does
 * not matter.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/logging/loggers.h"

namespace {

using namespace zelmar;

class DiscardingSink final : public LogSink {
public:
    explicit DiscardingSink(LogLevel minimum) : LogSink(minimum) {}
    // Using the message pointer here keeps the compiler from discarding the text as unused.
    void write(const LogRecord& record) override { benchmark::DoNotOptimize(record.message.data()); }
};

// A debug line while debug is off: the cost every hot path pays for its diagnostics.
void BM_DroppedDebugLine(benchmark::State& state) {
    const auto previous = setLogSink(std::make_shared<DiscardingSink>(LogLevel::info));
    const std::string name = "Palette 1";
    for (auto _ : state) {
        Loggers::windows.debug("Layout of %{public}s took %{public}.3f ms with %{public}ld items", name, 0.25, 12L);
    }
    setLogSink(previous);
}
BENCHMARK(BM_DroppedDebugLine);

void BM_FormattedErrorLine(benchmark::State& state) {
    const auto previous = setLogSink(std::make_shared<DiscardingSink>(LogLevel::debug));
    const std::string name = "Palette 1";
    const Error error = Error::cocoa(CocoaError::coderReadCorrupt, "The data is corrupt.");
    for (auto _ : state) {
        Loggers::storage.error("Could not decode %{public}s at %{public}s: %{public}@", name, "palettes.0", error);
    }
    setLogSink(previous);
}
BENCHMARK(BM_FormattedErrorLine);

} // namespace

BENCHMARK_MAIN();
