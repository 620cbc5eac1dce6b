/*
 * Gathers the host's services, an icon factory and the drop callbacks into the one value an
 * application list works with. Missing security-scoped access is replaced by a default-constructed
 * one.
 */
#include "app/core/application_lists/application_lists.h"

#include "app/core/application_lists/application_list_drops.h"
#include "app/core/application_lists/application_list_icons.h"

namespace zelmar::app {

editor::ApplicationListServices applicationListServices(const ApplicationListSources& sources) {
    // The icon factory keeps a reference to this host and a pointer to the executor, so both must
    // outlive the returned services; `sources` itself need not.
    const platform::Host& host = sources.host;
    return {.workspace = host.workspace,
            .fileMetadata = host.fileMetadata,
            .bundles = host.bundles,
            .access = host.securityScopedAccess ? SecurityScopedResourceAccess::system(host.securityScopedAccess)
                                                : SecurityScopedResourceAccess{},
            .filePanels = host.filePanels,
            .makeIcons = [makeCache = sources.makeIconCache, &host,
                          executor = &sources.mainExecutor]() -> std::unique_ptr<editor::ApplicationRowIcons> {
                // Without a cache factory there are no row icons; otherwise each call makes a
                // cache anew.
                if (!makeCache) {
                    return nullptr;
                }
                return std::make_unique<ApplicationListIcons>(makeCache(), host, *executor);
            },
            .drops = applicationListDrops(host, sources.paletteWindows),
            .mainExecutor = &sources.mainExecutor};
}

} // namespace zelmar::app
