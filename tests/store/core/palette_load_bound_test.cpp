/*
 * Presets the backend with more palettes or items than the store shows, then checks what is
 * loaded, what is logged and what a later write leaves behind. Whatever lies beyond a bound is
 * absent from the store's palettes but must survive each write exactly as it was stored. Several
 * tests therefore compare the backend's entries with the values preset at the start, and some load
 * a second store to see what the next start shows.
 */
#include "support/store/store_fixture.h"

#include "store/core/palette_load_bound.h"

#include "foundation/logging/log_sink.h"

#include <gmock/gmock.h>

namespace zelmar::testing {
namespace {

using Domain = ZelmarStore::Domain;
// The expected log texts spell these bounds out as 1000, 1000 and 10000, so changing a constant
// means changing those texts too.
constexpr std::size_t kPalettes = PaletteLoadBound::kPalettes;
constexpr std::size_t kItems = PaletteLoadBound::kItemsPerPalette;
constexpr std::size_t kAllItems = PaletteLoadBound::kItems;

PaletteConfiguration paletteWithItems(int number, std::size_t items) {
    PaletteConfiguration palette = makePalette(number, "Palette " + std::to_string(number));
    for (std::size_t index = 0; index < items; ++index) {
        // Item ids start at 100000 times the palette number, so items of different palettes cannot
        // collide while each has fewer than 100000. Palette 2, for example, begins at 200000, far
        // above the small numbers used for palette ids.
        PaletteItem item =
            PaletteItem::makeBareItem(uuidNumber(100000 * number + static_cast<int>(index)), PaletteItemKind::file);
        item.path = "/Users/alex/File " + std::to_string(index);
        palette.items.push_back(std::move(item));
    }
    return palette;
}

// `count` stored palettes, numbered from 1, each its entry under its id.
PlistDictionary storedPalettes(std::size_t count) {
    PlistDictionary stored;
    for (std::size_t number = 1; number <= count; ++number) {
        const PaletteConfiguration palette = makePalette(static_cast<int>(number));
        stored.set(palette.id.uuidString(), encodePlist(palette));
    }
    return stored;
}

TEST_F(StoreTest, PalettesBeyondTheBoundAreLoggedOnceAndStayStoredThroughEveryWrite) {
    PlistDictionary stored = storedPalettes(kPalettes + 3);
    // One beyond the bound in a form this version would write differently: it must go back as it is.
    const Uuid newer = uuidNumber(static_cast<int>(kPalettes + 2));
    PlistDictionary newerForm = *stored.find(newer.uuidString())->asDictionary();
    newerForm.set("fromANewerVersion", PlistValue(true));
    // The changed entry goes back into stored, which is both the preset and the reference that
    // later writes are compared with.
    stored.set(newer.uuidString(), PlistValue(newerForm));
    backend_->preset("palettes", stored);
    LogCapture capture;
    auto store = loadStore();

    ASSERT_EQ(store->palettes().size(), kPalettes);
    EXPECT_EQ(store->palettes().back().id, uuidNumber(static_cast<int>(kPalettes)));
    EXPECT_EQ(capture.messages("storage"),
              std::vector<std::string>{"The settings hold 1003 palettes, more than are shown (at most 1000, with 10000 "
                                       "items in all); the other 3 stay stored as they are"});

    // Each round renames the first palette and drops the last one shown. The shown ones go from
    // 1000 to 999 and then 998, so with the three beyond the bound 1002 and then 1001 entries are
    // written. The second round shows that the hidden entries outlast more than one write.
    for (int round = 0; round < 2; ++round) {
        std::vector<PaletteConfiguration> palettes = store->palettes();
        palettes.front().name = "Renamed " + std::to_string(round);
        palettes.pop_back();
        store->setPalettes(std::move(palettes));
        // The domain is marked by hand so that the flush writes the palettes.
        store->markDirty({Domain::palettes});
        store->flushPendingWrites();
        const PlistDictionary written = storedEntries("palettes");
        EXPECT_EQ(written.size(), kPalettes + 3 - 1 - round);
        for (std::size_t number = kPalettes + 1; number <= kPalettes + 3; ++number) {
            const std::string key = uuidNumber(static_cast<int>(number)).uuidString();
            ASSERT_TRUE(written.find(key)) << key;
            EXPECT_EQ(*written.find(key), *stored.find(key)) << key;
        }
    }
    // Two palettes went, so the next start shows two of those beyond, and keeps the last one.
    store.reset();
    capture.clear();
    store = loadStore();
    // The backend now holds 998 palettes from before and the three beyond. The first 1000 of these
    // 1001 reach up to number 1002, the entry in the newer form, and number 1003 stays hidden.
    ASSERT_EQ(store->palettes().size(), kPalettes);
    EXPECT_EQ(store->palettes().back().id, newer);
    EXPECT_EQ(capture.messages("storage"),
              std::vector<std::string>{"The settings hold 1001 palettes, more than are shown (at most 1000, with 10000 "
                                       "items in all); the other 1 stay stored as they are"});
    const std::string last = uuidNumber(static_cast<int>(kPalettes + 3)).uuidString();
    EXPECT_EQ(*storedEntries("palettes").find(last), *stored.find(last));
}

TEST_F(StoreTest, ItemsBeyondThePaletteBoundStayStoredAfterThePalettesOwnAndKeepTheirCustomizations) {
    const PaletteConfiguration large = paletteWithItems(1, kItems + 5);
    const PaletteConfiguration small = paletteWithItems(2, 3);
    const PlistValue storedLarge = encodePlist(large);
    backend_->preset(
        "palettes", PlistDictionary{{large.id.uuidString(), storedLarge}, {small.id.uuidString(), encodePlist(small)}});
    // This customization belongs to the last of 1005 items, one that is not shown. It must not be
    // taken for an orphan while its item is still stored.
    const ItemCustomization beyond = makeItemCustomization(50, large.id, large.items.back().id);
    backend_->preset("itemCustomizations", PlistDictionary{{beyond.id.uuidString(), encodePlist(beyond)}});
    LogCapture capture;
    auto store = loadStore();

    ASSERT_EQ(store->palettes().size(), 2u);
    EXPECT_EQ(store->palettes()[0].items.size(), kItems);
    EXPECT_EQ(store->palettes()[0].items.back().id, large.items[kItems - 1].id);
    // The bound counts for each palette on its own, so the small one is shown whole beside the
    // large one.
    EXPECT_EQ(store->palettes()[1].items.size(), 3u);
    EXPECT_EQ(capture.messages("storage"),
              std::vector<std::string>{"1 shown palettes hold more than the 1000 items a palette shows, the largest "
                                       "1005; their other items stay stored as they are"});
    EXPECT_EQ(store->itemCustomizations().size(), 1u);

    // An edit of the items shown writes them, then the ones beyond as they were stored.
    PaletteConfiguration edited = store->palettes()[0];
    // Removing one of the 1000 shown items leaves 999, and the five hidden ones follow them, so
    // 1004 are written. The first is then storedItems[1], and the last five equal the stored tail.
    edited.items.erase(edited.items.begin());
    store->updatePalette(edited);
    store->flushPendingWrites();
    const PlistArray& storedItems = *storedLarge.asDictionary()->find("items")->asArray();
    // The value is kept in a local because writtenItems refers into it.
    const PlistValue written = storedEntry("palettes", large.id);
    const PlistArray& writtenItems = *written.asDictionary()->find("items")->asArray();
    ASSERT_EQ(writtenItems.size(), kItems + 4);
    EXPECT_EQ(writtenItems.front(), storedItems[1]);
    EXPECT_EQ(PlistArray(writtenItems.end() - 5, writtenItems.end()),
              PlistArray(storedItems.end() - 5, storedItems.end()));

    // Read again, the palette shows its first items, and the customization still has its item.
    store.reset();
    capture.clear();
    store = loadStore();
    // With 1004 items stored, the first one beyond the bound moves up to fill the place of the
    // removed item, and four stay hidden.
    EXPECT_EQ(store->palettes()[0].items.size(), kItems);
    EXPECT_EQ(store->itemCustomizations().size(), 1u);
    EXPECT_EQ(capture.messages("storage"),
              std::vector<std::string>{"1 shown palettes hold more than the 1000 items a palette shows, the largest "
                                       "1004; their other items stay stored as they are"});
}

TEST_F(StoreTest, PalettesPastTheItemsOfAllPalettesStayStored) {
    // Ten palettes take the 10,000 items the palettes show in all; the eleventh waits.
    static_assert(kAllItems / 10 <= kItems);
    PlistDictionary stored;
    // Each palette has 1000 items, which its own bound allows, and eleven palettes are far below
    // the limit of 1000. That leaves the total as the reason the eleventh is held back: ten use up
    // all 10000. It is held back whole, not shown with part of its items.
    for (int number = 1; number <= 11; ++number) {
        const PaletteConfiguration palette = paletteWithItems(number, kAllItems / 10);
        stored.set(palette.id.uuidString(), encodePlist(palette));
    }
    backend_->preset("palettes", stored);
    LogCapture capture;
    auto store = loadStore();

    ASSERT_EQ(store->palettes().size(), 10u);
    EXPECT_EQ(capture.messages("storage"),
              std::vector<std::string>{"The settings hold 11 palettes, more than are shown (at most 1000, with 10000 "
                                       "items in all); the other 1 stay stored as they are"});
    // Nothing was edited, so the mark is what makes the flush write. The hidden palette must
    // survive a plain rewrite as well.
    store->markDirty({Domain::palettes});
    store->flushPendingWrites();
    const std::string last = uuidNumber(11).uuidString();
    EXPECT_EQ(*storedEntries("palettes").find(last), *stored.find(last));
}

TEST_F(StoreTest, AtTheBoundsEverythingIsShownAndNothingIsSaid) {
    // 999 palettes and one full palette make exactly 1000, and the full one holds exactly 1000
    // items. Both bounds are inclusive: reaching them hides nothing and logs nothing.
    PlistDictionary stored = storedPalettes(kPalettes - 1);
    const PaletteConfiguration full = paletteWithItems(static_cast<int>(kPalettes), kItems);
    stored.set(full.id.uuidString(), encodePlist(full));
    backend_->preset("palettes", stored);
    LogCapture capture;
    const auto store = loadStore();

    EXPECT_EQ(store->palettes().size(), kPalettes);
    EXPECT_EQ(store->palettes().back().items.size(), kItems);
    EXPECT_TRUE(capture.messages("storage").empty());
}

} // namespace
} // namespace zelmar::testing
