/*
 * Lists the Shortcuts library and brings the model and the stored palettes into line with it. Both
 * public refresh calls end up awaiting the one task kept in the model's `shortcutRefresh()` state,
 * which runs `runShortcutRefresh`. That loop lists, fetches artwork and hands the result to
 * `applyShortcutLibrary`, then repeats while `isRequested` was set during the pass. Strong
 * references to the model are dropped before each wait and taken again afterwards.
 */
#include "central/shortcut_library_refresh.h"

#include <map>
#include <set>
#include <string>

#include "central/zelmar_model.h"
#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "items/shortcuts/shortcut_artwork_cache.h"
#include "store/zelmar_store.h"

namespace zelmar {

namespace {

// The one size artwork of referenced shortcuts is fetched at.
constexpr std::int64_t kReferencedArtworkPixels = 512;

// The identifiers of every saved reference, whatever the item's kind, in every stored palette.
std::set<std::string> referencedShortcutIDs(const ZelmarStore& store) {
    std::set<std::string> identifiers;
    for (const PaletteConfiguration& palette : store.palettes()) {
        for (const PaletteItem& item : palette.items) {
            if (item.shortcut) {
                identifiers.insert(item.shortcut->id);
            }
        }
    }
    return identifiers;
}

// Looks at the item's kind, unlike `referencedShortcutIDs`, so a Shortcut item without a saved
// reference also counts.
bool holdsShortcutItem(const ZelmarStore& store) {
    for (const PaletteConfiguration& palette : store.palettes()) {
        for (const PaletteItem& item : palette.items) {
            if (item.kind == PaletteItemKind::shortcut) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

Task<void> ShortcutLibraryRefresh::refreshShortcuts(std::weak_ptr<ZelmarModel> weak) {
    std::optional<TaskHandle<void>> running;
    {
        // The inner scope releases the model before the wait below; only the task handle is
        // carried across it.
        const std::shared_ptr<ZelmarModel> model = weak.lock();
        if (!model) {
            co_return;
        }
        running = model->shortcutRefresh().task;
        if (!running) {
            if (currentTaskIsCancelled()) {
                co_return;
            }
            running = spawn(model->mainExecutor(), runShortcutRefresh(weak));
            model->shortcutRefresh().task = running;
        }
    }
    // Cancellation that surfaces from the wait is swallowed, so the caller simply returns.
    try {
        co_await *running;
    } catch (const CancellationError&) {
    }
}

Task<void> ShortcutLibraryRefresh::refreshShortcutsIfNeeded(std::weak_ptr<ZelmarModel> weak) {
    {
        const std::shared_ptr<ZelmarModel> model = weak.lock();
        if (!model || !holdsShortcutItem(model->store())) {
            co_return;
        }
        // Marks the running task for another pass, since its current one may have listed the
        // library before this request. Without a running task the flag is not needed: the call
        // below starts a fresh pass.
        if (model->shortcutRefresh().task) {
            model->shortcutRefresh().isRequested = true;
        }
    }
    co_await refreshShortcuts(std::move(weak));
}

Task<void> ShortcutLibraryRefresh::runShortcutRefresh(std::weak_ptr<ZelmarModel> weak) {
    {
        const std::shared_ptr<ZelmarModel> model = weak.lock();
        if (!model) {
            co_return;
        }
        model->shortcuts().setIsRefreshingShortcuts(true);
        model->shortcutRefresh().isRequested = false;
        model->shortcuts().setShortcutLibraryError(std::nullopt);
    }
    while (true) {
        // Read again in every pass, so a service replaced in the router meanwhile is used from the
        // next pass on.
        ShortcutService service;
        if (const std::shared_ptr<ZelmarModel> model = weak.lock()) {
            service = model->router().shortcutService;
        } else {
            co_return;
        }
        // Starts as a failure, so a service without a `list` function takes the same path as a
        // failed listing.
        Expected<std::vector<ShortcutReference>, Error> listed = unexpected(toError(ShortcutServiceError::unavailable));
        if (service.list) {
            try {
                // A thrown cancellation is turned into an error value, so that it reaches the
                // check below and the end of the loop still clears the refresh state.
                listed = co_await service.list();
            } catch (const CancellationError&) {
                listed = unexpected(Error::cancelled());
            }
        }
        std::shared_ptr<ZelmarModel> model = weak.lock();
        if (!model) {
            co_return;
        }
        if (!listed && listed.error().domain == ErrorDomain::task) {
            Loggers::items.debug("Shortcut library refresh was cancelled");
        } else if (!listed) {
            Loggers::items.error("Could not load the Shortcuts library: %{public}@", listed.error());
            model->shortcuts().setShortcutLibraryError(listed.error().localizedDescription());
        } else {
            std::vector<ShortcutReference> library = std::move(*listed);
            const std::set<std::string> referenced = referencedShortcutIDs(model->store());
            // The cache is emptied and the revision raised before the first fetch.
            // `PaletteAdditions::chooseShortcut` compares this revision around its own fetch to
            // notice that its artwork may be stale.
            model->shortcutArtwork().reset();
            model->shortcuts().setShortcutArtworkRevision(model->shortcuts().shortcutArtworkRevision() + 1);
            for (ShortcutReference& entry : library) {
                // Artwork that came with the listing is dropped, so `iconData` is filled only by
                // the fetch below.
                entry.iconData.reset();
                if (!referenced.contains(entry.id)) {
                    continue;
                }
                Task<std::optional<Bytes>> artwork =
                    model->shortcutArtwork().artwork(entry.id, kReferencedArtworkPixels, service);
                // The strong reference is given up for the length of the fetch; otherwise a slow
                // one would keep the model alive.
                model.reset();
                entry.iconData = co_await std::move(artwork);
                model = weak.lock();
                if (!model) {
                    co_return;
                }
            }
            applyShortcutLibrary(*model, library);
        }
        // Nothing suspends between this check and clearing the task. A request on the main thread
        // therefore either sets the flag in time for another pass or finds no task and starts a
        // new one.
        if (!model->shortcutRefresh().isRequested) {
            model->shortcuts().setIsRefreshingShortcuts(false);
            model->shortcutRefresh().task.reset();
            co_return;
        }
        model->shortcutRefresh().isRequested = false;
        model->shortcuts().setShortcutLibraryError(std::nullopt);
    }
}

void ShortcutLibraryRefresh::applyShortcutLibrary(ZelmarModel& model, const std::vector<ShortcutReference>& library) {
    // Points into `library`, which outlives the call. For a repeated identifier `try_emplace`
    // keeps the first entry, while `published` lists every one.
    std::map<std::string, const ShortcutReference*> lookup;
    std::vector<ShortcutReference> published;
    published.reserve(library.size());
    for (const ShortcutReference& entry : library) {
        lookup.try_emplace(entry.id, &entry);
        published.push_back(ShortcutReference{entry.id, entry.name, entry.folderName, std::nullopt});
    }
    model.shortcuts().setShortcutLibrary(std::move(published));

    ZelmarStore& store = model.store();
    std::set<std::string> unavailable;
    for (const PaletteConfiguration& palette : store.palettes()) {
        for (const PaletteItem& item : palette.items) {
            // Counts references on items of any kind, whereas the rewrite below touches only
            // Shortcut items.
            if (item.shortcut && !lookup.contains(item.shortcut->id)) {
                unavailable.insert(item.shortcut->id);
            }
        }
    }
    model.setUnavailableShortcutIDs(std::move(unavailable));

    // A copy: each update replaces the stored palettes.
    const std::vector<PaletteConfiguration> palettes = store.palettes();
    for (PaletteConfiguration palette : palettes) {
        bool changed = false;
        for (std::size_t index = 0; index < palette.items.size(); ++index) {
            const PaletteItem& item = palette.items[index];
            if (item.kind != PaletteItemKind::shortcut || !item.shortcut) {
                continue;
            }
            const auto found = lookup.find(item.shortcut->id);
            // A shortcut that left the library keeps its saved reference untouched; it is only
            // listed as unavailable.
            if (found == lookup.end()) {
                continue;
            }
            ShortcutReference candidate = *found->second;
            // No artwork means the fetch brought none, or the item was stored after the references
            // were collected. The saved icon is kept then, so a missing fetch does not erase it.
            // For a saved name "Old" listed as "New" without artwork, the candidate has the new
            // name and the old icon.
            if (!candidate.iconData) {
                candidate.iconData = item.shortcut->iconData;
            }
            // An unchanged reference leaves `changed` alone, so a palette whose references all
            // match is not written again.
            if (candidate != *item.shortcut) {
                // Copies the shared items only for a palette whose shortcuts changed.
                palette.items.edit()[index].shortcut = std::move(candidate);
                changed = true;
            }
        }
        if (changed) {
            palette.clampSectionsToItems();
            store.updatePalette(std::move(palette));
        }
    }
    model.synchronizePaletteModels(true, false);
}

} // namespace zelmar
