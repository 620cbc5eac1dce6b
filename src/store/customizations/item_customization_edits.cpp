/*
 * Looks up, stores and edits item customizations in the observed list that the store core owns.
 * The setters share one path: find the current customization or start a fresh one, change a copy,
 * and hand it to `storeItemCustomization`, which replaces, appends, removes or refuses it. Lookups
 * by target go through two lazily built indexes, each tied to the list revision it was built from,
 * so list changes must go through `modify` for the indexes to notice them. After a change the
 * domain is marked dirty; the icon, squircle and palette installation edits also flush pending
 * writes.
 */
#include "store/customizations/item_customization_edits.h"

#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

namespace {

// Nothing is stored here: the result has a new random id and only its target set. Setters pass it
// to `value_or`, so it is built even when a stored customization exists, and is then thrown away.
ItemCustomization freshCustomization(const ItemCustomizationTarget& target) {
    ItemCustomization customization;
    customization.id = Uuid::random();
    customization.target = target;
    return customization;
}

bool isApplication(const ItemCustomizationTarget& target) {
    return target.kind() == ItemCustomizationTarget::Kind::application;
}

} // namespace

// Target and aliases are tested together for one position before moving to the next, so list order
// decides. With X as an alias at position 0 and as the target at position 2, looking up X gives 0.
// The indexed lookups below must give the same answers as this scan.
std::optional<std::size_t> itemCustomizationIndex(const std::vector<ItemCustomization>& customizations,
                                                  const ItemCustomizationTarget& target) {
    const auto& identifier = target.applicationIdentifier();
    for (std::size_t index = 0; index < customizations.size(); ++index) {
        const ItemCustomization& customization = customizations[index];
        if (customization.target == target) {
            return index;
        }
        const auto& aliases = customization.applicationIdentityAliases;
        if (isApplication(target) && identifier &&
            std::find(aliases.begin(), aliases.end(), *identifier) != aliases.end()) {
            return index;
        }
    }
    return std::nullopt;
}

// Matches by id alone, without the target indexes, and hands back a copy, so changing the result
// does not touch the list.
std::optional<ItemCustomization> ItemCustomizationEdits::itemCustomization(const Uuid& id) const {
    const auto& customizations = customizations_.get();
    const auto found = std::ranges::find(customizations, id, &ItemCustomization::id);
    return found == customizations.end() ? std::nullopt : std::optional(*found);
}

std::optional<std::size_t> ItemCustomizationEdits::itemCustomizationIndex(const ItemCustomizationTarget& target) const {
    const std::vector<ItemCustomization>& customizations = customizations_.get();
    // Aliases name applications only, so a palette-item target matches by the target alone.
    if (target.kind() == ItemCustomizationTarget::Kind::paletteItem) {
        return indexedPaletteItemCustomization(customizations, target);
    }
    if (target.applicationIdentifier()) {
        return indexedApplicationCustomization(customizations, target);
    }
    // Reached by an application target that carries no identifier, which has no text to look up in
    // the index. The `zelmar::` prefix is needed because the member function of the same name
    // hides the free one.
    return zelmar::itemCustomizationIndex(customizations, target);
}

