/*
 * Assembles the provider chain from the given services and makes a Dock-tile renderer when the
 * caller supplies none. The order of insertion matters, because the chain takes the first provider
 * that has an icon.
 */
#include "icons/providers/application_icon_provider_chain.h"

#include "icons/providers/wine/zelmar_vek_wine_application_icon_provider.h"
#include "icons/providers/zelmar_vek_dock_tile_icon_provider.h"

#include "docktile/client/readability_source.h"
#include "docktile/client/zelmar_vek_dock_tile_icon_process_renderer.h"

namespace zelmar {

std::shared_ptr<ApplicationIconProviding>
makeSpecialApplicationIconProviders(const SpecialApplicationIconProviderServices& services) {
    // It keeps no state: every watch it gives owns its own thread.
    static PollingReadabilitySource readability;
    std::shared_ptr<ZelmarVekDockTileIconRendering> renderer = services.dockTileRenderer;
    if (!renderer) {
        // The renderer is handed the address of the poller, which stays valid because the poller
        // is static.
        renderer = std::make_shared<ZelmarVekDockTileIconProcessRenderer>(
            ZelmarVekDockTileIconProcessRenderer::standardConfiguration(
                services.mainBundleIdentifier, services.servicesFolder.string(), *services.clock),
            ZelmarVekDockTileIconProcessRenderer::Environment{services.main, services.clock, &readability});
    }
    std::vector<std::unique_ptr<ApplicationIconProviding>> providers;
    // Both the process facility and the load queue are needed; if either is null, the chain holds
    // the Dock-tile provider alone.
    if (services.processControl && services.wineLoadQueue) {
        providers.push_back(std::make_unique<ZelmarVekWineApplicationIconProvider>(
            ZelmarVekWineApplicationIconProvider::standardLoader({services.processControl, services.fileSystem}), true,
            ZelmarVekWineApplicationIconProvider::Environment{services.wineLoadQueue, services.main,
                                                              services.imageCodec}));
    }
    // The clock is dereferenced here on every path, so it must not be null even when a renderer
    // was supplied.
    providers.push_back(
        std::make_unique<ZelmarVekDockTileIconProvider>(std::move(renderer), services.fileSystem, *services.clock));
    return std::make_shared<ZelmarVekApplicationIconProvider>(std::move(providers));
}

} // namespace zelmar
