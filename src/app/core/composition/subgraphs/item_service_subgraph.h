#pragma once

// ItemServiceSubgraph: the item part of the composition: the file-operations record (none without
// a home folder, so that crash-safe moves are refused), the conflict presenter and its windows,
// the item services over them, the one custom-identifier cache (the one a previous controller
// hands over, else a live one), the identity service of the items and the item store that adds,
// moves and resolves the items of palettes; the custom icon assets with the Icon Composer custom
// icons and the item customization controller over them, the palette template transfer under the
// same gate, the companion coordination, the Trash monitor, the direct-move policy (none without a
// home folder) and the router every item action of the central model goes through.

#include <memory>
#include <optional>

#include "app/core/app_component_inputs.h"
#include "app/core/shell/paravel_coordination.h"
#include "dock/presentation/system/trash_state_operations.h"
#include "items/customization/icons/composer/icon_composer_custom_icons.h"
#include "items/customization/icons/custom_icon_asset_store.h"
#include "items/customization/identity/application_custom_app_identifier_cache.h"
#include "items/customization/identity/application_customization_identity_service.h"
#include "items/customization/item_customization_controller.h"
#include "items/customization/palette_template_transfer.h"
#include "items/file_operations/moves/direct_move_directory_policy.h"
#include "items/file_operations/moves/file_move_conflict_presenter.h"
#include "items/file_operations/recovery/file_move_recovery_store.h"
#include "items/interaction/item_interaction_router.h"
#include "items/item_services.h"
#include "items/resolution/item_store.h"
#include "store/zelmar_store.h"

namespace zelmar::app {

struct ItemServiceSubgraph {
    std::optional<FileMoveRecoveryStore> recoveryStore;
    std::shared_ptr<FileMoveConflictPresenter> conflictPresenter;
    ItemServices itemServices;
    std::shared_ptr<ApplicationCustomAppIdentifierCache> customAppIdentifiers;
    std::unique_ptr<ApplicationCustomizationIdentityService> itemIdentityService;
    // Adds, moves and resolves the items of palettes.
    std::unique_ptr<ItemStore> itemStore;
    std::unique_ptr<CustomIconAssetStore> assetStore;
    std::shared_ptr<IconComposerCustomIcons> iconComposerCustomIcons;
    std::shared_ptr<ItemCustomizationController> itemCustomizationController;
    // Palettes out to template documents and back, under the customization controller's gate.
    std::shared_ptr<PaletteTemplateTransfer> paletteTemplateTransfer;
    std::shared_ptr<ParavelCoordination> paravelCoordination;
    std::shared_ptr<TrashStateMonitor> trashStateMonitor;
    std::shared_ptr<DirectMoveDirectoryPolicy> directMovePolicy;
    // What the central model's item actions go through.
    ItemInteractionRouter router;

    static ItemServiceSubgraph compose(const CompositionRuntime& runtime, AppQueues& queues, ZelmarStore& store,
                                       platform::qt::QtWindowStack* windows,
                                       std::shared_ptr<ApplicationCustomAppIdentifierCache> customAppIdentifiers);

private:
    // Part of the "item services" step: the item store comes with the file operations, the
    // identity service and the resolver.
    void composeItemStore(const platform::Host& host, MainExecutor& main, Clock& clock, AppQueues& queues,
                          ZelmarStore& store);
    void composeCustomization(const CompositionRuntime& runtime, AppQueues& queues, ZelmarStore& store);
};

} // namespace zelmar::app
