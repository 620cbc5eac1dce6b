#pragma once

// ResolvedItemSaver: writes what a finished resolution changed back into the stored item. The
// stored item's five presentation-only fields always win over the resolver's copy; an item that
// still lists customization migration sources is saved even when the resolver changed nothing,
// so that its identity is continued. Saves are gathered by palette and put in the store together
// (`storePending`), once for each publication of a resolution pass: each store update of a palette
// copies and checks all of its items and lays it out again. They are written without the store's
// write debounce: in the next turn, with the saves that come before it, by a CoalescedPass
// (a write encodes the whole settings file, and a start that learns the identities of thousands of
// items saves each as it resolves). The write leaves the storing to the backend, which stores in
// the background: the main thread never waits for the file to be encoded and written, which for a
// settings file of megabytes took hundreds of milliseconds a save. A save finds its item in the
// store and among the palette's waiting saves by identifier, and a store edits the saved items in
// place: a start saves every item it resolves, and a walk for each grew with the square of the
// items. Main thread only.

#include "items/resolution/item_resolver.h"
#include "store/zelmar_store.h"

#include "foundation/async/coalesced_pass.h"

#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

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

    // Saves `resolution`'s changes to `stored`, an item of the palette, if it has any, with the
    // palette's next `storePending`. Returns the item as it will be stored (`stored` itself when
    // nothing changed); none when the palette no longer holds it.
    std::optional<PaletteItem> save(const Uuid& paletteID, const PaletteItem& stored, const ItemResolution& resolution);
    // Puts the palette's gathered saves in the store, in one update, over what it holds then; false
    // when the palette no longer holds an item saved (its save is dropped).
    bool storePending(Uuid paletteID);
    // Every palette's.
    void storeAllPending();

    // For tests and diagnostics: the work of finding saved items by identifier so far, in the
    // store and among the waiting saves.
    std::uint64_t lookupSteps() const;

private:
    std::optional<PaletteItem> saveItem(const PaletteItem& item, const Uuid& paletteID, bool continuityIsProven,
                                        const std::optional<Evidence>& evidence);

    // A palette's items saved since its last store, in the order saved, one for each item.
    struct Pending {
        std::vector<PaletteItem> items;
        std::unordered_map<Uuid, std::size_t> positions;
    };

    ZelmarStore& store_;
    std::map<Uuid, Pending> pending_;
    // The saves looked up among the waiting ones.
    std::uint64_t pendingLookups_ = 0;
    ResolveCustomization resolveCustomization_;
    CoalescedPass write_;
};

} // namespace zelmar
