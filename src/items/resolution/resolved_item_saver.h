#pragma once

// ResolvedItemSaver: writes what a finished resolution changed back into the stored item. The
// stored item's five presentation-only fields always win over the resolver's copy; an item that
// still lists customization migration sources is saved even when the resolver changed nothing,
// so that its identity is continued. Every save is flushed at once. Main thread only.

#include "items/resolution/item_resolver.h"
#include "store/zelmar_store.h"

#include <functional>
#include <optional>

namespace zelmar {

class ResolvedItemSaver {
public:
    using Evidence = ApplicationCustomizationIdentityEvidence;
    // The customization identity service's continuation of an item's identity on save.
    using ResolveCustomization =
        std::function<PaletteItem(const PaletteItem& stored, PaletteItem updated, bool continuityIsProven,
                                  bool recordsDestinationPath, const std::optional<Evidence>& evidence)>;

    // The store must outlive the saver.
    ResolvedItemSaver(ZelmarStore& store, ResolveCustomization resolveCustomization)
        : store_(store), resolveCustomization_(std::move(resolveCustomization)) {}

    // Saves `resolution`'s changes to `stored`, an item of the palette, if it has any.
    void save(const Uuid& paletteID, const PaletteItem& stored, const ItemResolution& resolution);

private:
    void saveItem(const PaletteItem& item, const Uuid& paletteID, bool continuityIsProven,
                  const std::optional<Evidence>& evidence);

    ZelmarStore& store_;
    ResolveCustomization resolveCustomization_;
};

} // namespace zelmar
