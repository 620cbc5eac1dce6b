/*
 * Passes requests on to the central model while there is one. Without it, the palette instances
 * and the first-launch answer come from the stored settings, and the other forwarded calls do
 * nothing. Calls that spawn return before their work has ended, so a caller cannot rely on its
 * effect yet.
 */
#include "app/core/central_model_link.h"

namespace zelmar::app {

std::vector<PaletteInstance> CentralModelLink::paletteInstances() const {
    std::vector<PaletteInstance> instances;
    if (central_) {
        for (const std::shared_ptr<PaletteModel>& model : central_->attachedPaletteModels()) {
            const std::shared_ptr<PaletteIconSizingState> sizing = central_->iconSizingState(model->id());
            // The sizing session is looked up per display, together with whether this palette's
            // size varies by display.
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
            // A palette stands on every attached display when it names no targets or when none of
            // its targets is attached. With B and C attached, targets A and B give B alone, while
            // target A alone gives both B and C. The remaining fields of these instances keep
            // their defaults.
            if (targets.empty() || targets.contains(display.id()) || !targetsAttachedDisplay(targets)) {
                instances.push_back({{palette.id, display.id()}, palette.resolvedForDisplay(display.id())});
            }
        }
    }
    return instances;
}

// Reads the stored palettes and the attached displays even when a central model exists.
bool CentralModelLink::screenshotDemand() const {
    std::set<Uuid> attached;
    for (const DisplayDirectory::AttachedDisplay& display : directory_.attachedDisplays()) {
        attached.insert(display.id());
    }
    return screenshotProtectionDemand(store_.palettes(), attached);
}

void CentralModelLink::refreshShortcutsIfNeeded() {
    if (central_) {
        spawn(mainExecutor_, central_->refreshShortcutsIfNeeded());
    }
}

void CentralModelLink::deliverApplicationsToPalettes() {
    if (central_) {
        // Invalidated before the delivery, so that the palettes are not served from the
        // applications saved earlier.
        central_->runningApplicationMonitor().invalidateSavedApplications();
        central_->deliverApplicationsToPalettes(false, true);
    }
}

void CentralModelLink::refreshItemsAtPath(const std::string& path) {
    if (central_) {
        spawn(mainExecutor_, central_->refreshItemsAtPath(path));
    }
}

void CentralModelLink::volumesDidChange(VolumeChange change) {
    if (central_) {
        spawn(mainExecutor_, central_->handleVolumeChange(std::move(change)));
    }
}

// Without a central model nothing is begun: the answer only says whether any palette is stored.
// With one, it is true only if a candidate is found and the model accepts it.
bool CentralModelLink::beginFirstLaunchExperience(const std::vector<platform::DisplayID>& preferredDisplayNumbers) {
    if (!central_) {
        return !store_.palettes().empty();
    }
    const std::optional<PaletteConfiguration> candidate =
        central_->firstLaunchPaletteCandidate(preferredDisplayNumbers);
    return candidate && central_->beginFirstLaunchExperience(candidate->id);
}

bool CentralModelLink::targetsAttachedDisplay(const std::set<Uuid>& targets) const {
    for (const DisplayDirectory::AttachedDisplay& display : directory_.attachedDisplays()) {
        if (targets.contains(display.id())) {
            return true;
        }
    }
    return false;
}

} // namespace zelmar::app
