// Cost of the per-snapshot work on registry records, for a machine running 300 applications with
// 100 exited ones in the registry's exited list: "RecordCacheUpdate" turns one snapshot's reads
// (every tenth one failed) into the published list; "RecordFilterAndNameSort" filters those records
// and sorts their descriptors in name-then-serial order; "IdentityIndexLookup" answers the workspace
// identifier of every running application object, as every pass does.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "model/applications/running_application_descriptor.h"
#include "running/launch_services/launch_services_application_record_cache.h"
#include "running/launch_services/launch_services_record_filter.h"
#include "running/monitor/identity/application_identity_index.h"
#include "running/monitor/running_application_orderings.h"

namespace {

using namespace zelmar;

// Builds one fixed snapshot of serial numbers and metadata results and times three steps on such
// data separately: updating the record cache, filtering and sorting its records, and looking up
// application identities. The first two share makeSnapshot, and the sort benchmark takes its
// records from a single cache update made before its loop. The identity benchmark uses its own
// list of application objects instead.
constexpr std::uint32_t kRunningCount = 300;
constexpr std::uint32_t kExitedCount = 100;

// Derives every field from the serial's low part, so runs are repeatable. Names and bundle
// identifiers repeat every 50 serials: 1, 51 and 101 are all "App 1", which makes the name sort
// fall back on the serial. The type and the background flag vary independently: 7 is
// background-only with the flag false, 14 is background-only with it true.
LaunchServicesRunningApplicationRecord record(std::uint32_t lowPart) {
    LaunchServicesRunningApplicationRecord made;
    made.applicationSerialNumber = {0, lowPart};
    made.processIdentifier = static_cast<std::int32_t>(1000 + lowPart);
    made.applicationType =
        lowPart % 7 == 0 ? RunningApplicationType::backgroundOnly() : RunningApplicationType::foreground();
    made.bundleIdentifier = "com.example.app" + std::to_string(lowPart % 50);
    made.localizedName = "App " + std::to_string(lowPart % 50);
    made.isRunningInBackground = lowPart % 2 == 0;
    return made;
}

struct Snapshot {
    LaunchServicesApplicationRecordCache::SerialNumbers running;
    LaunchServicesApplicationRecordCache::SerialNumbers exited;
    LaunchServicesApplicationRecordCache::MetadataResults metadata;
};

Snapshot makeSnapshot() {
    Snapshot snapshot;
    // Low parts start at 1 and the end is inclusive: 1 to 300 are running, 301 to 400 exited.
    for (std::uint32_t lowPart = 1; lowPart <= kRunningCount + kExitedCount; ++lowPart) {
        const RunningApplicationSerialNumber serial{0, lowPart};
        (lowPart <= kRunningCount ? snapshot.running : snapshot.exited).push_back(serial);
        // Failures fall in both lists, 30 among the running serials and 10 among the exited ones.
        // A failed serial still gets an entry, so the metadata covers all 400.
        if (lowPart % 10 == 0) {
            snapshot.metadata.emplace(serial, LaunchServicesApplicationMetadataFailure::copyFailed(serial));
        } else {
            snapshot.metadata.emplace(serial, record(lowPart));
        }
    }
    return snapshot;
}

void RecordCacheUpdate(benchmark::State& state) {
    const Snapshot snapshot = makeSnapshot();
    // The cache outlives the iterations: only the first update starts from an empty one, and later
    // ones repeat the same snapshot on a cache that has already taken it in.
    LaunchServicesApplicationRecordCache cache;
    for (auto _ : state) {
        auto update = cache.update(snapshot.running, snapshot.exited, snapshot.metadata);
        benchmark::DoNotOptimize(update);
    }
}
BENCHMARK(RecordCacheUpdate)->Unit(benchmark::kMicrosecond);

void RecordFilterAndNameSort(benchmark::State& state) {
    const Snapshot snapshot = makeSnapshot();
    LaunchServicesApplicationRecordCache cache;
    // Copied out of the temporary update, so the records stay valid for the whole loop.
    const auto records = cache.update(snapshot.running, snapshot.exited, snapshot.metadata).records;
    SerialNumberSet foreground;
    for (auto _ : state) {
        // Rebuilt in each iteration because the sort works in place; a kept vector would already
        // be in order the second time. Building the descriptors is therefore part of the figure.
        std::vector<RunningApplicationDescriptor> descriptors;
        for (const auto& kept : eligibleLaunchServicesRecords(records, foreground, "co.orvento.ZelmarVek")) {
            RunningApplicationDescriptor descriptor;
            descriptor.id = {kept.bundleIdentifier, kept.processIdentifier, kept.applicationSerialNumber, std::nullopt};
            descriptor.localizedName = kept.localizedName;
            descriptors.push_back(std::move(descriptor));
        }
        stableSortBy(descriptors, precedesInNameThenSerialOrder);
        benchmark::DoNotOptimize(descriptors);
    }
}
BENCHMARK(RecordFilterAndNameSort)->Unit(benchmark::kMicrosecond);

void IdentityIndexLookup(benchmark::State& state) {
    std::vector<platform::RunningApplicationRef> applications;
    for (std::uint32_t index = 0; index < kRunningCount; ++index) {
        platform::RunningApplication application;
        application.processIdentifier = static_cast<platform::Pid>(1000 + index);
        applications.push_back(std::make_shared<const platform::RunningApplication>(application));
    }
    // Built once outside the timing from the same objects that are looked up below. One iteration
    // is 300 lookups, so the cost of one is the figure divided by 300.
    ApplicationIdentityIndex index = ApplicationIdentityIndex::build(applications);
    for (auto _ : state) {
        for (const auto& application : applications) {
            benchmark::DoNotOptimize(index.identifierForApplication(application));
        }
    }
}
BENCHMARK(IdentityIndexLookup)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
