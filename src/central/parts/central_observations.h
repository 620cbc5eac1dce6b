#pragma once

// CentralObservations: what the central model watches, owned by it; each observation ends with it.
//
// - The item store's application-customization overrides reach the model's palette models, and
//   the store's item edits and exclusions follow the content placement of a palette's first model;
//   both callbacks hold the model weakly.
// - The store's palettes, global settings and display records: every change synchronizes the
//   palette models, animated.
// - The item customizations: the identity service hears of the running applications again and
//   the models decorate their cells afresh; re-armed after each reaction.
// - The attached displays: which models are on attached displays, the Dock geometry, then a
//   delivery of applications.
// - The running applications, the Handoff item and the window snapshot: a delivery.
// - A locale change drops the running-application caches, refreshes the customization identities
//   and the saved applications, then delivers again; it holds the model only between its steps.
// The reactions call the model directly: the observations never outlive it. Main thread only.

#include <memory>

#include "foundation/async/task.h"
#include "foundation/observation/observation_handle.h"

namespace zelmar {

class ZelmarModel;

class CentralObservations {
public:
    void installStoreCallbacks(ZelmarModel& model);
    void observeStore(ZelmarModel& model);
    void observeSystem(ZelmarModel& model);
    // Locale changes are handled one at a time, in order, by one task (the model's).
    static Task<void> handleLocaleChange(std::weak_ptr<ZelmarModel> weak);

private:
    ObservationHandle storeObservation_;
    ObservationHandle customizationsObservation_;
    ObservationHandle displaysObservation_;
    ObservationHandle applicationsObservation_;
};

} // namespace zelmar
