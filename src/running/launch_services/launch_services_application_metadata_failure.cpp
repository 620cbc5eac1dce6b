#include "running/launch_services/launch_services_application_metadata_failure.h"

namespace zelmar {

namespace {

std::string decimalOrMissing(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : "missing";
}

} // namespace

std::string LaunchServicesApplicationMetadataFailure::message() const {
    const std::string serial = applicationSerialNumber.description();
    if (std::holds_alternative<CopyFailed>(reason)) {
        return "Private LaunchServices failed to copy metadata for " + serial;
    }
    const auto& invalid = std::get<InvalidProcessIdentity>(reason);
    return "Private LaunchServices returned no valid PID or audit token for " + serial + ", bundle " +
           bundleIdentifier.value_or("unknown") + ", name " + registeredName.value_or("unknown") + ", direct PID " +
           decimalOrMissing(invalid.directProcessIdentifier) + ", audit token bytes " +
           decimalOrMissing(invalid.auditTokenByteCount);
}

} // namespace zelmar
