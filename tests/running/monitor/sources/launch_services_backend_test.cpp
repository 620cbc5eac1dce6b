/*
 * Drives the LaunchServices backend against a scripted source and checks when it starts, when it
 * gives up and what it hands to a pass. The fixture's factory supplies the source, and counters on
 * both sides show how often it was made, started and stopped. Error messages are captured as well,
 * since each failed start has to log that NSWorkspace takes over.
 */
#include "running/monitor/sources/launch_services_backend.h"

#include "foundation/logging/log_sink.h"
#include "support/running/launch_services_record_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Records = LaunchServicesBackend::Records;

// Takes the records by value, so the coroutine frame owns its copy and the task does not depend on
// the caller's storage.
Task<std::optional<Records>> ready(std::optional<Records> records) {
    co_return records;
}

// Scripted source that by default starts and reports an empty snapshot. It drops the change
// handler, so the backend hears of no changes from it; tests alter its fields between calls
// instead.
class CountingSource final : public LaunchServicesRunningApplicationSourcing {
public:
    bool startObserving(ChangeHandler) override {
        ++starts;
        return startsObserving;
    }
    std::optional<Records> currentRecords() override { return records; }
    Task<std::optional<Records>> loadCurrentRecords() override { return ready(records); }
    void stopObserving() override { ++stops; }

    bool startsObserving = true;
    // An engaged empty list means that no applications are running, while nullopt means that no
    // snapshot could be read. The backend treats only the latter as a failed start.
    std::optional<Records> records = Records{};
    int starts = 0;
    int stops = 0;
};

// Uses the serial number as the process identifier too, so serial 5 gives process 5 and records
// stay distinct with one number.
LaunchServicesRunningApplicationRecord foreground(std::uint32_t serial, std::string bundleIdentifier) {
    return testing::registryRecord(serial, RunningApplicationType::foreground(), static_cast<std::int32_t>(serial),
                                   std::move(bundleIdentifier));
}

class LaunchServicesBackendTest : public ::testing::Test {
protected:
    LaunchServicesBackend makeBackend() {
        // The factory captures the fixture and reads `provides` when it is called, so a test may
        // change that flag after making the backend but before its first start.
        return LaunchServicesBackend(
            [this]() -> std::shared_ptr<LaunchServicesRunningApplicationSourcing> {
                // Counted before the check, so a call that yields no source is included in the
                // total.
                ++made;
                return provides ? source : nullptr;
            },
            "co.orvento.ZelmarVek.dev");
    }

    std::shared_ptr<CountingSource> source = std::make_shared<CountingSource>();
    bool provides = true;
    int made = 0;
    LogCapture logs{LogLevel::error};
};

TEST_F(LaunchServicesBackendTest, EachFailedStartNamesTheFallbackAndTheSourceIsKept) {
    provides = false;
    LaunchServicesBackend missing = makeBackend();
    EXPECT_FALSE(missing.start([](auto, auto) {}).has_value());

    provides = true;
    LaunchServicesBackend backend = makeBackend();
    source->startsObserving = false;
    EXPECT_FALSE(backend.start([](auto, auto) {}).has_value());
    source->startsObserving = true;
    // The source now starts but has no snapshot, so the backend has to undo the start. This is the
    // one case that adds to `stops`.
    source->records.reset();
    EXPECT_FALSE(backend.start([](auto, auto) {}).has_value());
    source->records = Records{foreground(5, "com.example.a")};
    EXPECT_TRUE(backend.start([](auto, auto) {}).has_value());

    // One call comes from the backend that got no source and one from the second backend, which
    // keeps its source across all three of its starts.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(source->starts, 3);
    EXPECT_EQ(source->stops, 1);
    EXPECT_THAT(logs.messages("app"),
                ElementsAre("Private LaunchServices application observation could not start. Falling back to "
                            "NSWorkspace",
                            "Private LaunchServices application observation could not start. Falling back to "
                            "NSWorkspace",
                            "Private LaunchServices returned no initial application snapshot. Falling back to "
                            "NSWorkspace"));
}

// The full list keeps both records while the eligible list drops "co.orvento.Zelmar", although the
// backend was given a different identifier. Code that needs the whole registry must read
// `allRecords`.
TEST_F(LaunchServicesBackendTest, APassWithoutRecordsReusesTheLastOnesAndKeepsTheEligibleOnes) {
    LaunchServicesBackend backend = makeBackend();
    const Records records{foreground(5, "com.example.a"), foreground(6, "co.orvento.Zelmar")};

    const LaunchServicesBackend::Pass fresh = backend.beginPass(records);
    // Without new records the pass repeats the previous list but is marked as not fresh, so a
    // caller can tell old data from new.
    const LaunchServicesBackend::Pass reused = backend.beginPass(std::nullopt);

    EXPECT_TRUE(fresh.isFresh);
    EXPECT_EQ(fresh.allRecords, records);
    EXPECT_THAT(fresh.eligibleRecords, ElementsAre(records[0]));
    EXPECT_FALSE(reused.isFresh);
    EXPECT_EQ(reused.allRecords, records);
    EXPECT_EQ(backend.lastRecords(), records);

    backend.clear();
    EXPECT_THAT(backend.lastRecords(), IsEmpty());
}

} // namespace
} // namespace zelmar
