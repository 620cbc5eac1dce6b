// The Dock recovery records as a start finds them in the application's defaults, after any earlier
// run, a crash or another program wrote there. Besides "never crash", it checks what the launch
// recovery relies on:
// - every managed override's record is either read or discarded, and a discarded one is gone;
// - a record that reads is written back (`store`, as every application does) as one that reads
//   the same, and its live recovery evidence survives the trip;
// - the read repairs in one go: a second start over what the first left reads the same records
//   and writes nothing.
//
// The input is a property list whose top-level dictionary becomes the application's defaults.

#include "counting_defaults_backend.h"
#include "fuzz_support.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "dock/preferences/overrides/dock_override_table.h"
#include "dock/preferences/records/dock_recovery_records.h"
#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"
#include "store/defaults/defaults_backend.h"

namespace {

using namespace zelmar;
using fuzz::CountingBackend;
using fuzz::require;

// What one start reads: each override's record as it would be written again, or none.
std::map<std::string, std::optional<PlistValue>> readAll(DockRecoveryRecords& records,
                                                         const std::shared_ptr<CountingBackend>& backend) {
    std::map<std::string, std::optional<PlistValue>> read;
    for (const PreferenceOverride& override : managedDockOverrides()) {
        const std::optional<SavedPreference> record = records.savedPreference(override);
        if (!record) {
            require(!backend->object(override.recoveryKey));
        }
        read[override.recoveryKey] = record ? std::optional(record->dictionary()) : std::nullopt;
    }
    return read;
}

void checkStoredAgain(const SavedPreference& record, const PreferenceOverride& override) {
    auto backend = std::make_shared<CountingBackend>();
    DockRecoveryRecords records(backend);
    records.store(record, override);
    const std::optional<SavedPreference> again = records.savedPreference(override);
    if (!backend->object(override.recoveryKey)) {
        // A finished restoration is stored as its removal.
        require(!again && record.restorationVerified && !record.reloadPending && !record.liveUpdatePending);
        return;
    }
    require(again.has_value());
    require(again->dictionary() == record.dictionary());
    require(again->liveRecovery == record.liveRecovery);
    require(isValidBinaryPlist(record.dictionary()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogSink(std::make_shared<fuzz::DiscardingLogSink>(LogLevel::info));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::shared_ptr<CountingBackend> backend = fuzz::countingBackendFrom(std::span(data, size));
    if (!backend) {
        return 0;
    }
    DockRecoveryRecords first(backend);
    const auto read = readAll(first, backend);
    for (const PreferenceOverride& override : managedDockOverrides()) {
        if (const std::optional<PlistValue>& stored = read.at(override.recoveryKey)) {
            DockRecoveryRecords records(std::make_shared<TransientDefaultsBackend>());
            records.defaults()->set(override.recoveryKey, *stored);
            const std::optional<SavedPreference> record = records.savedPreference(override);
            require(record.has_value());
            checkStoredAgain(*record, override);
        }
    }

    backend->writes = 0;
    DockRecoveryRecords second(backend);
    require(readAll(second, backend) == read);
    require(backend->writes == 0);
    require(!second.needsRecordSynchronization());
    return 0;
}
