/*
 * Awaits the asset store's removal and turns a failure into a log entry, so the caller awaits a
 * plain completion with no error to handle.
 */
#include "items/customization/uncommitted_asset.h"

#include "foundation/logging/loggers.h"

namespace zelmar {
namespace {

// Both parameters are taken by value, so they live until the removal finishes.
Task<void> logFailedRemoval(Task<Expected<void, Error>> removal, CustomIconAssetReference reference) {
    const Expected<void, Error> removed = co_await std::move(removal);
    if (!removed) {
        Loggers::storage.error("Could not clean up uncommitted custom-icon asset %{public}s: %{public}@",
                               reference.id.uuidString(), removed.error());
    }
}

} // namespace

Task<void> discardUncommittedAsset(CustomIconAssetStore& assetStore, CustomIconAssetReference reference) {
    return logFailedRemoval(assetStore.removeAsset(reference), reference);
}

} // namespace zelmar
