#include "central/resolution_delivery.h"

#include <algorithm>

#include "palette/model/palette_model.h"

namespace zelmar {

namespace {

std::string standardizedPath(const std::string& path) {
    return Url::fileURL(path).standardized().path();
}

bool iconSourceDiffers(const ResolvedItem& a, const ResolvedItem& b) {
    return a.status != b.status || a.item.kind != b.item.kind || a.iconSource != b.iconSource ||
           a.item.bookmark != b.item.bookmark || a.item.aliasTargetBookmark != b.item.aliasTargetBookmark ||
           a.folderAliasTarget != b.folderAliasTarget ||
           a.folderAliasTargetBookmarkURL != b.folderAliasTargetBookmarkURL;
}

} // namespace

std::optional<std::string> ResolutionDelivery::iconSourcePath(const ResolvedItem& item) {
    if (!item.iconSource) {
        return standardizedPath(item.url.path());
    }
    if (const std::string* path = std::get_if<std::string>(&*item.iconSource)) {
        return standardizedPath(*path);
    }
    return std::nullopt;
}

std::set<std::string> ResolutionDelivery::changedItemIconSources(const std::vector<ResolvedItem>& previous,
                                                                 const std::vector<ResolvedItem>& current) {
    std::set<std::string> paths;
    for (const ResolvedItem& item : current) {
        if (item.item.kind == PaletteItemKind::volume) {
            continue;
        }
        const auto old = std::find_if(previous.begin(), previous.end(),
                                      [&](const ResolvedItem& candidate) { return candidate.item.id == item.item.id; });
        if (old != previous.end() && !iconSourceDiffers(*old, item)) {
            continue;
        }
        if (old != previous.end()) {
            if (std::optional<std::string> path = iconSourcePath(*old)) {
                paths.insert(std::move(*path));
            }
        }
        if (std::optional<std::string> path = iconSourcePath(item)) {
            paths.insert(std::move(*path));
        }
    }
    return paths;
}

void ResolutionDelivery::keepFailuresOf(const std::set<Uuid>& itemIDs) {
    std::erase_if(failedMountItemIDs_, [&](const Uuid& id) { return !itemIDs.contains(id); });
}

void ResolutionDelivery::apply(const Models& models, std::vector<ResolvedItem> resolvedItems, const Uuid& paletteID,
                               bool animated, bool isFinal, const IconSourcesChanged& onItemIconSourcesChanged) {
    for (ResolvedItem& item : resolvedItems) {
        if (item.status == ResolvedItem::Status::resolved) {
            failedMountItemIDs_.erase(item.item.id);
        } else {
            item.mountAttemptFailed = failedMountItemIDs_.contains(item.item.id);
        }
    }
    // Copied: a model's update may write the store and so change the table.
    const Models table = models;
    const auto first =
        std::find_if(table.begin(), table.end(), [&](const auto& model) { return model->id() == paletteID; });
    if (first == table.end()) {
        return;
    }
    const std::set<std::string> changed = changedItemIconSources((*first)->resolvedItems(), resolvedItems);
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
            std::find_if(items.begin(), items.end(), [&](const ResolvedItem& item) { return item.item.id == itemID; });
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
            return item.item.id == itemID && item.item.kind == PaletteItemKind::app;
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
