#pragma once

// Stand-ins for the shared icon caches, the Icon Composer icons and the wallpaper sampler: they count
// the invalidations and refreshes the application controller asks for.
// Main thread only.

#include "app/core/stand_ins/lifecycle.h"
#include "app/core/stand_ins/presentation.h"

#include "foundation/observation/observed.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace zelmar::app::stand_in {

class ItemIconCache {
public:
    std::optional<TrashState> trashState;
    int iconInvalidations = 0;
    int customIconInvalidations = 0;
    std::set<std::string> invalidatedItemIconSources;
    std::set<std::string> invalidatedApplicationIconSources;
    // A watched directory whose icon changed, with its path.
    Observed<std::optional<std::string>> directoryIconDidChange;

    void updateTrashState(TrashState state) { trashState = state; }
    void invalidateAll() { ++iconInvalidations; }
    void invalidateCustomIcons() { ++customIconInvalidations; }
    void invalidateItemIconSources(const std::set<std::string>& paths) {
        invalidatedItemIconSources.insert(paths.begin(), paths.end());
    }
    void invalidateApplicationIconSources(const std::set<std::string>& identifiers) {
        invalidatedApplicationIconSources.insert(identifiers.begin(), identifiers.end());
    }
};

class FolderContentsIconCache {
public:
    int invalidations = 0;
    void invalidate() { ++invalidations; }
};

class IconComposerCustomIcons {
public:
    std::function<void()> didChange;
    Lifecycle lifecycle;
    void start() { lifecycle.start(); }
    void stop() { lifecycle.stop(); }
};

class WallpaperSampler {
public:
    bool captureSourcesChanged = false;
    // Drops the captures whose source changed; true when one did.
    bool invalidateChangedCaptureSources() { return std::exchange(captureSourcesChanged, false); }
};

} // namespace zelmar::app::stand_in
