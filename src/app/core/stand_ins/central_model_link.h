#pragma once

// CentralModelLink: what the application controller binds into and asks of the central model: the
// callbacks the model calls out through, and the few operations the controller's start, stop and
// callbacks use.
// - With a central model (`ZelmarModel`), palette instances are its attached palette models, the
//   model's own callbacks reach the ones bound here, and application delivery and the first launch
//   go to it. The model must be released before the link.
// - Without one, it answers from the store and the display directory: one palette instance per
//   stored palette on each attached display it targets (every attached display when it targets none
//   that is attached).
// - The requests the controller makes (Shortcuts, paths, volumes, deliveries) reach the model and
//   are counted, so their callers can be checked.
// - The presentation is the central model's; screenshot demand is answered from the stored palettes
//   and the attached displays; the badge demand is the badge monitor's.
// Main thread only; the store and the directory outlive it.

#include "app/core/stand_ins/lifecycle.h"

#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "dock/mirror/zelmar_vek_dock_badge_monitor.h"
#include "dock/presentation/screenshots/screenshot_protection_demand.h"
#include "running/monitor/running_application_monitor.h"
#include "store/zelmar_store.h"

#include "model/placement/palette_instance_id.h"

#include "foundation/async/spawn.h"
#include "foundation/url.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar::app::stand_in {

enum class MinimizedWindowAnimation { genie, scale, noEffect };

struct PaletteInstance {
    PaletteInstanceID instanceID;
    PaletteConfiguration configuration;
    bool isGameModeActive = false;
    bool isEditing = false;
    bool isSizingLive = false;
};

class CentralModelLink {
public:
    CentralModelLink(ZelmarStore& store, DisplayDirectory& directory, ZelmarVekDockBadgeMonitor& badges,
                     PalettePresentation& presentation, Executor& mainExecutor, ZelmarModel* central = nullptr)
        : store_(store), directory_(directory), badges_(badges), presentation_(presentation),
          mainExecutor_(mainExecutor), central_(central) {
        if (central_) {
            forwardModelCallbacks();
        }
    }
    CentralModelLink(const CentralModelLink&) = delete;
    CentralModelLink& operator=(const CentralModelLink&) = delete;
    // The model is being released; from now on the link answers on its own.
    void detachModel() { central_ = nullptr; }

    // Callbacks bound by the composition root.
    std::function<MinimizedWindowAnimation()> minimizedWindowAnimationForNewPalette;
    std::function<PaletteConfiguration(PaletteConfiguration)> prepareMinimizedWindowsForNewPalette;
    std::function<void(const PaletteInstanceID&, bool)> onPaletteContextMenuTracking;
    std::function<void(const PaletteInstanceID&, const PalettePresentationItemID& itemID, const Url& folder,
                       FolderContentsStyle style)>
        onFolderContentsRequested;
    std::function<void(const PaletteInstanceID&, const PaletteItemCustomizationRequest&)>
        onPaletteItemCustomizationRequested;
    std::function<void(const PaletteInstanceID&, const PaletteItemCustomizationRequest&,
                       const SquircleJailbreakCandidate&)>
        onSquircleJailbreakRequested;
    std::function<void()> onAppActivationHandled;
    // Installed by start.
    std::function<void(const std::set<std::string>& paths)> onItemIconSourcesChanged;
    std::function<void(const std::set<std::string>& bundleIdentifiers)> onApplicationIconSourcesChanged;

    // The model's new palettes take their minimized-window settings through the hooks bound here;
    // called once they are bound (never in a test host, where the model keeps its defaults).
    void forwardNewPaletteHooks() {
        if (!central_) {
            return;
        }
        PaletteCreation& creation = central_->paletteCreation();
        creation.minimizedWindowAnimationForNewPalette = [this]() -> std::optional<zelmar::MinimizedWindowAnimation> {
            if (!minimizedWindowAnimationForNewPalette) {
                return std::nullopt;
            }
            switch (minimizedWindowAnimationForNewPalette()) {
            case MinimizedWindowAnimation::genie:
                return zelmar::MinimizedWindowAnimation::genie;
            case MinimizedWindowAnimation::scale:
                return zelmar::MinimizedWindowAnimation::scale;
            case MinimizedWindowAnimation::noEffect:
                return zelmar::MinimizedWindowAnimation::noEffect;
            }
            return std::nullopt;
        };
        creation.prepareMinimizedWindowsForNewPalette = [this](PaletteConfiguration configuration) {
            return prepareMinimizedWindowsForNewPalette ? prepareMinimizedWindowsForNewPalette(std::move(configuration))
                                                        : configuration;
        };
    }

