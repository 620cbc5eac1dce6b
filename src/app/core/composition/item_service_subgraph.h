#pragma once

// ItemServiceSubgraph: the item part of the composition: the file-operations record (none without
// a home folder, so that crash-safe moves are refused), the conflict presenter and its windows,
// the item services over them, the one custom-identifier cache (the one a previous controller
// hands over, else a live one), the identity service of the items and the item store that adds,
// moves and resolves the items of palettes.

#include <memory>
#include <optional>

#include "app/core/app_component_inputs.h"
#include "items/customization/identity/application_custom_app_identifier_cache.h"
#include "items/customization/identity/application_customization_identity_service.h"
#include "items/file_operations/moves/file_move_conflict_presenter.h"
#include "items/file_operations/recovery/file_move_recovery_store.h"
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
    std::unique_ptr<ItemStore> itemStore;

    static ItemServiceSubgraph compose(const AppComponentInputs& inputs, AppQueues& queues, ZelmarStore& store);

private:
    // Part of the "item services" step: the item store comes with the file operations, the
    // identity service and the resolver.
    void composeItemStore(const platform::Host& host, MainExecutor& main, AppQueues& queues, ZelmarStore& store);
};

} // namespace zelmar::app
