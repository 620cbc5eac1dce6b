#include "central/resolution_delivery.h"

#include <algorithm>

#include "palette_model/palette_model.h"

namespace zelmar {

void ResolutionDelivery::keepFailuresOf(const std::set<Uuid>& itemIDs) {
    std::erase_if(failedMountItemIDs_, [&](const Uuid& id) { return !itemIDs.contains(id); });
}

void ResolutionDelivery::apply(const Models& models, std::vector<ResolvedItem> resolvedItems, const Uuid& paletteID,
                               bool animated, bool isFinal, const IconSourcesChanged& onItemIconSourcesChanged) {
    for (ResolvedItem& item : resolvedItems) {
        if (item.status == ResolvedItem::Status::resolved) {
            failedMountItemIDs_.erase(item.item->id);
        } else {
            item.mountAttemptFailed = failedMountItemIDs_.contains(item.item->id);
        }
    }
    // Copied: a model's update may write the store and so change the table.
    const Models table = models;
    const auto first =
        std::find_if(table.begin(), table.end(), [&](const auto& model) { return model->id() == paletteID; });
    if (first == table.end()) {
        return;
    }
    const std::set<std::string> changed = reportedIconSources_.reportAnew(
        ItemIconSourceChanges::changedIconSources((*first)->resolvedItems(), resolvedItems));
    if (!changed.empty() && onItemIconSourcesChanged) {
        onItemIconSourcesChanged(changed);
    }
    for (const auto& model : table) {
        if (model->id() != paletteID) {
            continue;
        }
        if (!animated) {
            model->setSuppressesNextPresentationAnimation(true);
        }
        model->setResolvedItems(resolvedItems);
        if (isFinal) {
            model->setHasCompletedInitialItemResolution(true);
        }
    }
}

void ResolutionDelivery::markMountAttemptFailed(const Models& models, const Uuid& itemID) {
    failedMountItemIDs_.insert(itemID);
    const Models table = models;
    for (const auto& model : table) {
        std::vector<ResolvedItem> items = model->resolvedItems();
        const auto found =
            std::find_if(items.begin(), items.end(), [&](const ResolvedItem& item) { return item.item->id == itemID; });
        if (found == items.end()) {
            continue;
        }
        found->mountAttemptFailed = true;
        model->setResolvedItems(std::move(items));
    }
}

void ResolutionDelivery::applyApplicationCustomizationOverride(const Models& models, const Uuid& itemID,
                                                               const ApplicationCustomizationOverride& value) {
    const Models table = models;
    for (const auto& model : table) {
        std::vector<ResolvedItem> items = model->resolvedItems();
        const auto found = std::find_if(items.begin(), items.end(), [&](const ResolvedItem& item) {
            return item.item->id == itemID && item.item->kind == PaletteItemKind::app;
        });
        if (found == items.end() || found->applicationCustomizationOverride == value) {
            continue;
        }
        found->applicationCustomizationOverride = value;
        model->setSuppressesNextPresentationAnimation(true);
        model->setResolvedItems(std::move(items));
    }
}

} // namespace zelmar
