/*
 * Answers the Dock reservation's questions from live program state. It keeps no copy: each call
 * reads the central model, the display directory and the window coordinator again, so two calls
 * can differ when state changes between them. Display record IDs join the three sources, since a
 * palette instance names its display by record while the reservation needs the platform's display
 * ID.
 */
#include "app/core/composition/reservation_sources_adapter.h"

#include "app/core/composition/subgraphs/central_model_subgraph.h"
#include "app/core/composition/subgraphs/palette_window_subgraph.h"
#include "app/core/composition/subgraphs/store_subgraph.h"

#include <map>

namespace zelmar::app {

namespace {

using PresentationMode = PalettePresentationMode;

// The palette instances for which `flag` holds.
std::set<PaletteInstanceID> instancesWhere(const CentralModelSubgraph& central, bool PaletteInstance::*flag) {
    // `flag` is a pointer to a bool member, which lets the sizing and editing queries share this
    // loop.
    std::set<PaletteInstanceID> instances;
    for (const PaletteInstance& instance : central.model->paletteInstances()) {
        if (instance.*flag) {
            instances.insert(instance.instanceID);
        }
    }
    return instances;
}

} // namespace

// Joins each instance with its display's snapshot and its window's solution, and drops it when
// either is missing. A missing coordinator gives an empty list, as reconfiguring displays do.
std::vector<ReservationCandidate> ReservationSourcesAdapter::candidates() {
    std::vector<ReservationCandidate> candidates;
    if (!paletteWindows_.coordinator || paletteWindows_.coordinator->isWaitingForDisplayConfiguration()) {
        return candidates;
    }
    // Indexed by record ID once, so that the loop below can look up each instance's display
    // without walking the directory again.
    std::map<Uuid, DisplaySnapshot> snapshots;
    for (const auto& attached : store_.displayDirectory->attachedDisplays()) {
        snapshots.emplace(attached.id(), attached.snapshot);
    }
    const PalettePresentation& presentation = central_.model->palettePresentation();
    const GlobalSettings::FullScreenBehavior fullScreen = store_.store->global().fullScreenBehavior;
    for (const PaletteInstance& instance : central_.model->paletteInstances()) {
        const Uuid& record = instance.instanceID.displayRecordID;
        const bool showsFullScreen = presentation.fullScreenDisplayRecordIDs().contains(record);
        const auto snapshot = snapshots.find(record);
        const PaletteWindowController* window = paletteWindows_.coordinator->controller(instance.instanceID);
        // Full-screen content matters only on the display that shows it: with the behavior set to
        // hide and full screen on display A, a palette's instance on A is skipped while its
        // instance on B stays a candidate. The last tests also guard the dereferences of the
        // snapshot, window and solution that follow.
        if (presentation.mode() == PresentationMode::hidden ||
            (instance.configuration.hideDuringGameMode && instance.isGameModeActive) ||
            (showsFullScreen && fullScreen == GlobalSettings::FullScreenBehavior::hide) ||
            snapshot == snapshots.end() || !window || !window->currentSolution()) {
            continue;
        }
        // Auto-hiding that comes from the presentation or from full screen overrides the palette's
        // own visibility in the candidate; the stored configuration is not changed.
        const bool autoHides = presentation.mode() == PresentationMode::autoHidden ||
                               (showsFullScreen && fullScreen == GlobalSettings::FullScreenBehavior::autoHide);
        const PaletteFrameSolution& solution = *window->currentSolution();
        // The content rectangle is relative to the window, so the window's origin is added:
        // content at (8, 6) in a window at (100, 50) gives a background at (108, 56) of the same
        // size.
        const Rect background = solution.contentRect.offsetBy(solution.windowFrame.minX(), solution.windowFrame.minY());
        candidates.push_back({instance.instanceID, instance.configuration.name,
                              instance.configuration.reserveSpaceInMacOS,
                              autoHides ? PaletteVisibility::autoHide : instance.configuration.visibility,
                              instance.configuration.appearance.iconSize, instance.configuration.edge,
                              snapshot->second.directDisplayID, snapshot->second.frame, background});
    }
    return candidates;
}

// Looks at neither windows nor visibility, so a hidden palette still yields its displays. Detached
// displays drop out: a palette on records A and B with only B attached gives B's display ID alone.
// An unknown palette gives an empty list.
std::vector<platform::DisplayID> ReservationSourcesAdapter::maskDisplayIDs(const Uuid& paletteID) {
    std::set<Uuid> records;
    for (const PaletteInstance& instance : central_.model->paletteInstances()) {
        if (instance.configuration.id == paletteID) {
            records.insert(instance.instanceID.displayRecordID);
        }
    }
    std::vector<platform::DisplayID> displays;
    for (const auto& attached : store_.displayDirectory->attachedDisplays()) {
        if (records.contains(attached.id())) {
            displays.push_back(attached.snapshot.directDisplayID);
        }
    }
    return displays;
}

// Returns the directory's current displays even while the coordinator waits for a display
// configuration, unlike candidates().
std::vector<DisplaySnapshot> ReservationSourcesAdapter::snapshots() {
    std::vector<DisplaySnapshot> snapshots;
    for (const auto& attached : store_.displayDirectory->attachedDisplays()) {
        snapshots.push_back(attached.snapshot);
    }
    return snapshots;
}

std::optional<bool> ReservationSourcesAdapter::screenshotDemand() {
    return central_.model->screenshotDemand();
}

// Ready needs both waits to be over: the display configuration and the first icon preparation.
bool ReservationSourcesAdapter::initialLayoutIsReady() {
    const PaletteWindowCoordinator* coordinator = paletteWindows_.coordinator.get();
    return !coordinator ||
           (!coordinator->isWaitingForDisplayConfiguration() && !coordinator->hasPendingInitialIconPreparation());
}

std::set<PaletteInstanceID> ReservationSourcesAdapter::liveSizingInstanceIDs() {
    return instancesWhere(central_, &PaletteInstance::isSizingLive);
}

std::set<PaletteInstanceID> ReservationSourcesAdapter::editingInstanceIDs() {
    return instancesWhere(central_, &PaletteInstance::isEditing);
}

} // namespace zelmar::app
