#include "app/central_item_store.h"

namespace zelmar::app {

Task<std::vector<ResolvedItem>> CentralItemStore::resolveItems(ItemResolutionRequest request) {
    ItemStore::ResultsCallback onProgress;
    if (request.onProgress) {
        onProgress = [handler = std::move(request.onProgress)](const ItemStore::Results& results) { handler(results); };
    }
    ItemStore::ResultsCallback onCompletion;
    if (request.onCompletion) {
        onCompletion = [handler = std::move(request.onCompletion)](const ItemStore::Results& results) {
            handler(results);
        };
    }
    std::optional<ItemStore::Results> results = co_await itemStore_.resolveItems(
        request.paletteID, std::move(request.itemIDs), std::move(request.reusableItems), request.forcesRefresh,
        request.trigger, std::move(onProgress), std::move(onCompletion));
    co_return results ? std::move(*results) : std::vector<ResolvedItem>{};
}

} // namespace zelmar::app
