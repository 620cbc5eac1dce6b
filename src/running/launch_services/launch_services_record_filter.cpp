#include "running/launch_services/launch_services_record_filter.h"

#include "foundation/text/text.h"

namespace zelmar {

const std::unordered_set<std::string>& excludedApplicationBundleIdentifiers() {
    static const std::unordered_set<std::string> identifiers = [] {
        std::unordered_set<std::string> lowercase;
        for (std::string_view identifier : {"co.orvento.Zelmar", "co.orvento.ZelmarVek", "co.orvento.ZelmarVek.dev",
                                            "org.pqrs.Karabiner-MultitouchExtension"}) {
            lowercase.insert(lowercased(identifier));
        }
        return lowercase;
    }();
    return identifiers;
}

bool isExcludedApplicationBundleIdentifier(const std::optional<std::string>& bundleIdentifier,
                                           std::string_view ownBundleIdentifier) {
    if (!bundleIdentifier || *bundleIdentifier == ownBundleIdentifier) {
        return false;
    }
    const std::string lowercase = lowercased(*bundleIdentifier);
    return excludedApplicationBundleIdentifiers().contains(lowercase) && lowercase != lowercased(ownBundleIdentifier);
}

namespace {

void rememberForegroundSerialNumbers(const std::vector<LaunchServicesRunningApplicationRecord>& records,
                                     SerialNumberSet& foregroundApplicationSerialNumbers) {
    SerialNumberSet listed;
    for (const auto& record : records) {
        listed.insert(record.applicationSerialNumber);
    }
    std::erase_if(foregroundApplicationSerialNumbers,
                  [&listed](const RunningApplicationSerialNumber& serial) { return !listed.contains(serial); });
    for (const auto& record : records) {
        if (record.applicationType.is(RunningApplicationType::Kind::foreground)) {
            foregroundApplicationSerialNumbers.insert(record.applicationSerialNumber);
        }
    }
}

bool hasListableType(const LaunchServicesRunningApplicationRecord& record,
                     const SerialNumberSet& foregroundApplicationSerialNumbers) {
    switch (record.applicationType.kind()) {
    case RunningApplicationType::Kind::foreground:
        return true;
    case RunningApplicationType::Kind::backgroundOnly:
        return foregroundApplicationSerialNumbers.contains(record.applicationSerialNumber);
    case RunningApplicationType::Kind::userInterfaceElement:
    case RunningApplicationType::Kind::unknown:
        return false;
    }
    return false;
}

} // namespace

std::vector<LaunchServicesRunningApplicationRecord>
eligibleLaunchServicesRecords(const std::vector<LaunchServicesRunningApplicationRecord>& records,
                              SerialNumberSet& foregroundApplicationSerialNumbers,
                              std::string_view ownBundleIdentifier) {
    rememberForegroundSerialNumbers(records, foregroundApplicationSerialNumbers);
    std::vector<LaunchServicesRunningApplicationRecord> kept;
    for (const auto& record : records) {
        const bool hasProcess = record.processIdentifier > 0 || record.processIdentifier == -1;
        if (hasProcess && !isExcludedApplicationBundleIdentifier(record.bundleIdentifier, ownBundleIdentifier) &&
            hasListableType(record, foregroundApplicationSerialNumbers)) {
            kept.push_back(record);
        }
    }
    return kept;
}

} // namespace zelmar
