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
// - Presentation, screenshot and badge demand stay here until their subsystems land.
// Main thread only; the store and the directory outlive it.

#include "app/core/stand_ins/lifecycle.h"

#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "store/zelmar_store.h"

#include "model/placement/palette_instance_id.h"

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

enum class PresentationMode { normal, hidden, autoHidden };

struct PalettePresentation {
    PresentationMode mode = PresentationMode::normal;
    std::set<Uuid> fullScreenDisplayIDs;
};

struct DockBadgeDemand {
    bool badges = false;
    bool handoff = false;
    bool any() const { return badges || handoff; }
};

class CentralModelLink {
public:
    CentralModelLink(ZelmarStore& store, DisplayDirectory& directory, ZelmarModel* central = nullptr)
        : store_(store), directory_(directory), central_(central) {
        if (central_) {
            forwardModelCallbacks();
        }
    }
    CentralModelLink(const CentralModelLink&) = delete;
    CentralModelLink& operator=(const CentralModelLink&) = delete;
    // The model is being released; from now on the link answers on its own.
    void detachModel() { central_ = nullptr; }

    // Callbacks bound by the composition root.
    std::function<void()> didEndIconSizing;
    std::function<MinimizedWindowAnimation()> minimizedWindowAnimationForNewPalette;
    std::function<PaletteConfiguration(PaletteConfiguration)> prepareMinimizedWindowsForNewPalette;
    std::function<void()> onEndEditingRequested;
    std::function<void(const PaletteInstanceID&)> onToggleEditingRequested;
    std::function<void()> onRaiseEditorsRequested;
    std::function<void(const PaletteInstanceID&)> onEditPaletteRequested;
    std::function<bool(const Uuid&)> isPalettesEditorOpen;
    std::function<void(const PaletteInstanceID&, bool)> onPaletteContextMenuTracking;
    std::function<void(const PaletteInstanceID&, const PalettePresentationItemID& itemID, const Url& folder,
                       FolderContentsStyle style)>
        onFolderContentsRequested;
    std::function<void(const PaletteInstanceID&, const std::string& itemID)> onPaletteItemCustomizationRequested;
    std::function<void(const PaletteInstanceID&, const std::string& itemID, const Url& bundle)>
        onSquircleJailbreakRequested;
    std::function<void()> onAppActivationHandled;
    // Installed by start.
    std::function<void(const std::set<std::string>& paths)> onItemIconSourcesChanged;
    std::function<void(const std::set<std::string>& bundleIdentifiers)> onApplicationIconSourcesChanged;

    std::vector<PaletteInstance> paletteInstances() const {
        std::vector<PaletteInstance> instances;
        if (central_) {
            for (const std::shared_ptr<PaletteModel>& model : central_->attachedPaletteModels()) {
                instances.push_back({{model->id(), model->displayRecordID()},
                                     model->configuration(),
                                     false,
                                     model->isEditing(),
                                     false});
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
    bool screenshotDemand() const { return screenshotDemand_; }
    void setScreenshotDemand(bool demand) { screenshotDemand_ = demand; }
    DockBadgeDemand& badgeDemand() { return badgeDemand_; }

    // Requests the controller makes; counted so their callers can be checked.
    void refreshShortcutsIfNeeded() { ++shortcutRefreshes; }
    void deliverApplicationsToPalettes() {
        ++applicationDeliveries;
        if (central_) {
            central_->deliverApplicationsToPalettes(true, false);
        }
    }
    void refreshItemsAtPath(const std::string&) { ++itemRefreshes; }
    void volumesDidChange() { ++volumeChanges; }
    void refreshWindowMonitorSoon() { ++windowMonitorRefreshes; }
    void updateBadgeObservation() { ++badgeObservationUpdates; }
    void shutDownBadgeMonitor() {
        badgeDemand_ = {};
        badgeMonitor.stop();
    }
    // The first palette of a new installation: a stored one when there is a candidate, else a new
    // one on `display` beside the Dock's edge; false when none could be begun.
    bool beginFirstLaunchExperience(const std::vector<platform::DisplayID>& preferredDisplayNumbers,
                                    const DisplayDirectory::AttachedDisplay& display, PaletteEdge dockEdge) {
        ++firstLaunchExperiences;
        if (!central_) {
            return !store_.palettes().empty();
        }
        std::optional<PaletteConfiguration> candidate = central_->firstLaunchPaletteCandidate(preferredDisplayNumbers);
        if (!candidate) {
            candidate = central_->makeFirstLaunchPalette(display, dockEdge);
            central_->synchronizePaletteModels(true, false);
        }
        return central_->beginFirstLaunchExperience(candidate->id);
    }

    int shortcutRefreshes = 0;
    int applicationDeliveries = 0;
    int itemRefreshes = 0;
    int volumeChanges = 0;
    int windowMonitorRefreshes = 0;
    int badgeObservationUpdates = 0;
    int firstLaunchExperiences = 0;
    Lifecycle badgeMonitor;

private:
    // The model calls out through the link's callbacks as they are bound at the time of the call.
    void forwardModelCallbacks() {
        central_->didEndIconSizing = [this] {
            if (didEndIconSizing) {
                didEndIconSizing();
            }
        };
        central_->onEditPaletteRequested = [this](const PaletteInstanceID& instance) {
            if (onEditPaletteRequested) {
                onEditPaletteRequested(instance);
            }
        };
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
    ZelmarModel* central_;
    PalettePresentation presentation_;
    bool screenshotDemand_ = false;
    DockBadgeDemand badgeDemand_;
};

} // namespace zelmar::app::stand_in
