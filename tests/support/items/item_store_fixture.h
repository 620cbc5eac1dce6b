/*
 * SetUp builds the store under test from the fixture's disk, executors and loaded settings store.
 * A test then adds palettes, calls request for one of them and reads the shared RequestOutcome it
 * gets back. Because request turns only the main executor, that outcome may still be undelivered
 * on return, so a test can look at the state before and after the background work. Calling settle
 * alternates both executors until their queues are empty.
 */
#pragma once

// An item store over a loaded settings store and an in-memory disk, on manual main and background
// executors: resolutions run only when the test turns the background executor. `request` starts a
// resolution request as a task and keeps what it delivers.

#include "items/resolution/item_store.h"

#include "foundation/async/spawn.h"
#include "support/items/resolver_doubles.h"
#include "support/store/store_fixture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::testing {

// `delivered` is separate from `results` because a request can finish with no results: delivered
// with an empty `results` is such an answer, while undelivered means the task is still waiting.
struct RequestOutcome {
    bool delivered = false;
    std::optional<ItemStore::Results> results;
    std::vector<ItemStore::Results> progress;
    std::vector<ItemStore::Results> completions;
};

// Both parameters are taken by value so that the coroutine frame owns them while it is suspended;
// request has returned by then and its locals are gone.
inline Task<void> collectOutcome(Task<std::optional<ItemStore::Results>> request,
                                 std::shared_ptr<RequestOutcome> outcome) {
    outcome->results = co_await std::move(request);
    outcome->delivered = true;
}

class ItemStoreTest : public LoadedStoreTest {
protected:
    void SetUp() override {
        LoadedStoreTest::SetUp();
        itemStore_ = makeItemStore();
    }

    // `clock` paces the flushes of saved resolutions.
    std::unique_ptr<ItemStore> makeItemStore(Clock* clock = nullptr) {
        // SetUp has already made one store, so a test that changes `fileReads_` or wants a clock
        // has to assign a new store to `itemStore_`.
        ItemStore::Dependencies dependencies;
        dependencies.resolution.store = store_.get();
        dependencies.resolution.clock = clock;
        // The resolver's callbacks read `disk_` through its address, so paths added later are
        // seen, but `canAccessPathsWithoutBookmarks` is copied here and must be set before the
        // store is made.
        dependencies.resolution.resolver = disk_.resolver();
        dependencies.resolution.bookmarks = dependencies.resolution.resolver.bookmarks;
        dependencies.resolution.diagnostics = dependencies.resolution.resolver.diagnostics;
        dependencies.resolution.main = &main_;
        dependencies.resolution.background = &background_;
        dependencies.resolution.fileReads = fileReads_;
        dependencies.access = dependencies.resolution.resolver.access;
        // The folder table is asked first: "/A/Tool.app" is an app by its extension, but a folder
        // once the test lists it in `disk_.folders`.
        dependencies.kindProbe.kind = [this](const Url& url) {
            return disk_.folders.contains(url.path()) ? PaletteItemKind(PaletteItemKind::folder)
                   : url.pathExtension() == "app"     ? PaletteItemKind(PaletteItemKind::app)
                                                      : PaletteItemKind(PaletteItemKind::file);
        };
        dependencies.applicationIdentifierProbe = dependencies.resolution.resolver.applicationIdentifierProbe;
        return std::make_unique<ItemStore>(std::move(dependencies));
    }

    // How the next store's resolutions read the items' files; as the resolver reads them when none.
    std::shared_ptr<const ItemFileReads> fileReads_;

    // Also puts the path on the disk, so the item's file exists; a test of a missing file has to
    // erase it from `disk_.paths` afterwards.
    PaletteItem fileItem(int number, std::string path, std::string_view kind = PaletteItemKind::file) {
        PaletteItem item = PaletteItem::makeBareItem(uuidNumber(number), PaletteItemKind(std::string(kind)));
        item.path = std::move(path);
        disk_.paths.insert(item.path);
        return item;
    }

    // Main work queued by the addition runs before the palette is read back, and the caller gets
    // the settings store's copy, not the one built here.
    PaletteConfiguration addPalette(int number, std::vector<PaletteItem> items) {
        PaletteConfiguration palette = makePalette(number);
        palette.items = std::move(items);
        store_->addPalette(palette, std::nullopt, {});
        main_.runUntilIdle();
        return *store_->palette(palette.id);
    }

    std::shared_ptr<RequestOutcome> request(const Uuid& paletteID, bool force = false,
                                            std::optional<std::set<Uuid>> refreshing = std::nullopt,
                                            ItemStore::Results reusing = {}) {
        auto outcome = std::make_shared<RequestOutcome>();
        handles_.push_back(spawn(
            main_, collectOutcome(
                       itemStore_->resolveItems(
                           paletteID, std::move(refreshing), std::move(reusing), force,
                           ItemResolutionDiagnostics::Trigger::configuration,
                           [outcome](const ItemStore::Results& results) { outcome->progress.push_back(results); },
                           [outcome](const ItemStore::Results& results) { outcome->completions.push_back(results); }),
                       outcome)));
        main_.runUntilIdle();
        return outcome;
    }

    // Runs every queued resolution and every main-thread step it leads to.
    void settle() {
        // A main step can queue more background work, hence the alternation. The limit of 100
        // turns ends the loop when the two queues keep feeding each other, instead of hanging the
        // test.
        for (int turn = 0; turn < 100 && (!background_.isIdle() || !main_.isIdle()); ++turn) {
            background_.runUntilIdle();
            main_.runUntilIdle();
        }
    }

    // Keeps the order of the results; every result must hold an item, since it is dereferenced
    // unchecked.
    std::vector<std::string> paths(const ItemStore::Results& results) const {
        std::vector<std::string> found;
        for (const ResolvedItem& item : results) {
            found.push_back(item.item->path);
        }
        return found;
    }

    // Members are destroyed in reverse order, so the store goes before the background executor and
    // the disk whose addresses it was given.
    test_support::FakeDisk disk_;
    ManualExecutor background_;
    std::unique_ptr<ItemStore> itemStore_;
    std::vector<TaskHandle<void>> handles_;
};

} // namespace zelmar::testing
