#include "running/launch_services/launch_services_snapshot_reader.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

namespace zelmar {

namespace {

namespace ls = platform::private_ls;
using Record = LaunchServicesRunningApplicationRecord;

constexpr std::int32_t kSession = LaunchServicesBinding::kSession;

const PlistValue* numberUnder(const PlistValue& information, const std::string& key) {
    const PlistValue* value = information.find(key);
    return value != nullptr && (value->isInteger() || value->isReal() || value->isBoolean()) ? value : nullptr;
}

const std::string* stringUnder(const PlistValue& information, std::string_view key) {
    const PlistValue* value = information.find(key);
    return value != nullptr ? value->asString() : nullptr;
}

bool booleanValue(const PlistValue* number) {
    if (number == nullptr) {
        return false;
    }
    if (number->isBoolean()) {
        return number->asBool().value_or(false);
    }
    return number->asNumber().value_or(0) != 0;
}

// The number's whole value; a Boolean, a fraction or a value past the signed 64-bit range gives
// nothing.
std::optional<std::int64_t> wholeValue(const PlistValue& number) {
    if (auto integer = number.asInt64()) {
        return integer;
    }
    const std::optional<double> real = number.asReal();
    if (real && std::trunc(*real) == *real && std::abs(*real) < 9.2e18) {
        return static_cast<std::int64_t>(*real);
    }
    return std::nullopt;
}

// The number as a signed 64-bit value for diagnostics, held at the ends of the range.
std::int64_t saturatedInt64(double number) {
    if (std::isnan(number)) {
        return 0;
    }
    if (number >= 9.2e18) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (number <= -9.2e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(number);
}

// Positive values and -1 name a process. A number past the 32-bit range names none, rather than
// another process through truncation.
std::optional<std::int32_t> directProcessIdentifier(std::optional<std::int64_t> value) {
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    if (*value > 0 || *value == -1) {
        return static_cast<std::int32_t>(*value);
    }
    return std::nullopt;
}

std::optional<Url> fileURL(const std::string* path, DirectoryHint hint) {
    if (path == nullptr || path->empty()) {
        return std::nullopt;
    }
    return Url::fileURL(*path, hint);
}

std::string localizedName(const std::optional<std::string>& registeredName,
                          const std::optional<std::string>& bundleIdentifier, const std::optional<Url>& executable,
                          std::int32_t processIdentifier) {
    if (registeredName) {
        return *registeredName;
    }
    if (bundleIdentifier) {
        return *bundleIdentifier;
    }
    if (executable) {
        return executable->lastPathComponent();
    }
    return "Process " + std::to_string(processIdentifier);
}

std::optional<std::string> optionalString(const std::string* text) {
    return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

} // namespace

std::optional<LaunchServicesSnapshotReader::Read> LaunchServicesSnapshotReader::read() const {
    std::optional<ls::ObjectArray> runningArray = binding_.functions().copyRunningApplicationArray(kSession);
    if (!runningArray) {
        Loggers::app.error("Private LaunchServices failed to copy the running-application array");
        return std::nullopt;
    }
    std::optional<SerialNumberPairs> running = readSerialNumbers(*runningArray);
    if (!running) {
        Loggers::app.error(
            "Private LaunchServices returned an unreadable running-application identity. Preserving the previous "
            "snapshot");
        return std::nullopt;
    }
    const std::optional<SerialNumberPairs> exited = readExitedPairs();

    Read read;
    for (const auto& [serialNumber, object] : *running) {
        read.running.push_back(serialNumber);
    }
    const SerialNumberPairs* const lists[] = {&*running, exited ? &*exited : nullptr};
    for (const SerialNumberPairs* pairs : lists) {
        if (pairs == nullptr) {
            continue;
        }
        for (const auto& [serialNumber, object] : *pairs) {
            if (!read.metadata.contains(serialNumber)) {
                read.metadata.emplace(serialNumber, readApplication(object, serialNumber));
            }
        }
    }
    if (exited) {
        read.exited.emplace();
        for (const auto& [serialNumber, object] : *exited) {
            read.exited->push_back(serialNumber);
        }
    }
    return read;
}

std::optional<LaunchServicesSnapshotReader::SerialNumberPairs> LaunchServicesSnapshotReader::readExitedPairs() const {
    if (!binding_.queriesExitedApplications()) {
        return SerialNumberPairs{};
    }
    if (std::optional<ls::ObjectArray> array = copyExitedForegroundApplications()) {
        if (std::optional<SerialNumberPairs> pairs = readSerialNumbers(*array)) {
            return pairs;
        }
    }
    Loggers::app.error("Private LaunchServices failed to read exited foreground applications. Preserving their "
                       "previous membership while updating ordinary running applications");
    return std::nullopt;
}

std::optional<LaunchServicesSnapshotReader::SerialNumberPairs>
LaunchServicesSnapshotReader::readSerialNumbers(const ls::ObjectArray& objects) const {
    SerialNumberPairs pairs;
    pairs.reserve(objects.size());
    for (const ls::Object& object : objects) {
        std::optional<RunningApplicationSerialNumber> serialNumber = extractSerialNumber(object);
        if (!serialNumber) {
            return std::nullopt;
        }
        pairs.emplace_back(*serialNumber, object);
    }
    return pairs;
}

std::optional<RunningApplicationSerialNumber>
LaunchServicesSnapshotReader::extractSerialNumber(const ls::Object& object) const {
    RunningApplicationSerialNumber serialNumber;
    if (!binding_.functions().extractASNParts(object, serialNumber.highPart, serialNumber.lowPart)) {
        Loggers::app.error("Private LaunchServices failed to extract an application serial number");
        return std::nullopt;
    }
    return serialNumber;
}

std::optional<ls::ObjectArray> LaunchServicesSnapshotReader::copyExitedForegroundApplications() const {
    const LaunchServicesBinding::MetadataKeys& keys = binding_.metadataKeys();
    if (!binding_.functions().copyMatchingApplicationsWithItems || !keys.includesExitedApplications ||
        !keys.foregroundApplicationType) {
        return std::nullopt;
    }
    return (*binding_.functions().copyMatchingApplicationsWithItems)(
        kSession, {keys.applicationType, *keys.includesExitedApplications},
        {PlistValue(*keys.foregroundApplicationType), PlistValue(true)});
}

LaunchServicesApplicationMetadataResult
LaunchServicesSnapshotReader::readApplication(const ls::Object& object,
                                              RunningApplicationSerialNumber serialNumber) const {
    const LaunchServicesBinding::MetadataKeys& keys = binding_.metadataKeys();
    const std::optional<PlistValue> information =
        binding_.functions().copyApplicationInformation(kSession, object, binding_.requestedMetadataKeys());
    if (!information || !information->isDictionary()) {
        return LaunchServicesApplicationMetadataFailure::copyFailed(serialNumber);
    }
    const PlistValue* number = numberUnder(*information, keys.processIdentifier);
    const PlistValue* tokenValue = information->find(keys.auditToken);
    const Bytes* token = tokenValue != nullptr ? tokenValue->asData() : nullptr;
    const auto bundleIdentifier =
        optionalString(stringUnder(*information, platform::private_ls::kCFBundleIdentifierKey));
    const auto registeredName = optionalString(stringUnder(*information, keys.displayName));

    const std::optional<std::int64_t> numberValue = number != nullptr ? wholeValue(*number) : std::nullopt;
    std::optional<std::int32_t> processIdentifier = directProcessIdentifier(numberValue);
    if (!processIdentifier && token != nullptr && token->size() == 32) {
        platform::private_ls::AuditToken auditToken{};
        std::copy(token->begin(), token->end(), auditToken.begin());
        const std::int32_t fromToken = binding_.functions().extractProcessIdentifierFromAuditToken(auditToken);
        if (fromToken >= 1) {
            processIdentifier = fromToken;
        }
    }
    if (!processIdentifier) {
        LaunchServicesApplicationMetadataFailure::InvalidProcessIdentity identity;
        if (number != nullptr) {
            identity.directProcessIdentifier = numberValue.value_or(saturatedInt64(number->asNumber().value_or(0)));
        }
        if (token != nullptr) {
            identity.auditTokenByteCount = static_cast<std::int64_t>(token->size());
        }
        return LaunchServicesApplicationMetadataFailure{serialNumber, identity, bundleIdentifier, registeredName};
    }
    Record record;
    record.applicationSerialNumber = serialNumber;
    record.processIdentifier = *processIdentifier;
    record.bundleIdentifier = bundleIdentifier;
    readRecordMetadata(*information, registeredName, record);
    return record;
}

void LaunchServicesSnapshotReader::readRecordMetadata(const PlistValue& information,
                                                      const std::optional<std::string>& registeredName,
                                                      Record& record) const {
    const LaunchServicesBinding::MetadataKeys& keys = binding_.metadataKeys();
    record.executableURL = fileURL(stringUnder(information, keys.executablePath), DirectoryHint::notDirectory);
    record.localizedName =
        localizedName(registeredName, record.bundleIdentifier, record.executableURL, record.processIdentifier);
    record.applicationType =
        RunningApplicationType::fromRegistryValue(optionalString(stringUnder(information, keys.applicationType)));
    record.bundleURL = fileURL(stringUnder(information, keys.bundlePath), DirectoryHint::isDirectory);
    record.isHidden = booleanValue(numberUnder(information, keys.isHidden));
    record.isStopped = booleanValue(numberUnder(information, keys.isStopped));
    if (keys.isRunningInBackground) {
        record.isRunningInBackground = booleanValue(numberUnder(information, *keys.isRunningInBackground));
    }
    if (keys.coalitionIdentifier) {
        if (const PlistValue* coalition = numberUnder(information, *keys.coalitionIdentifier)) {
            record.coalitionIdentifier = coalition->asUInt64();
        }
    }
    record.wantsAttention = readAttentionFlag(information);
}

std::optional<bool> LaunchServicesSnapshotReader::readAttentionFlag(const PlistValue& information) const {
    const LaunchServicesBinding::MetadataKeys& keys = binding_.metadataKeys();
    if (!keys.wantsAttention) {
        return std::nullopt;
    }
    const PlistValue* value = information.find(*keys.wantsAttention);
    if (value == nullptr) {
        return false;
    }
    if (value->isBoolean()) {
        return value->asBool();
    }
    Loggers::app.error("Private LaunchServices returned malformed attention metadata: %{public}s", value->summary());
    return std::nullopt;
}

} // namespace zelmar
