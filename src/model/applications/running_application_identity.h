#pragma once

// RunningApplicationIdentity: which process of which application a running-application record
// speaks of. Tables keyed by application use the whole identity, so an application whose process
// identifier, serial number or pairing changes appears under a new identity.
//
// - Equal exactly when all four fields are equal; the bundle identifier keeps its case.
// - A process identifier of -1 stands for an application object without a process.
// - `workspaceApplicationIdentifier` is set only for a workspace application object without process
//   and serial number that the monitor observes; it keeps such an identity distinct and stable.
// - The hash combines all four fields in order, the presence of each optional included.

#include "foundation/uuid.h"
#include "model/items/running_application_serial_number.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zelmar {

struct RunningApplicationIdentity {
    std::optional<std::string> bundleIdentifier;
    std::int32_t processIdentifier = -1;
    std::optional<RunningApplicationSerialNumber> applicationSerialNumber;
    std::optional<Uuid> workspaceApplicationIdentifier;

    bool operator==(const RunningApplicationIdentity&) const = default;
};

} // namespace zelmar

template <> struct std::hash<zelmar::RunningApplicationIdentity> {
    std::size_t operator()(const zelmar::RunningApplicationIdentity& identity) const noexcept;
};
