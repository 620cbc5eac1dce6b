#pragma once

// LaunchServicesApplicationMetadataFailure: a registry read of one serial number that gave no
// usable record: either no metadata at all (`copyFailed`), or metadata without a usable process
// (`invalidProcessIdentity`, with the raw process identifier and audit-token length it held). A
// value, equal field by field; `message()` is the text the snapshot logs.

#include "model/items/running_application_serial_number.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zelmar {

struct LaunchServicesApplicationMetadataFailure {
    struct InvalidProcessIdentity {
        // Absent when the metadata had no process-identifier value, or no audit token.
        std::optional<std::int64_t> directProcessIdentifier;
        std::optional<std::int64_t> auditTokenByteCount;
        bool operator==(const InvalidProcessIdentity&) const = default;
    };
    struct CopyFailed {
        bool operator==(const CopyFailed&) const = default;
    };
    using Reason = std::variant<InvalidProcessIdentity, CopyFailed>;

    RunningApplicationSerialNumber applicationSerialNumber;
    Reason reason = CopyFailed{};
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> registeredName;

    static LaunchServicesApplicationMetadataFailure copyFailed(RunningApplicationSerialNumber serialNumber) {
        return {serialNumber, CopyFailed{}, std::nullopt, std::nullopt};
    }

    std::string message() const;
    bool operator==(const LaunchServicesApplicationMetadataFailure&) const = default;
};

} // namespace zelmar
