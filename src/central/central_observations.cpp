/*
 * Turns changes in the store, the displays and the monitors into calls on the model. Each
 * observation pairs a block that reads values with a reaction to their change; the results are
 * dropped because the reads themselves decide what is watched.
 */
#include "central/central_observations.h"

#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "foundation/observation/observe.h"
#include "items/customization/identity/application_customization_identity_service.h"
#include "running/monitor/running_application_monitor.h"
#include "running/windows/running_application_window_monitor.h"
#include "store/zelmar_store.h"

namespace zelmar {

void CentralObservations::observeStore(ZelmarModel& model) {
    storeObservation_ = observe(
        model.mainExecutor_,
        [&model] {
            // Each read registers one source; without it, changes of that source would no longer
            // synchronize the palettes.
            model.store_.palettes();
            model.store_.global();
            model.store_.displayRecords();
        },
        [&model] { model.synchronizePaletteModels(true, false); });
    customizationsObservation_ = observe(
        model.mainExecutor_, [&model] { model.store_.itemCustomizations(); },
        [&model] {
            // The identity service is optional, but the decorations are refreshed with or without
            // it.
            if (model.applicationCustomizationIdentities_ != nullptr) {
                model.applicationCustomizationIdentities_->updateRunningApplications(
                    model.runningApplicationMonitor_.applications());
            }
            model.refreshPresentationDecorations();
        },
        Rearm::afterReaction);
}

void CentralObservations::observeSystem(ZelmarModel& model) {
    displaysObservation_ = observe(
        model.mainExecutor_, [&model] { model.displayDirectory_.attachedDisplays(); },
        [&model] {
            model.updateDockGeometry();
            model.deliverApplicationsToPalettes(true, false);
        });
    applicationsObservation_ = observe(
        model.mainExecutor_,
        [&model] {
            model.runningApplicationMonitor_.applications();
            model.dockBadgeMonitor_->handoffActivity();
            // Without a window monitor the other two sources are still watched. A monitor set
            // later goes unwatched until this block runs again.
            if (model.windowMonitor_ != nullptr) {
                model.windowMonitor_->snapshot();
            }
        },
        [&model] { model.deliverApplicationsToPalettes(true, false); });
}

} // namespace zelmar
