#pragma once

// ItemCustomizationEdits: finding, storing and editing item customizations.
//
// - A customization is found by its target or, for an application target, by the aliases that
//   hold its identifier; an earlier alias match wins over a later target.
// - Storing replaces the customization with the same target in place or appends it; an empty one
//   removes the customization of that very target instead (never one that holds it only as an
//   alias). Storing an equal customization changes nothing; a new target under an id already in
//   use is refused with a log line.
// - The edits apply the provenance when one is given (kept only where it names the application's
//   own path) and store the result as `storeItemCustomization` does; an edit that leaves the
//   customization empty removes it. Clearing an application's name or icon records the clear.
//   Squircle and icon edits are written at once, the others by the coalesced write.
// - Main thread only; the core must outlive this object.

#include "model/customization/item_customization.h"
#include "store/core/store_core.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelmar {

// Whether an icon is drawn shrunk into the squircle shape.
enum class SquircleScaling { off, on };

// The position of the first customization whose target is `target` or, for an application
// target, whose aliases hold its identifier.
std::optional<std::size_t> itemCustomizationIndex(const std::vector<ItemCustomization>& customizations,
                                                  const ItemCustomizationTarget& target);

class ItemCustomizationEdits {
public:
    explicit ItemCustomizationEdits(StoreCore& core)
        : core_(core), customizations_(core.domains().itemCustomizations) {}

    std::optional<ItemCustomization> itemCustomization(const Uuid& id) const;
    std::optional<std::size_t> itemCustomizationIndex(const ItemCustomizationTarget& target) const;
    std::optional<ItemCustomization> findItemCustomization(const ItemCustomizationTarget& target) const;
    // The stored customization, or none when dropped or refused.
    std::optional<ItemCustomization> storeItemCustomization(ItemCustomization customization);
    std::optional<ItemCustomization> removeItemCustomization(const ItemCustomizationTarget& target);

    std::optional<ItemCustomization>
    setCustomName(std::optional<std::string> name, const ItemCustomizationTarget& target,
                  const std::optional<RunningApplicationCustomizationProvenance>& provenance = std::nullopt);
    // Palette items only; other targets are refused with a log line.
    std::optional<ItemCustomization> setCustomLabel(std::optional<FolderLabelColor> label,
                                                    const ItemCustomizationTarget& target);
    // Icon Composer documents are never shrunk: with one in the slot nothing changes.
    std::optional<ItemCustomization>
    setSquircleScale(SquircleScaling scaling, const ItemCustomizationTarget& target,
                     ItemCustomizationAppearance appearance,
                     const std::optional<RunningApplicationCustomizationProvenance>& provenance = std::nullopt);
    // Sets or clears the icon of one appearance.
    std::optional<ItemCustomization>
    setItemCustomization(const std::optional<CustomIconAssetReference>& reference,
                         const ItemCustomizationTarget& target, ItemCustomizationAppearance appearance,
                         const std::optional<RunningApplicationCustomizationProvenance>& provenance = std::nullopt);
    // Stores the customizations that target items of this stored palette, then writes at once;
    // the others are skipped, and for an unknown palette nothing happens.
    void installPaletteItemCustomizations(const std::vector<ItemCustomization>& customizations, const Uuid& paletteID);

private:
    void removeAt(std::size_t index);
    // Palettes look up the customization of every item they show on every pass, so palette-item
    // targets are found through an index, made again when the list was stored again.
    std::optional<std::size_t> indexedPaletteItemCustomization(const std::vector<ItemCustomization>& customizations,
                                                               const ItemCustomizationTarget& target) const;
    // The same for targets that name an application: the first of the positions whose target or
    // aliases name one with the same identifier text that matches as the list scan would.
    std::optional<std::size_t> indexedApplicationCustomization(const std::vector<ItemCustomization>& customizations,
                                                               const ItemCustomizationTarget& target) const;

    StoreCore& core_;
    Observed<std::vector<ItemCustomization>>& customizations_;
    // (palette id, item id) of each palette-item target with the position of its first
    // customization, by target; for `indexedRevision_` of the list.
    mutable std::vector<std::pair<std::pair<Uuid, Uuid>, std::size_t>> paletteItemTargets_;
    mutable std::optional<std::uint64_t> indexedRevision_;
    // Identifier text of each target's application and of each alias, with the positions that
    // name it in list order; for `applicationIndexedRevision_` of the list.
    mutable std::unordered_map<std::string, std::vector<std::size_t>> applicationTargets_;
    mutable std::optional<std::uint64_t> applicationIndexedRevision_;
};

} // namespace zelmar
