/*
 * Connects the central model to its sources through two store callbacks and four observations.
 * Each observation pairs a function that reads the watched values with a reaction that calls back
 * into the model; replacing its handle with an empty one ends it. The callbacks and the locale
 * task hold the model weakly, while the observations' reactions refer to it directly.
 */
#include "central/parts/central_observations.h"

#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "dock/mirror/dock_badge_monitoring.h"
#include "foundation/observation/observe.h"
#include "items/customization/identity/application_customization_identity_service.h"
#include "running/monitor/running_application_monitor.h"
#include "running/windows/running_application_window_monitor.h"
#include "store/zelmar_store.h"

namespace zelmar {

CentralObservations::CentralObservations(Sources sources) : sources_(sources) {}

// The model must already be owned by a shared pointer when this is called, so not from its
// constructor: before that, weak_from_this gives an empty pointer and both callbacks would do
// nothing for good.
void CentralObservations::installStoreCallbacks(ZelmarModel& model) {
    const std::weak_ptr<ZelmarModel> weak = model.weak_from_this();
    if (sources_.itemStore != nullptr) {
        sources_.itemStore->setOnApplicationCustomizationOverrideChanged(
            [weak](const Uuid& itemID, const ApplicationCustomizationOverride& value) {
                if (const auto self = weak.lock()) {
                    self->applyApplicationCustomizationOverride(itemID, value);
                }
            });
    }
    // Item edits and exclusions follow the content placement of the palette's first model.
    sources_.store.setPaletteContentPlacement(
        [weak](const PaletteConfiguration& palette) -> std::optional<PaletteContentPlacement> {
            const auto self = weak.lock();
            if (!self) {
                return std::nullopt;
            }
            // Table order decides which model is first when the palette is on several displays. A
            // palette without a model yields no placement.
            for (const auto& model : self->paletteModels()) {
                if (model->configuration().id == palette.id) {
                    return model->makeContentPlacement();
                }
            }
            return std::nullopt;
        });
}

void CentralObservations::observeStore(ZelmarModel& model) {
    storeObservation_ = observePaced(
        sources_.mainExecutor, sources_.clock,
        [&store = sources_.store] {
            // The results are dropped because the reads themselves are what count: a value that is
            // not read here does not trigger the reaction.
            store.palettes();
            store.global();
            store.displayRecords();
        },
        [&model] { model.synchronizePaletteModels(true, false); });
    customizationsObservation_ = observe(
        sources_.mainExecutor, [&store = sources_.store] { store.itemCustomizations(); },
        [this, &model] {
            // The identities are brought up to date before the decorations are refreshed, so the
            // cells are decorated from the newer state. Without an identity service only the
            // refresh happens.
            if (sources_.customizationIdentities != nullptr) {
                sources_.customizationIdentities->updateRunningApplications(
                    sources_.runningApplications.applications());
            }
            model.refreshPresentationDecorations();
        },
        Rearm::afterReaction);
}

// Can be called when some observations were never started, as their handles are empty already.
// Calling observeStore and observeSystem again starts all four anew.
void CentralObservations::stopObserving() {
    storeObservation_ = {};
    customizationsObservation_ = {};
    displaysObservation_ = {};
    applicationsObservation_ = {};
}

void CentralObservations::observeSystem(ZelmarModel& model) {
    displaysObservation_ = observe(
        sources_.mainExecutor, [&displays = sources_.displayDirectory] { displays.attachedDisplays(); },
        [&model] { model.followAttachedDisplays(); });
    applicationsObservation_ = observePaced(
        sources_.mainExecutor, sources_.clock,
        [this] {
            sources_.runningApplications.applications();
            sources_.dockBadges.handoffActivity();
            // The window monitor is optional; without one, deliveries follow the applications and
            // the Handoff item alone.
            if (sources_.windows != nullptr) {
                sources_.windows->snapshot();
            }
        },
        [&model] { model.deliverApplicationsToPalettes(true, false); });
}

// The weak pointer is taken by value so that it lives in the coroutine's own frame across the
// suspension.
Task<void> CentralObservations::handleLocaleChange(std::weak_ptr<ZelmarModel> weak,
                                                   RunningApplicationMonitoring& runningApplications) {
    std::shared_ptr<ZelmarModel> self = weak.lock();
    if (!self) {
        co_return;
    }
    runningApplications.invalidateApplicationCaches();
    runningApplications.scheduleRefresh();
    Task<void> refresh = self->refreshApplicationCustomizationIdentities(ItemResolutionTrigger::configuration);
    // Releasing the model before waiting lets it be destroyed while the refresh is under way,
    // instead of being kept alive by this task.
    self.reset();
    co_await std::move(refresh);
    // The model may have gone during the wait. Returning then also keeps the reference to the
    // monitor from being used after the model's end.
    self = weak.lock();
    if (!self) {
        co_return;
    }
    // The saved applications are dropped only after the identities are refreshed and before the
    // delivery, which therefore does not start from the old ones.
    runningApplications.invalidateSavedApplications();
    self->deliverApplicationsToPalettes(false, true);
}

} // namespace zelmar
