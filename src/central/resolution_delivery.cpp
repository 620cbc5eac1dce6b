/*
 * Passes resolution results and single-item changes on to the palette models that show a palette.
 * `apply` first settles the failure marks and reports changed icon sources, then assigns the list
 * to each matching model. The other two paths replace only the affected positions of a model's
 * current list. The set of failed mounts outlives a single delivery, which is how a mark set by
 * `markMountAttemptFailed` returns on later unresolved results.
 */
#include "central/resolution_delivery.h"

#include <algorithm>
#include <map>
#include <optional>

#include "palette_model/palette_model.h"

namespace zelmar {

void ResolutionDelivery::keepFailuresOf(const std::set<Uuid>& itemIDs) {
    std::erase_if(failedMountItemIDs_, [&](const Uuid& id) { return !itemIDs.contains(id); });
}

void ResolutionDelivery::apply(const Models& models, std::vector<ResolvedItem> resolvedItems, const Uuid& paletteID,
                               bool animated, bool isFinal, const IconSourcesChanged& onItemIconSourcesChanged) {
    // Runs before the search for a model, so the failure memory is updated even when no model
    // shows the palette.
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
    // The comparison needs the first model's old list, so it has to come before the assignments
    // below.
    const std::set<std::string> changed = reportedIconSources_.reportAnew(
        ItemIconSourceChanges::changedIconSources((*first)->resolvedItems(), resolvedItems));
    if (!changed.empty() && onItemIconSourcesChanged) {
        onItemIconSourcesChanged(changed);
    }
    // The last of the palette's models takes the list itself: a copy of thousands per delivery is
    // one list too many alive at once.
    const auto last =
        std::find_if(table.rbegin(), table.rend(), [&](const auto& model) { return model->id() == paletteID; });
    // With two models of the palette in the table, the first gets a copy and the second takes the
    // list by move. Moving any earlier would leave the later model with an emptied list.
    for (const auto& model : table) {
        if (model->id() != paletteID) {
            continue;
        }
        // Set ahead of the assignment, because the assignment is the update whose animation is to
        // be suppressed.
        if (!animated) {
            model->setSuppressesNextPresentationAnimation(true);
        }
        if (model == *last) {
            model->setResolvedItems(std::move(resolvedItems));
        } else {
            model->setResolvedItems(resolvedItems);
        }
        if (isFinal) {
            model->setHasCompletedInitialItemResolution(true);
        }
    }
}

void ResolutionDelivery::markMountAttemptFailed(const Models& models, const Uuid& itemID) {
    // Remembered even when no model shows the item now; a later unresolved result for it then
    // still carries the mark.
    failedMountItemIDs_.insert(itemID);
    const Models table = models;
    for (const auto& model : table) {
        const std::optional<std::size_t> position = model->resolvedItemPosition(itemID);
        if (!position) {
            continue;
        }
        ResolvedItem item = model->resolvedItems()[*position];
        item.mountAttemptFailed = true;
        model->replaceResolvedItems({{*position, std::move(item)}});
    }
}

void ResolutionDelivery::applyApplicationCustomizationOverrides(const Models& models,
                                                                const std::vector<Override>& overrides) {
    const Models table = models;
    for (const auto& model : table) {
        std::vector<std::pair<std::size_t, ResolvedItem>> replacements;
        // Maps a list position to its index in `replacements`, so that an item named twice is
        // copied once. For overrides A=x, B=y, A=z with A at 4 and B at 2, `replacements` ends as
        // (4, z), (2, y).
        std::map<std::size_t, std::size_t> replacementAt;
        for (const auto& [itemID, value] : overrides) {
            const std::optional<std::size_t> position = model->resolvedItemPosition(itemID);
            if (!position || model->resolvedItems()[*position].item->kind != PaletteItemKind::app) {
                continue;
            }
            const auto [known, added] = replacementAt.try_emplace(*position, replacements.size());
            if (added) {
                replacements.emplace_back(*position, model->resolvedItems()[*position]);
            }
            replacements[known->second].second.applicationCustomizationOverride = value;
        }
        const std::vector<ResolvedItem>& current = model->resolvedItems();
        // Compares only the final value with the current one: an item changed and then set back
        // within the same call drops out, and a model left with no replacements gets no update.
        std::erase_if(replacements, [&](const auto& replacement) {
            return current[replacement.first].applicationCustomizationOverride ==
                   replacement.second.applicationCustomizationOverride;
        });
        if (replacements.empty()) {
            continue;
        }
        model->setSuppressesNextPresentationAnimation(true);
        model->replaceResolvedItems(std::move(replacements));
    }
}

} // namespace zelmar
