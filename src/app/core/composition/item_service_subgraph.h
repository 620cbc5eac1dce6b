#pragma once

// ItemServiceSubgraph: the item part of the composition: the file-operations record (none without
// a home folder, so that crash-safe moves are refused), the conflict presenter and its windows,
// the item services over them, the one custom-identifier cache (the one a previous controller
// hands over, else a live one), the identity service of the items and the item store that adds,
// moves and resolves the items of palettes.

#include <memory>
#include <optional>

#include "app/core/app_components.h"

namespace zelmar::app {

struct ItemServiceSubgraph {
    std::optional<FileMoveRecoveryStore> recoveryStore;
    std::shared_ptr<FileMoveConflictPresenter> conflictPresenter;
    ItemServices itemServices;
    std::shared_ptr<ApplicationCustomAppIdentifierCache> customAppIdentifiers;
    std::unique_ptr<ApplicationCustomizationIdentityService> itemIdentityService;
    std::unique_ptr<ItemStore> itemStore;

    static ItemServiceSubgraph compose(const AppComponents::Inputs& inputs, AppQueues& queues, ZelmarStore& store);

private:
    // Part of the "item services" step: the item store comes with the file operations, the
    // identity service and the resolver.
    void composeItemStore(const platform::Host& host, MainExecutor& main, AppQueues& queues, ZelmarStore& store);
};

} // namespace zelmar::app
