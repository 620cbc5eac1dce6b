#pragma once

// CentralModelSubgraph: the central-model part of the composition, over the pieces composed
// before it (store, displays, running applications, monitors, icon presentations, item store and
// router): the model's own identity service, the global palette presentation, the display scope
// selection that waits for Accessibility, the name line breaker, the central item store, the
// central model itself (with the provenance of running-application customizations and the Dock
// import for new palettes) and the controller's link to it.

#include <memory>

#include "app/central_item_store.h"
#include "app/core/app_component_inputs.h"
#include "app/core/central_model_link.h"
#include "app/core/composition/accessibility_permission_composition.h"
#include "app/core/composition/central_model_client_adapter.h"
#include "app/core/composition/subgraphs/dock_observation_subgraph.h"
#include "app/core/composition/subgraphs/icon_subgraph.h"
#include "app/core/composition/subgraphs/item_service_subgraph.h"
#include "app/core/composition/subgraphs/running_application_subgraph.h"
#include "app/core/composition/subgraphs/store_subgraph.h"
#include "central/zelmar_model.h"
#include "items/customization/identity/application_customization_identity_service.h"
#include "layout/geometry/metrics/name_line_breaker.h"
#include "palette_model/palette_presentation.h"

namespace zelmar::app {

struct CentralModelSubgraph {
    std::unique_ptr<ApplicationCustomizationIdentityService> modelIdentityService;
    std::shared_ptr<PalettePresentation> palettePresentation;
    std::unique_ptr<PermissionDisplayScopeSelection> displayScopeSelection;
    std::shared_ptr<const NameLineBreaker> nameLineBreaker;
    std::shared_ptr<CentralItemStore> centralItemStore;
    // What the model asks, bound to its targets as the composition makes them.
    std::shared_ptr<CentralModelClientAdapter> client;
    std::shared_ptr<ZelmarModel> zelmarModel;
    std::unique_ptr<CentralModelLink> model;
    // An activation a palette handled reaches the companion's coordination.
    Connection appActivationNotices;
    // The items at a folder the icon cache watches are read again when its contents change.
    Connection watchedDirectoryChanges;

    static CentralModelSubgraph compose(const CompositionRuntime& runtime, AppQueues& queues,
                                        const StoreSubgraph& store, const AccessibilityPermission& accessibility,
                                        const ItemServiceSubgraph& items,
                                        const DockObservationSubgraph& dockObservation,
                                        const RunningApplicationSubgraph& running, const IconSubgraph& icons);
};

} // namespace zelmar::app
