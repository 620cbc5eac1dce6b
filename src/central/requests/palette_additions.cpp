/*
 * Adds items to a stored palette and carries a shortcut choice into the store. The fixed items
 * funnel through `addFixedItem` and a new shortcut through `applyShortcutChoice`; both use the
 * local `addItem`, while a replacement edits a copy of the stored palette and writes it back.
 * `chooseShortcut` is the asynchronous way into `applyShortcutChoice`: it settles the artwork
 * first, then applies the choice without suspending again. Palette models are synchronized only
 * after the store step succeeded.
 */
#include "central/requests/palette_additions.h"

#include <algorithm>

#include "central/requests/item_editing.h"
#include "central/zelmar_model.h"
#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "store/zelmar_store.h"

namespace zelmar {

namespace {

// The artwork size a chosen shortcut is stored with.
constexpr std::int64_t kChosenShortcutArtworkPixels = 512;

// A model without an item store gives the same empty answer as a refused addition, so callers
// handle both alike.
std::optional<PaletteItem> addItem(ZelmarModel& model, const PaletteItem& item, const std::string& description,
                                   const Uuid& paletteID) {
    ItemEditing* editing = model.itemEditing();
    return editing ? editing->addItem(item, description, paletteID) : std::nullopt;
}

bool replaceShortcut(ZelmarModel& model, const ShortcutReference& reference, const Uuid& paletteID,
                     const Uuid& itemID) {
    std::optional<PaletteConfiguration> palette = model.store().palette(paletteID);
    if (!palette) {
        return false;
    }
    // The kind is checked along with the identifier, so an item of another kind never receives a
    // shortcut.
    const auto found = std::find_if(palette->items.begin(), palette->items.end(), [&](const PaletteItem& item) {
        return item.id == itemID && item.kind == PaletteItemKind::shortcut;
    });
    if (found == palette->items.end()) {
        return false;
    }
    palette->items.edit(found).shortcut = reference;
    palette->clampSectionsToItems();
    // `palette` is a local copy: the edit reaches the store only here, and the flush has to follow
    // so that the write includes it.
    model.store().updatePalette(std::move(*palette));
    model.store().flushPendingWrites();
    return true;
}

} // namespace

void PaletteAdditions::addFixedItem(ZelmarModel& model, const Uuid& paletteID, const Maker& maker,
                                    const std::string& description) {
    if (addItem(model, maker(Uuid::random()), description, paletteID)) {
        model.synchronizePaletteModels(true, false);
    }
}

void PaletteAdditions::addDivider(ZelmarModel& model, const Uuid& paletteID) {
    addFixedItem(model, paletteID, PaletteItem::makeDivider, "divider");
}

void PaletteAdditions::addTrash(ZelmarModel& model, const Uuid& paletteID) {
    addFixedItem(model, paletteID, PaletteItem::makeTrash, "Trash");
}

void PaletteAdditions::addSpacer(ZelmarModel& model, PaletteSpacerKind kind, const Uuid& paletteID) {
    addFixedItem(
        model, paletteID, [kind](const Uuid& id) { return PaletteItem::makeSpacer(kind, id); },
        std::string(title(kind)));
}

bool PaletteAdditions::applyShortcutChoice(ZelmarModel& model, ShortcutReference reference,
                                           const ShortcutPickerRequest& request) {
    const Uuid& paletteID = request.instanceID.paletteID;
    if (request.replacingItemID) {
        if (!replaceShortcut(model, reference, paletteID, *request.replacingItemID)) {
            Loggers::items.error("Could not replace shortcut item %{public}s in palette %{public}s",
                                 request.replacingItemID->uuidString(), paletteID.uuidString());
            return false;
        }
    } else if (!addItem(model, PaletteItem::makeShortcut(Uuid::random(), reference), "shortcut", paletteID)) {
        return false;
    }
    // The chosen shortcut counts as available at once, without waiting for the next library
    // refresh. The set is assigned back only when the identifier was in it, and before the
    // synchronization below.
    std::set<std::string> unavailable = model.unavailableShortcutIDs();
    if (unavailable.erase(reference.id) > 0) {
        model.setUnavailableShortcutIDs(std::move(unavailable));
    }
    model.synchronizePaletteModels(true, false);
    return true;
}

Task<bool> PaletteAdditions::chooseShortcut(std::weak_ptr<ZelmarModel> weak, ShortcutReference reference,
                                            ShortcutPickerRequest request) {
    while (true) {
        if (currentTaskIsCancelled()) {
            co_return false;
        }
        // The revision and the fetch function are taken out under a short lock, so the model is
        // not kept alive while the fetch runs.
        std::int64_t revision = 0;
        ZelmarModel::ShortcutArtworkFetch fetch;
        if (const std::shared_ptr<ZelmarModel> model = weak.lock()) {
            revision = model->shortcuts().shortcutArtworkRevision();
            fetch = model->fetchShortcutArtwork;
        } else {
            co_return false;
        }
        std::optional<Bytes> artwork;
        if (fetch) {
            artwork = co_await fetch(reference.id, kChosenShortcutArtworkPixels);
        }
        if (currentTaskIsCancelled()) {
            co_return false;
        }
        const std::shared_ptr<ZelmarModel> model = weak.lock();
        if (!model) {
            co_return false;
        }
        // With revision 4 before the fetch and 5 after it, the artwork is dropped and the next
        // round starts from 5. Without a fetch function nothing suspends between the two reads, so
        // the first round applies the choice.
        if (model->shortcuts().shortcutArtworkRevision() == revision) {
            // A fetch that brings nothing does not stop the choice: the reference keeps the
            // `iconData` it came with.
            if (artwork) {
                reference.iconData = std::move(artwork);
            }
            co_return applyShortcutChoice(*model, std::move(reference), request);
        }
        // A library refresh emptied the artwork cache while the fetch ran: what came back may be
        // stale, so fetch again.
    }
}

} // namespace zelmar
