#include "app/core/application_lists/application_lists.h"

#include "app/core/app_controller.h"
#include "app/core/application_lists/application_list_drops.h"
#include "app/core/application_lists/application_list_icons.h"

namespace zelmar::app {

editor::ApplicationListServices applicationListServices(AppController& controller) {
    AppComponents& c = controller.components();
    const platform::Host& host = controller.host();
    return {.workspace = host.workspace,
            .fileMetadata = host.fileMetadata,
            .bundles = host.bundles,
            .access = host.securityScopedAccess ? SecurityScopedResourceAccess::system(host.securityScopedAccess)
                                                : SecurityScopedResourceAccess{},
            .filePanels = host.filePanels,
            .makeIcons = [makeCache = c.icons.makeApplicationListIconCache, &host,
                          executor = &controller.mainExecutor()]() -> std::unique_ptr<editor::ApplicationRowIcons> {
                if (!makeCache) {
                    return nullptr;
                }
                return std::make_unique<ApplicationListIcons>(makeCache(), host, *executor);
            },
            .drops = applicationListDrops(controller.weak_from_this()),
            .mainExecutor = &controller.mainExecutor()};
}

} // namespace zelmar::app
