// Costs of observable properties: assignments with and without live trackings, reads inside and
// outside a tracking scope, and arming a tracking over several properties.

#include "foundation/observation/observation_tracking.h"
#include "foundation/observation/observed.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zelmar {
namespace {

// A tracking that re-arms itself from its handler, as a view does that re-renders on every change.
class SelfRearming {
public:
    explicit SelfRearming(Observed<std::int64_t>& property) : property_(property) { arm(); }

private:
    void arm() {
        handle_ = withObservationTracking([this] { property_.get(); }, [this] { arm(); });
    }

    Observed<std::int64_t>& property_;
    ObservationHandle handle_;
};

void setUnchanged(benchmark::State& state) {
    Observed<std::int64_t> property{1};
    std::vector<ObservationHandle> trackings;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        trackings.push_back(withObservationTracking([&] { property.get(); }, [] {}));
    for (auto _ : state)
        property.set(1);
    if (!trackings.empty() && !trackings.front().isActive())
        state.SkipWithError("trackings fired on an unchanged value");
}
BENCHMARK(setUnchanged)->Arg(0)->Arg(1)->Arg(4);

// Every iteration changes the value; each tracking fires and re-arms.
void setChanged(benchmark::State& state) {
    Observed<std::int64_t> property{0};
    std::vector<std::unique_ptr<SelfRearming>> trackings;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        trackings.push_back(std::make_unique<SelfRearming>(property));
    std::int64_t value = 0;
    for (auto _ : state)
        property.set(++value);
    benchmark::DoNotOptimize(property.get());
}
BENCHMARK(setChanged)->Arg(0)->Arg(1)->Arg(4);

void getOutsideTracking(benchmark::State& state) {
    Observed<std::int64_t> property{42};
    for (auto _ : state)
        benchmark::DoNotOptimize(property.get());
}
BENCHMARK(getOutsideTracking);

// Repeated reads of one property inside one scope: each after the first is a recorded duplicate.
void getInsideTracking(benchmark::State& state) {
    Observed<std::int64_t> property{42};
    ObservationHandle handle = withObservationTracking(
        [&] {
            for (auto _ : state)
                benchmark::DoNotOptimize(property.get());
        },
        [] {});
    benchmark::DoNotOptimize(handle.isActive());
}
BENCHMARK(getInsideTracking);

// A whole tracking: run apply over N properties, arm, then cancel.
void trackAndCancel(benchmark::State& state) {
    std::vector<std::unique_ptr<Observed<std::int64_t>>> properties;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        properties.push_back(std::make_unique<Observed<std::int64_t>>(i));
    for (auto _ : state) {
        ObservationHandle handle = withObservationTracking(
            [&] {
                for (const auto& property : properties)
                    benchmark::DoNotOptimize(property->get());
            },
            [] {});
        benchmark::DoNotOptimize(handle.isActive());
    }
}
BENCHMARK(trackAndCancel)->Arg(1)->Arg(8)->Arg(64);

} // namespace
} // namespace zelmar

BENCHMARK_MAIN();
