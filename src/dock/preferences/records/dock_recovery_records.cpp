#include "dock/preferences/records/dock_recovery_records.h"

#include "foundation/json.h"
#include "foundation/logging/loggers.h"

#include <charconv>
#include <cmath>

namespace zelmar {

namespace {

constexpr std::string_view kDelayRecoveryKey = "lastAppliedMacOSDockAutoHideDelay";
constexpr std::string_view kBooleanKeys[] = {
    "restorationVerified",    "reloadPending",           "liveUpdatePending",       "inheritedMatchingValue",
    "previousValueInherited", "originalMatchesOverride", "resetsOriginalOnCleanup", "resetsInheritedOnCleanup",
    "originalRecorded",       "capturedOverLeftover"};
constexpr std::string_view kDelayValueKeys[] = {"value", "previousValue", "liveValue", "originalValue"};

template <typename T> std::optional<T> parseDecimal(const std::string& text) {
    T number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return number;
}

std::optional<PlistValue> copy(const PlistValue* value) {
    return value ? std::optional<PlistValue>(*value) : std::nullopt;
}

bool flag(const PlistDictionary& record, std::string_view key) {
    const PlistValue* value = record.find(key);
    return value && value->asBool().value_or(false);
}

bool isBoolean(const PlistValue& value) {
    return value.kind() == PlistKind::boolean;
}

void setOptional(PlistDictionary& record, std::string_view key, const std::optional<PlistValue>& value) {
    if (value) {
        record.set(PlistString(key), *value);
    }
}

std::optional<SavedPreference> olderDelayRecord(const PlistValue& stored) {
    if (isDelayNumber(stored)) {
        SavedPreference record;
        record.value = stored;
        return record;
    }
    const PlistDictionary* dictionary = stored.asDictionary();
    if (!dictionary || dictionary->contains("wasPresent")) {
        return std::nullopt;
    }
    const PlistValue* value = dictionary->find("value");
    const PlistValue* previous = dictionary->find("previousValue");
    const PlistValue* live = dictionary->find("liveValue");
    if (!value || !isDelayNumber(*value) || (!previous && !live) || (previous && !isDelayNumber(*previous)) ||
        (live && !isDelayNumber(*live))) {
        return std::nullopt;
    }
    SavedPreference record;
    record.value = *value;
    record.previousValue = copy(previous);
    record.liveValue = copy(live);
    record.liveUpdatePending = live != nullptr;
    record.liveRecovery = LiveUpdateRecovery::decode(*dictionary);
    return record;
}

std::optional<SavedPreference> currentRecord(const PlistDictionary& dictionary, bool isDelay) {
    const PlistValue* wasPresent = dictionary.find("wasPresent");
    if (!wasPresent || !isBoolean(*wasPresent)) {
        return std::nullopt;
    }
    const PlistValue* value = dictionary.find("value");
    if ((value != nullptr) != *wasPresent->asBool()) {
        return std::nullopt;
    }
    for (std::string_view key : kBooleanKeys) {
        if (const PlistValue* field = dictionary.find(key); field && !isBoolean(*field)) {
            return std::nullopt;
        }
    }
    if (isDelay) {
        for (std::string_view key : kDelayValueKeys) {
            if (const PlistValue* field = dictionary.find(key); field && !isDelayNumber(*field)) {
                return std::nullopt;
            }
        }
    }
    SavedPreference record;
    record.value = copy(value);
    if (const PlistValue* matches = dictionary.find("originalMatchesOverride")) {
        record.originalMatchesOverride = matches->asBool();
    }
    record.resetsOriginalOnCleanup = flag(dictionary, "resetsOriginalOnCleanup");
    record.inheritedMatchingValue = flag(dictionary, "inheritedMatchingValue");
    record.resetsInheritedOnCleanup = flag(dictionary, "resetsInheritedOnCleanup");
    record.previousValue = copy(dictionary.find("previousValue"));
    record.previousValueInherited = flag(dictionary, "previousValueInherited");
    record.liveValue = copy(dictionary.find("liveValue"));
    record.restorationVerified = flag(dictionary, "restorationVerified");
    record.reloadPending = flag(dictionary, "reloadPending");
    record.liveUpdatePending = flag(dictionary, "liveUpdatePending");
    record.liveRecovery = LiveUpdateRecovery::decode(dictionary);
    if (const PlistValue* applied = dictionary.find("appliedValues")) {
        const PlistArray* values = applied->asArray();
        if (!values) {
            return std::nullopt;
        }
        record.appliedValues = std::vector<PlistValue>(values->begin(), values->end());
    }
    record.originalRecorded = flag(dictionary, "originalRecorded");
    record.originalValue = copy(dictionary.find("originalValue"));
    record.capturedOverLeftover = flag(dictionary, "capturedOverLeftover");
    return record;
}

} // namespace

bool sameDockValue(const std::optional<PlistValue>& a, const std::optional<PlistValue>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a || (a->kind() == b->kind() && *a == *b);
}

bool isDelayNumber(const PlistValue& value) {
    if (isBoolean(value)) {
        return false;
    }
    const std::optional<double> number = value.asNumber();
    return number && std::isfinite(*number) && *number >= 0 && *number <= 99999;
}

std::string describeStoredObject(const PlistValue& value) {
    const Expected<std::string, Error> text = writeJson(value, JsonStyle::compact);
    return text ? *text : std::string(describeKind(value.kind()));
}

PlistValue DockProcessIdentity::dictionary() const {
    PlistDictionary record;
    record.set("processIdentifier", PlistValue(std::to_string(processIdentifier)));
    record.set("startSeconds", PlistValue(std::to_string(startSeconds)));
    record.set("startMicroseconds", PlistValue(std::to_string(startMicroseconds)));
    record.set("bootSessionIdentifier", PlistValue(bootSessionIdentifier.uuidString()));
    return PlistValue(std::move(record));
}

std::optional<DockProcessIdentity> DockProcessIdentity::decode(const PlistValue& value) {
    const PlistDictionary* record = value.asDictionary();
    if (!record) {
        return std::nullopt;
    }
    for (const auto& entry : *record) {
        if (!entry.second.asString()) {
            return std::nullopt;
        }
    }
    auto text = [&](std::string_view key) -> std::optional<std::string> {
        const PlistValue* field = record->find(key);
        return field ? std::optional<std::string>(*field->asString()) : std::nullopt;
    };
    const std::optional<std::string> pid = text("processIdentifier");
    const std::optional<std::string> seconds = text("startSeconds");
    const std::optional<std::string> microseconds = text("startMicroseconds");
    const std::optional<std::string> boot = text("bootSessionIdentifier");
    if (!pid || !seconds || !microseconds || !boot) {
        return std::nullopt;
    }
    const auto processIdentifier = parseDecimal<std::int32_t>(*pid);
    const auto startSeconds = parseDecimal<std::uint64_t>(*seconds);
    const auto startMicroseconds = parseDecimal<std::uint64_t>(*microseconds);
    const std::optional<Uuid> bootSession = Uuid::fromString(*boot);
    if (!processIdentifier || *processIdentifier <= 0 || !startSeconds || *startSeconds == 0 || !startMicroseconds ||
        *startMicroseconds > 999999 || !bootSession) {
        return std::nullopt;
    }
    return DockProcessIdentity{*processIdentifier, *startSeconds, *startMicroseconds, *bootSession};
}

void LiveUpdateRecovery::write(PlistDictionary& record) const {
    if (bootSessionIdentifier) {
        record.set("liveBootSessionIdentifier", PlistValue(bootSessionIdentifier->uuidString()));
    }
    if (dockIdentity) {
        record.set("liveDockIdentity", dockIdentity->dictionary());
    }
    if (recoveryDockIdentity) {
        record.set("liveRecoveryDockIdentity", recoveryDockIdentity->dictionary());
    }
}

LiveUpdateRecovery LiveUpdateRecovery::decode(const PlistDictionary& record) {
    LiveUpdateRecovery recovery;
    if (const PlistValue* boot = record.find("liveBootSessionIdentifier")) {
        const std::string* text = boot->asString();
        recovery.bootSessionIdentifier = text ? Uuid::fromString(*text) : std::nullopt;
        if (!recovery.bootSessionIdentifier) {
            Loggers::dock.error("Invalid boot identity in pending live Dock recovery record: %{public}s",
                                describeStoredObject(*boot));
        }
    }
    auto identity = [&](std::string_view key, std::optional<DockProcessIdentity>& field) {
        if (const PlistValue* stored = record.find(key)) {
            field = DockProcessIdentity::decode(*stored);
            if (!field) {
                Loggers::dock.error("Invalid %{public}s in pending live Dock recovery record: %{public}s",
                                    std::string(key), describeStoredObject(*stored));
            }
        }
    };
    identity("liveDockIdentity", recovery.dockIdentity);
    identity("liveRecoveryDockIdentity", recovery.recoveryDockIdentity);
    return recovery;
}

PlistValue SavedPreference::dictionary() const {
    PlistDictionary record;
    record.set("wasPresent", PlistValue(value.has_value()));
    setOptional(record, "value", value);
    if (originalMatchesOverride) {
        record.set("originalMatchesOverride", PlistValue(*originalMatchesOverride));
    }
    record.set("resetsOriginalOnCleanup", PlistValue(resetsOriginalOnCleanup));
    record.set("inheritedMatchingValue", PlistValue(inheritedMatchingValue));
    record.set("resetsInheritedOnCleanup", PlistValue(resetsInheritedOnCleanup));
    setOptional(record, "previousValue", previousValue);
    record.set("previousValueInherited", PlistValue(previousValueInherited));
    setOptional(record, "liveValue", liveValue);
    record.set("restorationVerified", PlistValue(restorationVerified));
    record.set("reloadPending", PlistValue(reloadPending));
    record.set("liveUpdatePending", PlistValue(liveUpdatePending));
    liveRecovery.write(record);
    if (appliedValues) {
        record.set("appliedValues", PlistValue(PlistArray(appliedValues->begin(), appliedValues->end())));
    }
    record.set("originalRecorded", PlistValue(originalRecorded));
    setOptional(record, "originalValue", originalValue);
    record.set("capturedOverLeftover", PlistValue(capturedOverLeftover));
    return PlistValue(std::move(record));
}

bool SavedPreference::showsAppliedValue(const std::optional<PlistValue>& current) const {
    if (!appliedValues) {
        return true;
    }
    for (const PlistValue& applied : *appliedValues) {
        if (sameDockValue(applied, current)) {
            return true;
        }
    }
    return false;
}

void SavedPreference::noteApplied(const std::optional<PlistValue>& written) {
    // A removal writes nothing of ours that the domain could show.
    if (!written) {
        return;
    }
    if (!appliedValues) {
        appliedValues.emplace();
    }
    for (const PlistValue& applied : *appliedValues) {
        if (sameDockValue(applied, written)) {
            return;
        }
    }
    appliedValues->push_back(*written);
}

std::optional<SavedPreference> DockRecoveryRecords::savedPreference(const PreferenceOverride& override) {
    std::optional<PlistValue> stored = defaults_->object(override.recoveryKey);
    if (!stored) {
        return std::nullopt;
    }
    if (PlistDictionary* dictionary = stored->asDictionary(); dictionary && dictionary->erase("restoring")) {
        write(override.recoveryKey, *stored);
    }
    const bool isDelay = override.recoveryKey == kDelayRecoveryKey;
    if (isDelay) {
        if (std::optional<SavedPreference> older = olderDelayRecord(*stored)) {
            return older;
        }
    }
    const PlistDictionary* dictionary = stored->asDictionary();
    std::optional<SavedPreference> record = dictionary ? currentRecord(*dictionary, isDelay) : std::nullopt;
    if (!record) {
        discardInvalidRecord(override.recoveryKey, *stored);
    }
    return record;
}

void DockRecoveryRecords::store(const SavedPreference& record, const PreferenceOverride& override) {
    if (record.restorationVerified && !record.reloadPending && !record.liveUpdatePending) {
        write(override.recoveryKey, std::nullopt);
    } else {
        write(override.recoveryKey, record.dictionary());
    }
}

Expected<void, Error> DockRecoveryRecords::persist(const PlistValue& dictionary, const std::string& recoveryKey) {
    std::optional<PlistValue> before = defaults_->object(recoveryKey);
    write(recoveryKey, dictionary);
    if (Expected<void, Error> synchronized = synchronize(); !synchronized) {
        write(recoveryKey, std::move(before));
        return synchronized;
    }
    return {};
}

void DockRecoveryRecords::write(const std::string& recoveryKey, std::optional<PlistValue> value) {
    if (value) {
        defaults_->set(recoveryKey, std::move(value));
    } else {
        defaults_->removeObject(recoveryKey);
    }
    needsRecordSynchronization_ = true;
}

Expected<void, Error> DockRecoveryRecords::synchronize() {
    if (!needsRecordSynchronization_) {
        return {};
    }
    if (!defaults_->synchronize()) {
        return unexpected(persistenceError());
    }
    needsRecordSynchronization_ = false;
    return {};
}

void DockRecoveryRecords::discardInvalidRecord(const std::string& recoveryKey, const PlistValue& stored) {
    Loggers::dock.error("Discarding invalid macOS Dock recovery record at %{public}s: %{public}s", recoveryKey,
                        describeStoredObject(stored));
    write(recoveryKey, std::nullopt);
    discarded_.insert(recoveryKey);
}

Error DockRecoveryRecords::persistenceError() {
    Error error;
    error.domain = std::string(kDockSettingsErrorDomain);
    error.code = 4;
    error.description = "Could not persist macOS Dock recovery records.";
    return error;
}

} // namespace zelmar
