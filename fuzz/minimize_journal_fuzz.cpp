// The minimize-effect takeover's journal as a start finds it in the application's defaults, judged
// against the Dock's own minimize preferences and the Dock run that is up. Besides "never crash",
// it checks what the launch relies on:
// - a journal that decodes encodes to one that decodes to the same record, and can be stored;
// - the launch's judgement always answers with this in-memory Dock (whose reads never fail), and
//   leaves the stored journal exactly the writer's record; a give-back has a record that shows
//   the takeover, a finished one an idle record;
// - the user's minimize effect always resolves;
// - a start that found nothing outstanding, or finished an earlier give-back, leaves a journal
//   in which the next start finds nothing outstanding either.
//
// The input is a property list dictionary: "defaults" becomes the application's defaults (the
// journal under "macOSDockMinimizationRecovery"), "dock" the Dock's preference domain, "dock run"
// the identity of the running Dock and "boot" the boot session, both in their stored forms.

#include "fuzz_support.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "dock/preferences/minimize/dock_minimization_launch_recovery.h"
#include "dock/preferences/minimize/dock_minimization_ownership.h"
#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"
#include "store/defaults/defaults_backend.h"

namespace {

using namespace zelmar;
using fuzz::require;
using Outcome = DockMinimizationLaunchRecovery::Outcome;

struct Start {
    std::shared_ptr<TransientDefaultsBackend> defaults;
    std::shared_ptr<PlistDictionary> dock;
    std::optional<DockProcessIdentity> dockRun;
    std::optional<Uuid> boot;
};

DockSettingsAccess inMemoryAccess(const Start& start) {
    DockSettingsAccess access;
    access.read = [dock = start.dock](const std::string& key) -> Expected<std::optional<PlistValue>, Error> {
        const PlistValue* value = dock->find(key);
        return value ? std::optional(*value) : std::nullopt;
    };
    access.write = [dock = start.dock](const std::string& key,
                                       const std::optional<PlistValue>& value) -> Expected<void, Error> {
        if (value) {
            dock->set(PlistString(key), *value);
        } else {
            dock->erase(key);
        }
        return {};
    };
    access.dockProcessIdentity = [run = start.dockRun] { return run; };
    access.bootSessionIdentifier = [boot = start.boot] { return boot; };
    return access;
}

DockMinimizationWriter makeWriter(const Start& start, const DockSettingsAccess& access) {
    DockMinimizationWriter writer(access, DockMinimizationPersistence::live(start.defaults));
    // As the session binds it: a pending live change is settled through the Dock's evidence.
    writer.confirmLiveUpdate = [access](const std::string& key, const LiveUpdateRecovery& recovery,
                                        std::function<Expected<void, Error>(const LiveUpdateRecovery&)> persist) {
        return access.awaitLiveUpdate(key, recovery, persist);
    };
    return writer;
}

void checkCoding(const PlistValue& stored) {
    const std::optional<DockMinimizationRecord> record = DockMinimizationRecord::decode(stored);
    if (!record) {
        return;
    }
    const PlistValue encoded = record->encode();
    require(DockMinimizationRecord::decode(encoded) == record);
    require(isValidBinaryPlist(encoded));
}

// One start's judgement; none when it failed.
std::optional<Outcome> judge(const Start& start) {
    const DockSettingsAccess access = inMemoryAccess(start);
    DockMinimizationWriter writer = makeWriter(start, access);
    DockMinimizationLaunchRecovery recovery;
    const Expected<Outcome, Error> outcome = recovery.assess(writer);
    require(outcome.has_value());
    require(recovery.resolveDefaultAnimation(writer).has_value());
    const std::optional<PlistValue> stored = start.defaults->object(kMinimizationJournalKey);
    if (writer.record()) {
        require(stored == writer.record()->encode());
    }
    switch (*outcome) {
    case Outcome::nothingOutstanding:
        require(recovery.completed());
        break;
    case Outcome::finishedWithoutRestart:
        require(recovery.completed() && writer.record() && writer.record()->phase == DockMinimizationPhase::idle);
        break;
    case Outcome::giveBack: {
        const std::optional<DockMinimizationRecord>& record = writer.record();
        require(record &&
                (record->phase != DockMinimizationPhase::idle || record->reloadPending || record->liveUpdatePending));
        break;
    }
    }
    return *outcome;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogSink(std::make_shared<fuzz::DiscardingLogSink>(LogLevel::info));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = readPlist(std::span(data, size));
    const PlistDictionary* input = value ? value->asDictionary() : nullptr;
    if (!input) {
        return 0;
    }
    Start start{std::make_shared<TransientDefaultsBackend>(), std::make_shared<PlistDictionary>(), std::nullopt,
                std::nullopt};
    if (const PlistValue* defaults = input->find("defaults"); defaults && defaults->asDictionary()) {
        for (const auto& [key, entry] : *defaults->asDictionary()) {
            start.defaults->set(key, entry);
        }
    }
    if (const PlistValue* dock = input->find("dock"); dock && dock->asDictionary()) {
        *start.dock = *dock->asDictionary();
    }
    if (const PlistValue* run = input->find("dock run")) {
        start.dockRun = DockProcessIdentity::decode(*run);
    }
    if (const PlistValue* boot = input->find("boot"); boot && boot->asString()) {
        start.boot = Uuid::fromString(*boot->asString());
    }
    if (const std::optional<PlistValue> journal = start.defaults->object(kMinimizationJournalKey)) {
        checkCoding(*journal);
    }

    const std::optional<Outcome> first = judge(start);
    if (first == Outcome::nothingOutstanding || first == Outcome::finishedWithoutRestart) {
        require(judge(start) == Outcome::nothingOutstanding);
    }
    return 0;
}
