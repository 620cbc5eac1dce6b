#pragma once

// applicationListServices: what every application list of ours reaches, as the program composes
// it: the host's workspace, file names, bundles and open panel, the rows' own bounded icon cache
// (the palettes' cache limits on a budget of its own), the security-scoped access the chosen and
// dropped files are read in, the drops joined to the palettes' drags, and the main executor a
// selected row's focus waits on. The palettes editor's lists and the settings window's lists take
// the same. Main thread only.

#include "app/core/composition/subgraphs/palette_window_subgraph.h"
#include "editor/lists/application_list_services.h"
#include "icons/cache/item_icon_cache.h"

#include <functional>
#include <memory>

namespace zelmar::app {

// What the lists read. The palette windows' handle expires with the controller that owns them.
struct ApplicationListSources {
    const platform::Host& host;
    MainExecutor& mainExecutor;
    std::function<std::shared_ptr<ItemIconCache>()> makeIconCache;
    std::weak_ptr<PaletteWindowSubgraph> paletteWindows;
};

editor::ApplicationListServices applicationListServices(const ApplicationListSources& sources);

} // namespace zelmar::app