    std::vector<PaletteInstance> paletteInstances() const {
        std::vector<PaletteInstance> instances;
        if (central_) {
            for (const std::shared_ptr<PaletteModel>& model : central_->attachedPaletteModels()) {
                const std::shared_ptr<PaletteIconSizingState> sizing = central_->iconSizingState(model->id());
                const bool isIndependent = model->configuration().varyByDisplay.contains(PaletteDisplayAttribute::size);
                instances.push_back({{model->id(), model->displayRecordID()},
                                     model->configuration(),
                                     model->dockConflict().isGameModeActive(),
                                     model->isEditing(),
                                     sizing && sizing->session(model->displayRecordID(), isIndependent).has_value()});
            }
            return instances;
        }
        for (const PaletteConfiguration& palette : store_.palettes()) {
            const std::set<Uuid> targets = palette.targetDisplayRecordIDs();
            for (const DisplayDirectory::AttachedDisplay& display : directory_.attachedDisplays()) {
                if (targets.empty() || targets.contains(display.id()) || !targetsAttachedDisplay(targets)) {
                    instances.push_back({{palette.id, display.id()}, palette.resolvedForDisplay(display.id())});
                }
            }
        }
        return instances;
    }
    const PalettePresentation& palettePresentation() const { return presentation_; }
    PalettePresentation& palettePresentation() { return presentation_; }
    // Read under observation by the screenshot protection: the stored palettes and the attached
    // displays are both observed.
    bool screenshotDemand() const {
        std::set<Uuid> attached;
        for (const DisplayDirectory::AttachedDisplay& display : directory_.attachedDisplays()) {
            attached.insert(display.id());
        }
        return screenshotProtectionDemand(store_.palettes(), attached);
    }
    const DockAccessibilityDemand& badgeDemand() const { return badges_.demand(); }

    // Requests the controller makes; counted so their callers can be checked.
    void refreshShortcutsIfNeeded() {
        ++shortcutRefreshes;
        if (central_) {
            spawn(mainExecutor_, central_->refreshShortcutsIfNeeded());
        }
    }
    // After this application became active: what quit applications show is read again.
    void deliverApplicationsToPalettes() {
        ++applicationDeliveries;
        if (central_) {
            central_->runningApplicationMonitor().invalidateSavedApplications();
            central_->deliverApplicationsToPalettes(false, true);
        }
    }
    void refreshItemsAtPath(const std::string& path) {
        ++itemRefreshes;
        if (central_) {
            spawn(mainExecutor_, central_->refreshItemsAtPath(path));
        }
    }
    void volumesDidChange(VolumeChange change) {
        ++volumeChanges;
        if (central_) {
            spawn(mainExecutor_, central_->handleVolumeChange(std::move(change)));
        }
    }
    void refreshWindowMonitorSoon() { ++windowMonitorRefreshes; }
    void updateBadgeObservation() {
        ++badgeObservationUpdates;
        badges_.updateObservation();
    }
    void shutDownBadgeMonitor() { badges_.stop(); }
    // The first palette of a new installation; false when none could be begun.
    bool beginFirstLaunchExperience(const std::vector<platform::DisplayID>& preferredDisplayNumbers) {
        ++firstLaunchExperiences;
        if (!central_) {
            return !store_.palettes().empty();
        }
        const std::optional<PaletteConfiguration> candidate =
            central_->firstLaunchPaletteCandidate(preferredDisplayNumbers);
        return candidate && central_->beginFirstLaunchExperience(candidate->id);
    }

    int shortcutRefreshes = 0;
    int applicationDeliveries = 0;
    int itemRefreshes = 0;
    int volumeChanges = 0;
    int windowMonitorRefreshes = 0;
    int badgeObservationUpdates = 0;
    int firstLaunchExperiences = 0;

private:
    // The model calls out through the link's callbacks as they are bound at the time of the call.
    void forwardModelCallbacks() {
        central_->onPaletteContextMenuTracking = [this](const PaletteInstanceID& instance, bool isOpen) {
            if (onPaletteContextMenuTracking) {
                onPaletteContextMenuTracking(instance, isOpen);
            }
        };
        central_->onAppActivationHandled = [this] {
            if (onAppActivationHandled) {
                onAppActivationHandled();
            }
        };
        central_->onFolderContentsRequested = [this](const PaletteInstanceID& instance,
                                                     const PalettePresentationItemID& itemID, const Url& folder,
                                                     FolderContentsStyle style) {
            if (onFolderContentsRequested) {
                onFolderContentsRequested(instance, itemID, folder, style);
            }
        };
        central_->onPaletteItemCustomizationRequested = [this](const PaletteInstanceID& instance,
                                                               const PaletteItemCustomizationRequest& request) {
            if (onPaletteItemCustomizationRequested) {
                onPaletteItemCustomizationRequested(instance, request);
            }
        };
        central_->onSquircleJailbreakRequested = [this](const PaletteInstanceID& instance,
                                                        const PaletteItemCustomizationRequest& request,
                                                        const SquircleJailbreakCandidate& candidate) {
            if (onSquircleJailbreakRequested) {
                onSquircleJailbreakRequested(instance, request, candidate);
            }
        };

        central_->onItemIconSourcesChanged = [this](const std::set<std::string>& paths) {
            if (onItemIconSourcesChanged) {
                onItemIconSourcesChanged(paths);
            }
        };
        central_->onApplicationIconSourcesChanged = [this](const std::set<std::string>& identifiers) {
            if (onApplicationIconSourcesChanged) {
                onApplicationIconSourcesChanged(identifiers);
            }
        };
    }

    bool targetsAttachedDisplay(const std::set<Uuid>& targets) const {
        for (const DisplayDirectory::AttachedDisplay& display : directory_.attachedDisplays()) {
            if (targets.contains(display.id())) {
                return true;
            }
        }
        return false;
    }

    ZelmarStore& store_;
    DisplayDirectory& directory_;
    ZelmarVekDockBadgeMonitor& badges_;
    PalettePresentation& presentation_;
    Executor& mainExecutor_;
    ZelmarModel* central_;
};

} // namespace zelmar::app::stand_in
