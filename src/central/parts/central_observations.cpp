#include "central/parts/central_observations.h"

#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "foundation/observation/observe.h"
#include "items/customization/identity/application_customization_identity_service.h"
#include "running/monitor/running_application_monitor.h"
#include "running/windows/running_application_window_monitor.h"
#include "store/zelmar_store.h"

namespace zelmar {

void CentralObservations::installStoreCallbacks(ZelmarModel& model) {
    const std::weak_ptr<ZelmarModel> weak = model.weak_from_this();
    if (model.itemStore_) {
        model.itemStore_->setOnApplicationCustomizationOverrideChanged(
            [weak](const Uuid& itemID, const ApplicationCustomizationOverride& value) {
                if (const auto self = weak.lock()) {
                    self->applyApplicationCustomizationOverride(itemID, value);
                }
            });
    }
    // Item edits and exclusions follow the content placement of the palette's first model.
    model.store_.setPaletteContentPlacement(
        [weak](const PaletteConfiguration& palette) -> std::optional<PaletteContentPlacement> {
            const auto self = weak.lock();
            if (!self) {
                return std::nullopt;
            }
            for (const auto& model : self->paletteModels()) {
                if (model->configuration().id == palette.id) {
                    return model->makeContentPlacement();
                }
            }
            return std::nullopt;
        });
}

void CentralObservations::observeStore(ZelmarModel& model) {
    storeObservation_ = observe(
        model.mainExecutor_,
        [&model] {
            model.store_.palettes();
            model.store_.global();
            model.store_.displayRecords();
        },
        [&model] { model.synchronizePaletteModels(true, false); });
    customizationsObservation_ = observe(
        model.mainExecutor_, [&model] { model.store_.itemCustomizations(); },
        [&model] {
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
            model.updateDisplayAttachment();
            model.updateDockGeometry();
            model.deliverApplicationsToPalettes(true, false);
        });
    applicationsObservation_ = observe(
        model.mainExecutor_,
        [&model] {
            model.runningApplicationMonitor_.applications();
            model.dockBadgeMonitor_->handoffActivity();
            if (model.windowMonitor_ != nullptr) {
                model.windowMonitor_->snapshot();
            }
        },
        [&model] { model.deliverApplicationsToPalettes(true, false); });
}

Task<void> CentralObservations::handleLocaleChange(std::weak_ptr<ZelmarModel> weak) {
    std::shared_ptr<ZelmarModel> self = weak.lock();
    if (!self) {
        co_return;
    }
    self->runningApplicationMonitor_.invalidateApplicationCaches();
    self->runningApplicationMonitor_.scheduleRefresh();
    Task<void> refresh = self->refreshApplicationCustomizationIdentities(ItemResolutionTrigger::configuration);
    self.reset();
    co_await std::move(refresh);
    self = weak.lock();
    if (!self) {
        co_return;
    }
    self->runningApplicationMonitor_.invalidateSavedApplications();
    self->deliverApplicationsToPalettes(false, true);
}

} // namespace zelmar