std::optional<std::size_t>
ItemCustomizationEdits::indexedApplicationCustomization(const std::vector<ItemCustomization>& customizations,
                                                        const ItemCustomizationTarget& target) const {
    // The stored revision starts empty and so differs from any number, which makes the first
    // lookup build the index. Later lookups rebuild it only after the list's revision has moved
    // on; until then the listed positions fit the list.
    if (applicationIndexedRevision_ != customizations_.revision()) {
        applicationTargets_.clear();
        for (std::size_t index = 0; index < customizations.size(); ++index) {
            const ItemCustomization& customization = customizations[index];
            if (const auto& identifier = customization.target.applicationIdentifier()) {
                applicationTargets_[identifier->value()].push_back(index);
            }
            for (const ApplicationCustomizationIdentifier& alias : customization.applicationIdentityAliases) {
                std::vector<std::size_t>& positions = applicationTargets_[alias.value()];
                // Positions are added in ascending order, so checking the last entry is enough to
                // avoid duplicates. If customization 3 has text X in its target and again in an
                // alias, X lists [3], not [3, 3].
                if (positions.empty() || positions.back() != index) {
                    positions.push_back(index);
                }
            }
        }
        applicationIndexedRevision_ = customizations_.revision();
    }
    // Equal identifiers have equal texts, so every position the scan could stop at is listed.
    const auto found = applicationTargets_.find(target.applicationIdentifier()->value());
    if (found == applicationTargets_.end()) {
        return std::nullopt;
    }
    const auto& identifier = *target.applicationIdentifier();
    // The shared text only narrows the candidates; target and alias are still compared in full.
    // Walking the positions in list order keeps the rule that the earliest match wins, whether it
    // matches by target or by alias.
    for (const std::size_t index : found->second) {
        const ItemCustomization& customization = customizations[index];
        if (customization.target == target) {
            return index;
        }
        const auto& aliases = customization.applicationIdentityAliases;
        if (isApplication(target) && std::find(aliases.begin(), aliases.end(), identifier) != aliases.end()) {
            return index;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t>
ItemCustomizationEdits::indexedPaletteItemCustomization(const std::vector<ItemCustomization>& customizations,
                                                        const ItemCustomizationTarget& target) const {
    // This index has its own revision, separate from the application index, so a lookup of one
    // kind never pays for rebuilding the other.
    if (indexedRevision_ != customizations_.revision()) {
        paletteItemTargets_.clear();
        for (std::size_t index = 0; index < customizations.size(); ++index) {
            const ItemCustomizationTarget& stored = customizations[index].target;
            if (stored.kind() == ItemCustomizationTarget::Kind::paletteItem) {
                paletteItemTargets_.push_back({{stored.paletteID(), stored.itemID()}, index});
            }
        }
        // By target, and the first position first among equal targets.
        std::sort(paletteItemTargets_.begin(), paletteItemTargets_.end());
        indexedRevision_ = customizations_.revision();
    }
    const std::pair<Uuid, Uuid> wanted{target.paletteID(), target.itemID()};
    // The comparison looks at the id pair only, so the search lands on the first entry of a run of
    // equal pairs. With the same pair stored at positions 4 and 1, sorting puts 1 first and 1 is
    // found. A search past the last entry, or one landing on a different pair, means there is no
    // match.
    const auto found = std::lower_bound(paletteItemTargets_.begin(), paletteItemTargets_.end(), wanted,
                                        [](const auto& entry, const auto& key) { return entry.first < key; });
    if (found == paletteItemTargets_.end() || found->first != wanted) {
        return std::nullopt;
    }
    // Targets are equal by more than their ids only when made by hand; then the list decides.
    return customizations[found->second].target == target ? std::optional(found->second)
                                                          : zelmar::itemCustomizationIndex(customizations, target);
}

std::optional<ItemCustomization>
ItemCustomizationEdits::findItemCustomization(const ItemCustomizationTarget& target) const {
    const auto index = itemCustomizationIndex(target);
    return index ? std::optional(customizations_.get()[*index]) : std::nullopt;
}

// Compares targets only and ignores aliases, unlike `findItemCustomization`. A setter that found
// its customization through an alias still replaces the right one, because the copy it passes
// keeps the stored target. An empty result means dropped or refused.
std::optional<ItemCustomization> ItemCustomizationEdits::storeItemCustomization(ItemCustomization customization) {
    const auto& customizations = customizations_.get();
    const auto sameTarget = std::find_if(customizations.begin(), customizations.end(),
                                         [&](const auto& stored) { return stored.target == customization.target; });
    if (customization.isEmpty()) {
        // Only the target's own customization goes: one that merely lists the target's identifier
        // as an alias belongs to another identity and keeps its values.
        if (sameTarget != customizations.end()) {
            // The iterator is turned into a position first, because the list is changed through
            // `modify` and not through this read-only view.
            removeAt(static_cast<std::size_t>(sameTarget - customizations.begin()));
            core_.markDirty({StoreDomain::itemCustomizations});
        }
        return std::nullopt;
    }
    if (sameTarget != customizations.end()) {
        // Returning before `modify` leaves the list alone and marks nothing dirty, so repeating an
        // edit with the same values schedules no write.
        if (*sameTarget == customization) {
            return customization;
        }
        const auto index = static_cast<std::size_t>(sameTarget - customizations.begin());
        customizations_.modify([&](auto& list) { list[index] = customization; });
    } else {
        // `itemCustomization` answers the first customization with an id, so a second one under
        // the same id could not be reached that way.
        const bool idTaken = std::any_of(customizations.begin(), customizations.end(),
                                         [&](const auto& stored) { return stored.id == customization.id; });
        if (idTaken) {
            Loggers::storage.error("Attempted to add duplicate item customization %{public}s",
                                   customization.id.uuidString());
            return std::nullopt;
        }
        customizations_.modify([&](auto& list) { list.push_back(customization); });
    }
    core_.markDirty({StoreDomain::itemCustomizations});
    return customization;
}

// The lookup also matches aliases, so naming an application by an alias removes the whole
// customization that lists it, whereas storing an empty one removes by exact target only.
std::optional<ItemCustomization>
ItemCustomizationEdits::removeItemCustomization(const ItemCustomizationTarget& target) {
    const auto index = itemCustomizationIndex(target);
    if (!index) {
        return std::nullopt;
    }
    // Copied before the erase, which would otherwise destroy the value to be returned.
    ItemCustomization removed = customizations_.get()[*index];
    removeAt(*index);
    core_.markDirty({StoreDomain::itemCustomizations});
    return removed;
}

// The index must be valid for the current list. Later customizations move down by one, so
// positions obtained earlier no longer fit. Marking the domain dirty is left to the caller.
void ItemCustomizationEdits::removeAt(std::size_t index) {
    customizations_.modify([&](auto& list) { list.erase(list.begin() + static_cast<std::ptrdiff_t>(index)); });
}

std::optional<ItemCustomization>
ItemCustomizationEdits::setCustomName(std::optional<std::string> name, const ItemCustomizationTarget& target,
                                      const std::optional<RunningApplicationCustomizationProvenance>& provenance) {
    // An empty name counts as no name, so passing "" clears a custom name just as passing nothing
    // does.
    if (name && name->empty()) {
        name.reset();
    }
    const auto current = findItemCustomization(target);
    if (!current && !name) {
        return std::nullopt;
    }
    ItemCustomization copy = current.value_or(freshCustomization(target));
    // An unchanged name takes neither branch and leaves the clear mark as it was. Removing a name
    // records the clear for an application but drops the mark for a palette item; setting a name
    // always drops it.
    if (copy.customName && !name) {
        copy.customName.reset();
        copy.setFieldExplicitlyCleared(isApplication(copy.target) ? ClearMark::recorded : ClearMark::removed,
                                       ItemCustomizationField::customName);
    } else if (name && name != copy.customName) {
        copy.customName = std::move(name);
        copy.setFieldExplicitlyCleared(ClearMark::removed, ItemCustomizationField::customName);
    }
    if (provenance) {
        copy.setRunningApplicationProvenance(provenance);
    }
    return storeItemCustomization(std::move(copy));
}

std::optional<ItemCustomization> ItemCustomizationEdits::setCustomLabel(std::optional<FolderLabelColor> label,
                                                                        const ItemCustomizationTarget& target) {
    if (target.kind() != ItemCustomizationTarget::Kind::paletteItem) {
        Loggers::storage.error("Cannot assign a folder label to an application customization");
        return std::nullopt;
    }
    const auto current = findItemCustomization(target);
    // Without a stored customization there is no label to clear, so no fresh one is made.
    if (!current && !label) {
        return std::nullopt;
    }
    ItemCustomization copy = current.value_or(freshCustomization(target));
    copy.customLabel = label;
    return storeItemCustomization(std::move(copy));
}

std::optional<ItemCustomization>
ItemCustomizationEdits::setSquircleScale(SquircleScaling scaling, const ItemCustomizationTarget& target,
                                         ItemCustomizationAppearance appearance,
                                         const std::optional<RunningApplicationCustomizationProvenance>& provenance) {
    const auto current = findItemCustomization(target);
    ItemCustomization copy = current.value_or(freshCustomization(target));
    const auto reference = copy.iconReference(appearance);
    // Icon Composer documents are drawn as designed and never shrunk.
    if (reference && reference->format == CustomIconAssetFormat::icon) {
        return current;
    }
    const bool on = scaling == SquircleScaling::on;
    // The scale lives in one of two places: on the custom icon's reference when this appearance
    // has one, otherwise in the customization's map for the existing icon. The same choice is made
    // again when writing below.
    const bool present = reference ? reference->squircleScale : copy.existingIconSquircleScale(appearance);
    // Returns before the provenance is applied, so a call that does not change the scale does not
    // update the provenance either. The result is empty if nothing was stored for the target.
    if (present == on) {
        return current;
    }
    if (reference) {
        // The reference is rebuilt with its id and format kept, so only the scale changes.
        copy.setIconReference(CustomIconAssetReference{reference->id, reference->format, on}, appearance);
    } else {
        copy.existingIconSquircleScales[std::string(rawValue(appearance))] = on;
    }
    if (provenance) {
        copy.setRunningApplicationProvenance(provenance);
    }
    auto stored = storeItemCustomization(std::move(copy));
    core_.flushPendingWrites();
    return stored;
}

std::optional<ItemCustomization> ItemCustomizationEdits::setItemCustomization(
    const std::optional<CustomIconAssetReference>& reference, const ItemCustomizationTarget& target,
    ItemCustomizationAppearance appearance,
    const std::optional<RunningApplicationCustomizationProvenance>& provenance) {
    const auto current = findItemCustomization(target);
    // Clearing an icon needs a stored customization; without one, the call ends before anything is
    // stored or flushed.
    if (!current && !reference) {
        return std::nullopt;
    }
    ItemCustomization copy = current.value_or(freshCustomization(target));
    if (reference != copy.iconReference(appearance)) {
        copy.setIconReference(reference, appearance);
    }
    if (provenance) {
        copy.setRunningApplicationProvenance(provenance);
    }
    auto stored = storeItemCustomization(std::move(copy));
    core_.flushPendingWrites();
    return stored;
}

void ItemCustomizationEdits::installPaletteItemCustomizations(const std::vector<ItemCustomization>& customizations,
                                                              const Uuid& paletteID) {
    const auto& palettes = core_.domains().palettes.get();
    const auto palette = std::ranges::find(palettes, paletteID, &PaletteConfiguration::id);
    if (palette == palettes.end()) {
        return;
    }
    // Each match goes through `storeItemCustomization`, so the usual replace, remove and refuse
    // rules hold, and one refused customization does not stop the rest. The flush comes once,
    // after the loop.
    for (const ItemCustomization& customization : customizations) {
        const auto& target = customization.target;
        const bool belongsToPalette = target.kind() == ItemCustomizationTarget::Kind::paletteItem &&
                                      target.paletteID() == paletteID &&
                                      std::any_of(palette->items.begin(), palette->items.end(),
                                                  [&](const auto& item) { return item.id == target.itemID(); });
        if (belongsToPalette) {
            storeItemCustomization(customization);
        }
    }
    core_.flushPendingWrites();
}

} // namespace zelmar
