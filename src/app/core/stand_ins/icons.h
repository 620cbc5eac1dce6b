#pragma once

// Stand-ins for the folder-contents icon cache and the Icon Composer icons: they count the
// invalidations and refreshes the application controller asks for.
// Main thread only.

#include "app/core/stand_ins/lifecycle.h"
#include "app/core/stand_ins/presentation.h"

#include "foundation/observation/observed.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace zelmar::app::stand_in {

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

} // namespace zelmar::app::stand_in
