/*
 * Captures the Dock's minimize preferences, turns the takeover's record into a property list and
 * back, and builds the takeover's errors. One table of managed preferences drives both the capture
 * and the check of a stored snapshot, so changing it also changes which stored journals are
 * accepted. Decoding goes from the version to the required fields and then to those that depend on
 * the version, and a record is filled in only after the required fields have passed.
 */
#include "dock/preferences/minimize/dock_minimization_journal.h"

#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"

#include <algorithm>

namespace zelmar {

namespace {

constexpr std::string_view kVersion = "version";
constexpr std::string_view kTransaction = "transactionID";
constexpr std::string_view kOriginals = "originals";
constexpr std::string_view kPhase = "phase";
constexpr std::string_view kReloadPending = "reloadPending";
constexpr std::string_view kLiveUpdatePending = "liveUpdatePending";
constexpr std::string_view kRestorationIdentity = "restorationDockIdentity";

// Null stands for a missing entry as well as one of another type, so a number 1 is not taken for
// true, and after one null check a caller can dereference asBool.
const PlistValue* booleanEntry(const PlistDictionary& dictionary, std::string_view key) {
    const PlistValue* value = dictionary.find(key);
    return value && value->isBoolean() ? value : nullptr;
}

} // namespace

// Built on the first call and then shared by reference. The speed is a real 0.0, which the
// give-back relies on when it compares an integer 0 by value.
const std::vector<ManagedMinimizationPreference>& managedMinimizationPreferences() {
    static const std::vector<ManagedMinimizationPreference> preferences = {
        {"genie-speed", PlistValue(0.0)},
        {"mineffect", PlistValue("genie")},
        {"minimize-to-application", PlistValue(true)},
    };
    return preferences;
}

// An absent value does not count as zero, and a Boolean is turned away before its number is asked
// for, so false does not pass as 0.
bool isZeroDockNumber(const std::optional<PlistValue>& value) {
    return value && !value->isBoolean() && value->asNumber() == 0.0;
}

// An unknown key and a key saved as not present both give none, so the result alone does not tell
// them apart.
std::optional<PlistValue> DockMinimizationSnapshot::original(std::string_view key) const {
    const PlistValue* entry = values.find(key);
    const PlistValue* value = entry ? entry->find("value") : nullptr;
    return value ? std::optional(*value) : std::nullopt;
}

Expected<DockMinimizationSnapshot, Error> DockMinimizationSnapshot::capture(const DockSettingsAccess& access) {
    DockMinimizationSnapshot snapshot;
    for (const ManagedMinimizationPreference& preference : managedMinimizationPreferences()) {
        const Expected<std::optional<PlistValue>, Error> read = access.read(preference.key);
        if (!read) {
            return unexpected(read.error());
        }
        // An absent preference still gets an entry, because decode refuses a snapshot that lacks a
        // managed key.
        PlistDictionary entry;
        entry.set("present", PlistValue(read->has_value()));
        if (*read) {
            entry.set("value", **read);
        }
        snapshot.values.set(PlistString(preference.key), PlistValue(std::move(entry)));
    }
    return snapshot;
}

std::optional<DockMinimizationSnapshot> DockMinimizationSnapshot::decode(const PlistValue& stored) {
    const PlistDictionary* values = stored.asDictionary();
    const std::vector<ManagedMinimizationPreference>& managed = managedMinimizationPreferences();
    // The equal count, together with the lookup of each managed key below, rules out foreign keys:
    // a fourth entry beside the three fails here, a renamed one fails in the loop.
    if (!values || values->size() != managed.size()) {
        return std::nullopt;
    }
    for (const ManagedMinimizationPreference& preference : managed) {
        const PlistValue* entry = values->find(preference.key);
        const PlistDictionary* fields = entry ? entry->asDictionary() : nullptr;
        const PlistValue* present = fields ? booleanEntry(*fields, "present") : nullptr;
        // The flag and the value must agree: true without a value, or false with one, rejects the
        // whole snapshot.
        if (!present || *present->asBool() != fields->contains("value") || !isValidBinaryPlist(*entry)) {
            return std::nullopt;
        }
    }
    return DockMinimizationSnapshot{*values};
}

PlistValue DockMinimizationRecord::encode() const {
    PlistDictionary journal;
    // The version is 2 even for a record decoded from version 1, so the next save moves an old
    // journal to the newer form.
    journal.set(PlistString(kVersion), PlistValue(2));
    journal.set(PlistString(kTransaction), PlistValue(identifier.uuidString()));
    journal.set(PlistString(kOriginals), PlistValue(snapshot.values));
    journal.set(PlistString(kPhase), PlistValue(rawValue(phase)));
    journal.set(PlistString(kReloadPending), PlistValue(reloadPending));
    journal.set(PlistString(kLiveUpdatePending), PlistValue(liveUpdatePending));
    if (restorationDockIdentity) {
        journal.set(PlistString(kRestorationIdentity), restorationDockIdentity->dictionary());
    }
    // The recovery data goes into this same dictionary, not a nested one, so its keys must not
    // clash with those set above.
    liveRecovery.write(journal);
    return PlistValue(std::move(journal));
}

std::optional<DockMinimizationRecord> DockMinimizationRecord::decode(const PlistValue& stored) {
    const PlistDictionary* journal = stored.asDictionary();
    if (!journal) {
        return std::nullopt;
    }
    const PlistValue* version = journal->find(kVersion);
    // A Boolean version leaves the number empty, and an empty number equals neither 1 nor 2, so it
    // is refused below.
    const std::optional<double> number = version && !version->isBoolean() ? version->asNumber() : std::nullopt;
    if (number != 1.0 && number != 2.0) {
        return std::nullopt;
    }
    const PlistValue* transaction = journal->find(kTransaction);
    const std::optional<Uuid> identifier =
        transaction && transaction->asString() ? Uuid::fromString(*transaction->asString()) : std::nullopt;
    const PlistValue* originals = journal->find(kOriginals);
    const std::optional<DockMinimizationSnapshot> snapshot =
        originals ? DockMinimizationSnapshot::decode(*originals) : std::nullopt;
    const PlistValue* phaseText = journal->find(kPhase);
    const std::optional<DockMinimizationPhase> phase =
        phaseText && phaseText->asString() ? fromRawValue<DockMinimizationPhase>(*phaseText->asString()) : std::nullopt;
    const PlistValue* reloadPending = booleanEntry(*journal, kReloadPending);
    // The reload flag is still a pointer here: the test asks whether it exists as a Boolean, and a
    // stored false passes.
    if (!identifier || !snapshot || !phase || !reloadPending) {
        return std::nullopt;
    }
    DockMinimizationRecord record;
    record.identifier = *identifier;
    record.snapshot = *snapshot;
    record.phase = *phase;
    record.reloadPending = *reloadPending->asBool();
    if (*number == 2.0) {
        const PlistValue* live = booleanEntry(*journal, kLiveUpdatePending);
        // Version 2 must carry the flag itself; it is not derived from the phase as for version 1,
        // where "applying" gives true and "active" gives false.
        if (!live) {
            return std::nullopt;
        }
        record.liveUpdatePending = *live->asBool();
    } else {
        // The first form wrote no flag; a live change could only be under way while writing values.
        record.liveUpdatePending =
            record.phase == DockMinimizationPhase::applying || record.phase == DockMinimizationPhase::restoring;
    }
    // A missing entry is normal, since encode leaves it out when there is no identity, and logs
    // nothing.
    if (const PlistValue* evidence = journal->find(kRestorationIdentity)) {
        record.restorationDockIdentity = DockProcessIdentity::decode(*evidence);
        if (!record.restorationDockIdentity) {
            Loggers::dock.error("Invalid Dock replacement evidence in macOS minimization recovery journal");
        }
    }
    record.liveRecovery = LiveUpdateRecovery::decode(*journal);
    return record;
}

Error minimizationError(DockMinimizationFailure failure, const std::string& key) {
    Error error;
    error.domain = std::string(kMinimizationFailureDomain);
    // There is no default case, so a new failure needs its own code and text here. The key appears
    // in the first text alone.
    switch (failure) {
    case DockMinimizationFailure::preferenceVerification:
        error.code = 0;
        error.description = "Could not verify the macOS Dock preference " + key + ".";
        break;
    case DockMinimizationFailure::persistenceVerification:
        error.code = 1;
        error.description = "Could not verify the saved macOS minimization recovery record.";
        break;
    case DockMinimizationFailure::ownershipUnavailable:
        error.code = 2;
        error.description = "Another copy of Zelmar Vek owns macOS window minimization. Quit that copy, then retry.";
        break;
    }
    return error;
}

} // namespace zelmar
