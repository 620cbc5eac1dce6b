#pragma once

// makeSpecialApplicationIconProviders: the one chain of special application icon providers of the
// shared item icon cache, made once at start-up, in this order: the Wine provider with the standard
// loader (over the process facility and the files), fitting icons into the application icon shape,
// its loads on the given concurrent queue; then the Dock-tile provider over a renderer in the
// standard configuration, whose sessions reach the Dock-tile service of this program's bundle.
// Without a process facility there is no Wine provider.

#include "icons/providers/application_icon_providing.h"

#include "docktile/client/zelmar_vek_dock_tile_icon_process_renderer.h"

#include "platform/apps/process_control.h"
#include "platform/files/file_system.h"
#include "platform/system/image_codec.h"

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
    // What the Wine provider inspects and reads, where its loads run (the shared concurrent
    // executor, never the main thread) and how it decodes icons.
    std::shared_ptr<const platform::ProcessControl> processControl;
    std::shared_ptr<const platform::FileSystem> fileSystem;
    std::shared_ptr<const platform::ImageCodec> imageCodec;
    Executor* wineLoadQueue = nullptr;
};

std::shared_ptr<ApplicationIconProviding>
makeSpecialApplicationIconProviders(const SpecialApplicationIconProviderServices& services);

} // namespace zelmar
