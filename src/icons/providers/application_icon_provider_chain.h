#pragma once

// makeSpecialApplicationIconProviders: the one chain of special application icon providers of the
// shared item icon cache, made once at start-up: the Dock-tile provider over a renderer in the
// standard configuration, whose sessions reach the Dock-tile service of this program's bundle.

#include "icons/providers/application_icon_providing.h"

#include "docktile/client/zelmar_vek_dock_tile_icon_process_renderer.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

struct SpecialApplicationIconProviderServices {
    MainExecutor* main = nullptr;
    Clock* clock = nullptr;
    std::optional<std::string> mainBundleIdentifier;
    // The program's XPC services folder, where the Dock-tile service is found.
    std::filesystem::path servicesFolder;
    // The Dock-tile renderer; none: the standard one, over the service above.
    std::shared_ptr<ZelmarVekDockTileIconRendering> dockTileRenderer;
};

std::shared_ptr<ApplicationIconProviding>
makeSpecialApplicationIconProviders(const SpecialApplicationIconProviderServices& services);

} // namespace zelmar
