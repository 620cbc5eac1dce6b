#pragma once

// RunningApplicationLifetime: one launch of one application, recorded well enough to find it again
// in a later list of running applications even when the process's volatile attributes changed.
//
// - Made from a descriptor by taking its identity, launch ordinal and workspace record identifier.
// - Equality and hashing take all three fields (the identity with all four of its fields).
// - `matches` tells whether a running application is the recorded launch: the launch ordinals must
//   be equal and the bundle identifiers equal ignoring letter case (or both absent); then the same
//   identity, serial number, workspace application or workspace record decides, and failing those
//   a known (non-zero) launch ordinal does.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "foundation/uuid.h"
#include "model/applications/running_application_descriptor.h"
#include "model/applications/running_application_identity.h"

namespace zelmar {

struct RunningApplicationLifetime {
    RunningApplicationIdentity identity;
    // 0 when the running-application source did not know it.
    std::uint64_t launchOrdinal = 0;
    std::optional<Uuid> workspaceRecordIdentifier;

    static RunningApplicationLifetime of(const RunningApplicationDescriptor& application) {
        return {application.id, application.launchOrdinal, application.workspaceRecordIdentifier};
    }

    bool matches(const RunningApplicationDescriptor& application) const;

    bool operator==(const RunningApplicationLifetime&) const = default;
};

} // namespace zelmar

template <> struct std::hash<zelmar::RunningApplicationLifetime> {
    std::size_t operator()(const zelmar::RunningApplicationLifetime& lifetime) const noexcept;
};
