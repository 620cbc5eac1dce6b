#pragma once

// CentralObservations: what the central model watches, owned by it; each observation ends with it.
//
// - The store's palettes, global settings and display records: every change synchronizes the
//   palette models, animated.
// - The item customizations: the identity service hears of the running applications again and
//   the models decorate their cells afresh; re-armed after each reaction.
// - The attached displays: the Dock geometry, then a delivery of applications.
// - The running applications, the Handoff item and the window snapshot: a delivery.
// The reactions call the model directly: the observations never outlive it. Main thread only.

#include "foundation/observation/observation_handle.h"

namespace zelmar {

class ZelmarModel;

class CentralObservations {
public:
    void observeStore(ZelmarModel& model);
    void observeSystem(ZelmarModel& model);

private:
    ObservationHandle storeObservation_;
    ObservationHandle customizationsObservation_;
    ObservationHandle displaysObservation_;
    ObservationHandle applicationsObservation_;
};

} // namespace zelmar
