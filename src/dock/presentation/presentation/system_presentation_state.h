#pragma once

// SystemPresentationState: which windows of which processes covered a whole display at the last
// evaluation, and which process asks the system to hide the Dock. `update` is the presenting test:
// a visible window of the requesting process, or a window recorded before, that covers a display
// (grown by one point on every side) marks that display while it is visible; recorded windows
// stay recorded while they stay open and covering, so a presenter keeps its displays after it
// stops asking. Windows without a number, closed ones, ones below the normal level or without a
// level, and ones without a finite positive size never count.

#include "running/windows/running_application_window.h"

#include "foundation/uuid.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace zelmar {

// The options ask to hide or auto-hide the Dock outside full screen.
bool presentationOptionsHideDock(std::uint64_t options);

struct SystemPresentationState {
    std::map<std::int32_t, std::set<std::uint32_t>> windowIDsByProcess;
    std::optional<std::int32_t> requestingProcessIdentifier;

    bool operator==(const SystemPresentationState&) const = default;

    // The displays covered by a presenting application.
    std::set<Uuid> update(std::uint64_t options, std::optional<std::int32_t> frontmostProcessIdentifier,
                          const std::vector<RunningApplicationWindow>& windows,
                          const std::vector<RunningApplicationWindowDisplay>& displays);
    // The tracked processes: those with recorded windows and the requesting one.
    std::set<std::int32_t> trackedProcesses() const;
    // Forgets the process's windows and, when it requests, its request.
    void forget(std::int32_t processIdentifier);
};

} // namespace zelmar
