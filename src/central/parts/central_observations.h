#pragma once

// CentralObservations: what the central model watches, owned by it; each observation ends with it.
//
// - The item store's application-customization overrides reach the model's palette models, and
//   the store's item edits and exclusions follow the content placement of a palette's first model;
//   both callbacks hold the model weakly.
// - The store's palettes, global settings and display records: every change synchronizes the
//   palette models, animated; the changes that come while a long synchronization rests share the
//   next (observePaced), as do the deliveries of the running applications.
// - The item customizations: the identity service hears of the running applications again and
//   the models decorate their cells afresh; re-armed after each reaction.
// - The attached displays: which models are on attached displays, the Dock geometry, then a
//   delivery of applications.
// - The running applications, the Handoff item and the window snapshot: a delivery.
// - A locale change drops the running-application caches, refreshes the customization identities
//   and the saved applications, then delivers again; it holds the model only between its steps.
// The reactions call the model's own operations directly: the observations never outlive it. What
// they read besides the model comes in `Sources`, each of which outlives the model. Main thread only.

#include <memory>

#include "foundation/async/task.h"
#include "foundation/observation/observation_handle.h"

namespace zelmar {

class ApplicationCustomizationIdentityService;
class Clock;
class DisplayDirectory;
class DockBadgeMonitoring;
class Executor;
class ItemResolving;
class RunningApplicationMonitoring;
class RunningApplicationWindowMonitoring;
class ZelmarModel;
class ZelmarStore;

class CentralObservations {
public:
    struct Sources {
        ZelmarStore& store;
        Executor& mainExecutor;
        DisplayDirectory& displayDirectory;
        RunningApplicationMonitoring& runningApplications;
        DockBadgeMonitoring& dockBadges;
        RunningApplicationWindowMonitoring* windows = nullptr;
        ApplicationCustomizationIdentityService* customizationIdentities = nullptr;
        ItemResolving* itemStore = nullptr;
        // Paces the reactions that synchronize or deliver to every palette (observePaced).
        Clock* clock = nullptr;
    };

    explicit CentralObservations(Sources sources);
    CentralObservations(const CentralObservations&) = delete;
    CentralObservations& operator=(const CentralObservations&) = delete;

    void installStoreCallbacks(ZelmarModel& model);
    void observeStore(ZelmarModel& model);
    void observeSystem(ZelmarModel& model);
    // Locale changes are handled one at a time, in order, by one task (the model's). The monitor
    // is touched only while the model lives.
    static Task<void> handleLocaleChange(std::weak_ptr<ZelmarModel> weak,
                                         RunningApplicationMonitoring& runningApplications);
    // Ends the store's, the customizations', the displays' and the running applications'
    // observations; the store callbacks stay.
    void stopObserving();

private:
    Sources sources_;
    ObservationHandle storeObservation_;
    ObservationHandle customizationsObservation_;
    ObservationHandle displaysObservation_;
    ObservationHandle applicationsObservation_;
};

} // namespace zelmar
