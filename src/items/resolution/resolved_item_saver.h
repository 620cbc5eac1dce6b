#pragma once

// ResolvedItemSaver: writes what a finished resolution changed back into the stored item. The
// stored item's five presentation-only fields always win over the resolver's copy; an item that
// still lists customization migration sources is saved even when the resolver changed nothing,
// so that its identity is continued. Every save is in the store at once and written without the
// store's write debounce: in the next turn, with the saves that come before it, by a CoalescedPass
// (a write encodes the whole settings file, and a start that learns the identities of thousands of
// items saves each as it resolves). The write leaves the storing to the backend, which stores in
// the background: the main thread never waits for the file to be encoded and written, which for a
// settings file of megabytes took hundreds of milliseconds a save. Main thread only.

#include "items/resolution/item_resolver.h"
#include "store/zelmar_store.h"

#include "foundation/async/coalesced_pass.h"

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

    // The store, the executor and the clock must outlive the saver.
    ResolvedItemSaver(ZelmarStore& store, ResolveCustomization resolveCustomization, Executor& main, Clock* clock)
        : store_(store), resolveCustomization_(std::move(resolveCustomization)),
          write_(main, clock, [&store] { store.writePendingNow(); }) {}

    // Saves `resolution`'s changes to `stored`, an item of the palette, if it has any.
    void save(const Uuid& paletteID, const PaletteItem& stored, const ItemResolution& resolution);

private:
    void saveItem(const PaletteItem& item, const Uuid& paletteID, bool continuityIsProven,
                  const std::optional<Evidence>& evidence);

    ZelmarStore& store_;
    ResolveCustomization resolveCustomization_;
    CoalescedPass write_;
};

} // namespace zelmar
