/*
 * Checks that resolved items are first held as waiting saves and only later written into their
 * palette. `saveMoved` hands the saver an item with a new path, `storePending` writes the waiting
 * saves of one palette, and `storeAllPending` those of every palette. The tests read the outcome
 * back from `store_` through `storedPaths`. No test runs `main_` between a save and the storing
 * call, so the order of the steps is the one written in the test.
 */
#include <gtest/gtest.h>

#include "items/resolution/resolved_item_saver.h"
#include "support/store/store_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace zelmar::testing {
namespace {

class ResolvedItemSaverTest : public LoadedStoreTest {
protected:
    // The path is derived from the number, so a list of paths shows which items a palette holds
    // and which of them have moved.
    static PaletteItem item(int number) {
        PaletteItem item = PaletteItem::makeBareItem(uuidNumber(number), PaletteItemKind::file);
        item.path = "/Users/alex/" + std::to_string(number);
        return item;
    }
    // `first` is the first number and `count` the length: `items(11, 3)` gives 11, 12 and 13.
    static std::vector<PaletteItem> items(int first, int count) {
        std::vector<PaletteItem> made;
        for (int number = first; number < first + count; ++number) {
            made.push_back(item(number));
        }
        return made;
    }
    // Stores the palette as given, repeats and all, as a settings file may hold it.
    void storePalettes(std::vector<PaletteConfiguration> palettes) {
        store_->setPalettes(std::move(palettes));
        // Finishes the work queued on `main_` by the change, so that none of it is left when a
        // test creates its saver.
        main_.runUntilIdle();
    }
    static PaletteConfiguration paletteOf(int number, std::vector<PaletteItem> items) {
        PaletteConfiguration palette = makePalette(number);
        palette.items = std::move(items);
        return palette;
    }
    // Saves the stored item `number` of the palette as moved to `path`.
    std::optional<PaletteItem> saveMoved(ResolvedItemSaver& saver, const Uuid& paletteID, int number,
                                         const std::string& path) {
        const PaletteItem* stored = store_->storedItem(paletteID, uuidNumber(number));
        // An item the palette does not hold is made up here, so that the refusal of `save` can be
        // tested as well. `current` is a copy and does not depend on the pointer into the store.
        const PaletteItem current = stored ? *stored : item(number);
        ItemResolution resolution{ResolvedItem(current, Url::fileURL(path))};
        PaletteItem updated = current;
        updated.path = path;
        resolution.updatedItem = updated;
        return saver.save(paletteID, current, resolution);
    }
    std::vector<std::string> storedPaths(int palette) const {
        std::vector<std::string> paths;
        // The named copy keeps the list alive for the whole loop. The palette must exist, as the
        // result is dereferenced unchecked.
        const PaletteConfiguration stored = *store_->palette(uuidNumber(palette));
        for (const PaletteItem& item : stored.items) {
            paths.push_back(item.path);
        }
        return paths;
    }
};

// What a save and a later store do, whatever happens to the palette in between.
TEST_F(ResolvedItemSaverTest, SavesAreStoredOverWhatThePaletteHoldsThen) {
    struct Case {
        const char* name;
        std::vector<PaletteItem> palette;
        // Saves items 2 and 4 (when asked), then changes the palette before the store.
        std::function<void(ZelmarStore&)> between;
        // The expected result of `storePending`: false as soon as one waiting save no longer finds
        // its item, even though the others are stored.
        bool storedEverySave;
        std::vector<std::string> paths;
    };
    // Wraps a change to the item list as a change to the store: it copies palette 1, edits the
    // copy and writes it back, as an edit made elsewhere would.
    const auto edited = [](std::function<void(std::vector<PaletteItem>&)> edit) {
        return [edit](ZelmarStore& store) {
            PaletteConfiguration palette = *store.palette(uuidNumber(1));
            edit(palette.items.edit());
            store.updatePalette(palette);
        };
    };
    // Saves have to find their item by id, not by its place at the time of the save. In the second
    // case items 2 and 5 swap, so the list is 1, 5, 3, 4, 2 and `/moved/2` must land last. In the
    // third, item 9 in front shifts each index by one. In the fourth, `begin() + 3` removes item
    // 4, whose save is lost while that of item 2 is kept. The last starts with five entries and
    // ends with four.
    const std::vector<Case> cases = {
        {"saved in place, the others untouched",
         items(1, 5),
         [](ZelmarStore&) {},
         true,
         {"/Users/alex/1", "/moved/2", "/Users/alex/3", "/moved/4", "/Users/alex/5"}},
        {"an item moved since its save is saved where it stands now",
         items(1, 5),
         edited([](std::vector<PaletteItem>& list) { std::swap(list[1], list[4]); }),
         true,
         {"/Users/alex/1", "/Users/alex/5", "/Users/alex/3", "/moved/4", "/moved/2"}},
        {"items added before the saved ones",
         items(1, 5),
         edited([](std::vector<PaletteItem>& list) { list.insert(list.begin(), item(9)); }),
         true,
         {"/Users/alex/9", "/Users/alex/1", "/moved/2", "/Users/alex/3", "/moved/4", "/Users/alex/5"}},
        {"a removed item's save is dropped",
         items(1, 5),
         edited([](std::vector<PaletteItem>& list) { list.erase(list.begin() + 3); }),
         false,
         {"/Users/alex/1", "/moved/2", "/Users/alex/3", "/Users/alex/5"}},
        {"a repeated item is saved in its first place, the repeat dropped",
         {item(1), item(2), item(3), item(2), item(4)},
         [](ZelmarStore&) {},
         true,
         {"/Users/alex/1", "/moved/2", "/Users/alex/3", "/moved/4"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        storePalettes({paletteOf(1, test.palette)});
        // A new saver for each case, so that no waiting save carries over; the empty second
        // argument leaves out the continuation that the next test supplies.
        ResolvedItemSaver saver(*store_, {}, main_, nullptr);
        ASSERT_TRUE(saveMoved(saver, uuidNumber(1), 2, "/moved/2"));
        ASSERT_TRUE(saveMoved(saver, uuidNumber(1), 4, "/moved/4"));
        test.between(*store_);
        EXPECT_EQ(saver.storePending(uuidNumber(1)), test.storedEverySave);
        EXPECT_EQ(storedPaths(1), test.paths);
    }
}

TEST_F(ResolvedItemSaverTest, ALaterSaveOfAnItemReplacesTheWaitingOneAndContinuesFromIt) {
    storePalettes({paletteOf(1, items(1, 3))});
    std::vector<std::string> continuedFrom;
    ResolvedItemSaver saver(
        *store_,
        [&](const PaletteItem& stored, PaletteItem updated, bool, bool,
            const std::optional<ResolvedItemSaver::Evidence>&) {
            // Records which state the saver continues from and passes the update through
            // unchanged.
            continuedFrom.push_back(stored.path);
            return updated;
        },
        main_, nullptr);
    ASSERT_TRUE(saveMoved(saver, uuidNumber(1), 2, "/first/2"));
    ASSERT_TRUE(saveMoved(saver, uuidNumber(1), 2, "/second/2"));
    // The store still holds `/Users/alex/2` at the second save, and `saveMoved` passes that in.
    // `/first/2` can therefore only come from the waiting save.
    EXPECT_EQ(continuedFrom, (std::vector<std::string>{"/Users/alex/2", "/first/2"}));
    // Read after both saves, so the difference covers only what `storePending` does.
    const std::uint64_t revision = store_->palettesRevision();
    EXPECT_TRUE(saver.storePending(uuidNumber(1)));
    EXPECT_EQ(store_->palettesRevision() - revision, 1u) << "one update";
    EXPECT_EQ(storedPaths(1), (std::vector<std::string>{"/Users/alex/1", "/second/2", "/Users/alex/3"}));
}

TEST_F(ResolvedItemSaverTest, AnItemThePaletteNoLongerHoldsIsNotSavedAndAStopStoresEveryPalettesSaves) {
    storePalettes({paletteOf(1, items(1, 3)), paletteOf(2, items(11, 3))});
    ResolvedItemSaver saver(*store_, {}, main_, nullptr);
    // Item 11 exists, but in palette 2. The saver must look in the palette it is given and not
    // accept an id known elsewhere.
    EXPECT_FALSE(saveMoved(saver, uuidNumber(1), 11, "/moved/11")) << "an item of another palette";
    EXPECT_FALSE(saveMoved(saver, uuidNumber(3), 1, "/moved/1")) << "an unknown palette";
    ASSERT_TRUE(saveMoved(saver, uuidNumber(1), 3, "/moved/3"));
    ASSERT_TRUE(saveMoved(saver, uuidNumber(2), 12, "/moved/12"));
    saver.storeAllPending();
    EXPECT_EQ(storedPaths(1), (std::vector<std::string>{"/Users/alex/1", "/Users/alex/2", "/moved/3"}));
    EXPECT_EQ(storedPaths(2), (std::vector<std::string>{"/Users/alex/11", "/moved/12", "/Users/alex/13"}));
    // True means that no save was lost, not that something was written, so an empty queue also
    // gives true.
    EXPECT_TRUE(saver.storePending(uuidNumber(1))) << "nothing waits any more";
}

// A start saves every item it resolves: finding each, in the store and among the waiting saves,
// costs no walk of the palette or of the saves.
TEST_F(ResolvedItemSaverTest, SavingEveryItemOfALongPaletteCostsLookupsLinearInTheItems) {
    constexpr int kItems = 2000;
    storePalettes({paletteOf(1, items(1, kItems))});
    ResolvedItemSaver saver(*store_, {}, main_, nullptr);
    const std::uint64_t before = saver.lookupSteps();
    for (int number = 1; number <= kItems; ++number) {
        ASSERT_TRUE(saveMoved(saver, uuidNumber(1), number, "/moved/" + std::to_string(number)));
    }
    // Stored before the steps are counted, so the limit covers finding the items again while
    // writing as well as the saves themselves.
    EXPECT_TRUE(saver.storePending(uuidNumber(1)));
    // A walk for each would take about kItems * kItems / 2 steps.
    EXPECT_LT(saver.lookupSteps() - before, 20u * kItems);
    // The last item is the one a walk would reach last; its new path shows that the steps counted
    // belong to saves that were really stored.
    EXPECT_EQ(store_->palette(uuidNumber(1))->items[kItems - 1].path, "/moved/" + std::to_string(kItems));
}

} // namespace
} // namespace zelmar::testing
