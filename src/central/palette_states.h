#pragma once

// The per-palette states the central model creates once per stored palette and shares among the
// palette's models: the application ownership state and the live icon-sizing state. The central
// model only needs what is declared here; the composition root hands it a factory for the real
// states (a stand-in, FreshPaletteStates, serves until they exist).
//
// - `updateRunningApplications` replaces the running applications the ownership state works on,
//   counts its revision up by one and recomputes its result; it runs on every delivery, also
//   when the list is unchanged.
// Main thread only.

#include <memory>
#include <vector>

#include "model/applications/running_application_descriptor.h"
#include "palette/model/application_ownership_access.h"
#include "palette/model/icon_sizing_access.h"

namespace zelmar {

class PaletteOwnershipState : public ApplicationOwnershipAccess {
public:
    virtual void updateRunningApplications(std::vector<RunningApplicationDescriptor> applications) = 0;
    virtual const std::vector<RunningApplicationDescriptor>& runningApplications() const = 0;
};

class PaletteStateFactory {
public:
    virtual ~PaletteStateFactory() = default;

    virtual std::shared_ptr<PaletteOwnershipState> makeOwnershipState() = 0;
    virtual std::shared_ptr<IconSizingAccess> makeIconSizingState() = 0;
};

} // namespace zelmar
