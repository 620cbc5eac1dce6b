#pragma once

// CentralModelSubgraph: the central-model part of the composition, over the pieces composed
// before it (store, displays, running applications, monitors, icon presentations, item store and
// router): the model's own identity service, the global palette presentation, the display scope
// selection that waits for Accessibility, the name line breaker, the central item store, the
// central model itself (with the provenance of running-application customizations and the Dock
// import for new palettes) and the controller's link to it.

#include <memory>

#include "app/core/app_components.h"

namespace zelmar::app {

struct CentralModelSubgraph {
    std::unique_ptr<ApplicationCustomizationIdentityService> modelIdentityService;
    std::shared_ptr<PalettePresentation> palettePresentation;
    std::unique_ptr<PermissionDisplayScopeSelection> displayScopeSelection;
    std::shared_ptr<const NameLineBreaker> nameLineBreaker;
    std::shared_ptr<CentralItemStore> centralItemStore;
    std::shared_ptr<ZelmarModel> zelmarModel;
    std::unique_ptr<CentralModelLink> model;

    static CentralModelSubgraph compose(const AppComponents::Inputs& inputs, AppQueues& queues, const AppComponents& c);
};

} // namespace zelmar::app
