/*
 * Resolution passes and edits are logged in public vectors, so a test can check what the model
 * asked for and in what order within each kind. Adding and removing change a copy of the stored
 * palette, which is then written back and flushed. Replacing, reauthorizing and making an item
 * leave the store alone and return what the test preset.
 */
#pragma once

// RecordingItemStore: the item store as the central model sees it, over a real settings store. Each
// resolution pass answers at once with the items it was asked to reuse (or with `answer`, when
// set); edits change the stored palette the way the item store does and are recorded.

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "central/item_resolving.h"
#include "central/requests/item_editing.h"
#include "store/zelmar_store.h"

namespace zelmar::test_support {

class RecordingItemStore final : public ItemResolving, public ItemEditing {
public:
    explicit RecordingItemStore(ZelmarStore* store = nullptr) : store_(store) {}

    // The request is taken by value, so the coroutine owns it for as long as it runs. The same
    // results go to the completion callback first and then to whoever awaits the task.
    Task<std::vector<ResolvedItem>> resolveItems(ItemResolutionRequest request) override {
        requests.push_back({request.paletteID, request.itemIDs, request.trigger, request.forcesRefresh});
        // Without `answer`, an item missing from the reusable ones is not resolved at all, so a
        // test that expects fresh items to appear has to set it.
        std::vector<ResolvedItem> results = answer ? answer(request) : request.reusableItems;
        if (request.onCompletion) {
            request.onCompletion(results);
        }
        co_return results;
    }
    std::set<Uuid> itemIDsAffectedByVolumeChanges(const std::vector<VolumeChange>& changes, const Uuid&,
                                                  const std::vector<ResolvedItem>& resolvedItems) override {
        volumeQueries.push_back(changes.size());
        std::set<Uuid> affected;
        for (const ResolvedItem& resolved : resolvedItems) {
            for (const VolumeChange& change : changes) {
                // Compares paths as text: a change at "/Volumes/Disk" affects an item at
                // "/Volumes/Disk/Notes.app". An item matched by several changes is still reported
                // once, because the result is a set.
                if (resolved.url.path().starts_with(change.url.path())) {
                    affected.insert(resolved.item->id);
                }
            }
        }
        return affected;
    }
    void setOnApplicationCustomizationOverrideChanged(OverrideChanged callback) override {
        onOverrideChanged = std::move(callback);
    }

    std::optional<PaletteItem> addItem(const PaletteItem& item, const std::string& description,
                                       const Uuid& paletteID) override {
        // Logged before the palette is looked up, so an add that fails for want of a store or
        // palette appears here too.
        added.push_back(description);
        std::optional<PaletteConfiguration> palette = store_ ? store_->palette(paletteID) : std::nullopt;
        if (!palette) {
            return std::nullopt;
        }
        palette->items.push_back(item);
        // The sections are fitted to the new item count before the palette is stored, so the store
        // does not receive the two out of step.
        palette->clampSectionsToItems();
        store_->updatePalette(*palette);
        store_->flushPendingWrites();
        return item;
    }
    // With `replacement` unset the edit reports that it produced no item, though the request is
    // still recorded.
    std::optional<PaletteItem> replaceItem(const Uuid& itemID, const Uuid&, const Url&) override {
        replaced.push_back(itemID);
        return replacement;
    }
    bool reauthorizeItem(const Uuid& itemID, const Uuid&, const Url&) override {
        reauthorized.push_back(itemID);
        return reauthorizes;
    }
    std::optional<PaletteItem> makeItem(const Url& url) override {
        made.push_back(url);
        return madeItem;
    }
    void removeItem(const Uuid& itemID, const Uuid& paletteID,
                    const std::optional<PaletteContentPlacement>& placement) override {
        removals.push_back({itemID, paletteID, placement.has_value()});
        std::optional<PaletteConfiguration> palette = store_ ? store_->palette(paletteID) : std::nullopt;
        if (!palette) {
            return;
        }
        // An identifier not in the palette removes nothing, but the palette is written back all
        // the same.
        palette->items.eraseIf([&](const PaletteItem& item) { return item.id == itemID; });
        palette->clampSectionsToItems();
        store_->updatePalette(*palette);
        store_->flushPendingWrites();
    }
    void cancelResolution(const Uuid& paletteID) override { cancellations.push_back(paletteID); }

    struct Request {
        Uuid paletteID;
        std::optional<std::set<Uuid>> itemIDs;
        ItemResolutionTrigger trigger;
        bool forcesRefresh;
    };
    struct Removal {
        Uuid itemID;
        Uuid paletteID;
        bool hadPlacement;
    };
    std::function<std::vector<ResolvedItem>(const ItemResolutionRequest&)> answer;
    std::optional<PaletteItem> replacement;
    bool reauthorizes = false;
    std::optional<PaletteItem> madeItem;
    // What the central model installed, for tests to report a changed override through.
    OverrideChanged onOverrideChanged;

    std::vector<Request> requests;
    std::vector<std::size_t> volumeQueries;
    std::vector<std::string> added;
    std::vector<Uuid> replaced;
    std::vector<Uuid> reauthorized;
    std::vector<Url> made;
    std::vector<Removal> removals;
    std::vector<Uuid> cancellations;

private:
    // Not owned, so the settings store must outlive this object. It may be null, in which case
    // adds and removals are recorded without being carried out.
    ZelmarStore* store_;
};

} // namespace zelmar::test_support
