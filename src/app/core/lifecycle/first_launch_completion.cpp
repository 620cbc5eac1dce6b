/*
 * Completes a first launch: it looks for an attached display with a stored record, begins the
 * palette experience there and then clears the pending flag in the store. The flag is cleared
 * last, so an experience that cannot begin leaves it set and a later call can try again. One call
 * tries at most one such display.
 */
#include "app/core/lifecycle/first_launch_completion.h"

#include "display/dock_geometry.h"

#include <set>
#include <vector>

namespace zelmar::app {

bool FirstLaunchCompletion::beginPalette(const DisplayDirectory::AttachedDisplay& display) {
    ZelmarModel* central = central_.zelmarModel.get();
    // Without the central model the experience is begun by display ID alone, and no palette is
    // looked up or made here.
    if (!central) {
        return central_.model->beginFirstLaunchExperience({display.snapshot.directDisplayID});
    }
    // The main screen first, then the first listed one (the same one may be named twice).
    std::vector<platform::DisplayID> preferred;
    const std::vector<platform::ScreenInfo> screens = host_.screens->screens();
    if (std::optional<platform::ScreenInfo> main = host_.screens->primary(); main && main->displayID) {
        preferred.push_back(*main->displayID);
    }
    if (!screens.empty() && screens.front().displayID) {
        preferred.push_back(*screens.front().displayID);
    }
    std::optional<PaletteConfiguration> palette = central->firstLaunchPaletteCandidate(preferred);
    if (!palette) {
        // A screen the host still lists is asked for its Dock geometry; if there is none, the
        // position stays unset and becomes bottom below. Only when the screen is not found is the
        // position inferred from the snapshot's full and visible frames.
        std::optional<DockPosition> position;
        if (const std::optional<platform::ScreenInfo> screen =
                host_.screens->screen(display.snapshot.directDisplayID)) {
            const std::optional<DockGeometry> geometry =
                currentDockGeometry(liveNativeAccess(*host_.dockPrivate, *host_.screens), *screen);
            position = geometry ? std::optional(geometry->position) : std::nullopt;
        } else {
            position = inferredDockPosition(display.snapshot.frame, display.snapshot.visibleFrame);
        }
        palette = central->makeFirstLaunchPalette(display, paletteEdge(position.value_or(DockPosition::bottom)));
        // Needed for a new palette only, and done before the experience is begun with that
        // palette's ID.
        central->synchronizePaletteModels(true, false);
    }
    return central->beginFirstLaunchExperience(palette->id);
}

bool FirstLaunchCompletion::isPending() const {
    const ZelmarStore& settings = *store_.store;
    return settings.isFirstLaunch() && settings.firstLaunchIsPending();
}

void FirstLaunchCompletion::complete() {
    ZelmarStore& settings = *store_.store;
    if (!isPending()) {
        return;
    }
    std::set<Uuid> stored;
    for (const DisplayRecord& record : settings.displayRecords()) {
        stored.insert(record.id);
    }
    for (const DisplayDirectory::AttachedDisplay& display : store_.displayDirectory->attachedDisplays()) {
        if (!stored.contains(display.id())) {
            continue;
        }
        if (!beginPalette(display)) {
            return;
        }
        if (!isPending()) {
            return;
        }
        // Pending writes go out first, so that the stored completion does not get ahead of the
        // changes made while the palette was begun.
        settings.flushPendingWrites();
        if (settings.persistsFirstLaunchCompletion()) {
            settings.writeValue(false, {"firstLaunch"});
        }
        // Done even when the store does not persist the completion: `isPending` needs both of its
        // conditions, so this alone ends the pending state.
        settings.setFirstLaunchIsPending(false);
        return;
    }
}

} // namespace zelmar::app
