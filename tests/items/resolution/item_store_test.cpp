/*
 * Checks how the item store makes items and edits palettes by adding, removing, transferring,
 * replacing and reauthorizing. A test prepares what the file system answers in `disk_`, calls
 * `itemStore_`, then reads the palette again from `store_`, because the `palette` it holds is a
 * copy from before the edit. Refusals show in the return value or an unchanged palette, and
 * several also in the exact log line, where ids are written in hexadecimal. The kind probe is
 * tested apart, over its own table of metadata.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/items/item_store_fixture.h"

namespace zelmar::testing {
namespace {

using ::testing::ElementsAre;

// Dividers are included, as they carry a position too, so an expected list needs an entry for each
// divider.
std::vector<std::int64_t> positions(const PaletteConfiguration& palette) {
    std::vector<std::int64_t> found;
    for (const PaletteItem& item : palette.items) {
        found.push_back(item.savedPosition);
    }
    return found;
}

// Writes a divider as `|`, so that one list shows both the order of the items and where the
// sections split.
std::vector<std::string> itemPaths(const PaletteConfiguration& palette) {
    std::vector<std::string> found;
    for (const PaletteItem& item : palette.items) {
        found.push_back(item.kind == PaletteItemKind::divider ? "|" : item.path);
    }
    return found;
}

class ItemStoreEditTest : public ItemStoreTest {
protected:
    LogCapture log;
};

TEST_F(ItemStoreEditTest, ANewItemHasAFreshIdentifierPositionOneAndItsBookmark) {
    disk_.paths.insert("/Users/alex/Notes.txt");
    const auto first = itemStore_->makeItem(Url::fileURL("/Users/alex/Notes.txt"));
    const auto second = itemStore_->makeItem(Url::fileURL("/Users/alex/Notes.txt"));
    ASSERT_TRUE(first && second);
    // Both calls name the same path, so differing ids show that an identifier is not derived from
    // the path.
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(first->savedPosition, 1);
    EXPECT_EQ(first->bookmark, test_support::bookmarkOf("/Users/alex/Notes.txt"));
    EXPECT_EQ(first->kind, PaletteItemKind::file);
}

TEST_F(ItemStoreEditTest, AFailingBookmarkDegradesToAPathItemOnlyWhenPathsAreUsable) {
    disk_.failCreate = {"/Users/alex/Locked"};
    const auto item = itemStore_->makeItem(Url::fileURL("/Users/alex/Locked"));
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->bookmark, std::nullopt);
    disk_.canAccessPathsWithoutBookmarks = false;
    // The store is built anew after the flag changes, so the second call works with the new value.
    // The same failing bookmark, which still gave an item above, now gives none.
    itemStore_ = makeItemStore();
    EXPECT_EQ(itemStore_->makeItem(Url::fileURL("/Users/alex/Locked")), std::nullopt);
    const auto lines = log.messages("items");
    // One message for each failed creation: the degraded item is logged as well as the refused
    // one. `rfind(prefix, 0) == 0` only tests how the line begins and leaves the error text after
    // the colon open.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Could not create bookmark for /Users/alex/Locked: ", 0), 0u);
}

TEST(FileKindProbeTest, ReadsTheKindFromResourceValues) {
    struct TableMetadata final : platform::FileMetadata {
        std::map<std::string, platform::FileResourceValues> table;
        Expected<platform::FileResourceValues, Error> resourceValues(const Url& url) const override {
            auto found = table.find(url.path());
            if (found == table.end()) {
                return unexpected(Error::cocoa(CocoaError::fileReadNoSuchFile));
            }
            return found->second;
        }
        std::string displayName(const std::string& path) const override { return path; }
    };
    auto metadata = std::make_shared<TableMetadata>();
    // The rows overlap, which settles what wins. The first two differ only in the sixth value: the
    // volume has all that the app has and must still be a volume. The app and the `.rtfd` row
    // differ only in the fourth value, the `.rtfd` row and the plain folder only in the fifth.
    metadata->table["/Volumes/App"] = {true, false, false, true, true, true, false};
    metadata->table["/Applications/Editor.app"] = {true, false, false, true, true, false, false};
    metadata->table["/Users/alex/Notes.rtfd"] = {true, false, false, false, true, false, false};
    metadata->table["/Users/alex/Projects"] = {true, false, false, false, false, false, false};
    metadata->table["/Users/alex/Notes.txt"] = {false, true, false, false, false, false, false};
    const FileKindProbe probe = FileKindProbe::resourceValueKind(metadata);
    // `/Unreadable` has no row in the table, so its lookup fails and the probe must fall back to
    // the file kind.
    for (const auto& [path, kind] :
         std::vector<std::pair<std::string, std::string_view>>{{"/Volumes/App", PaletteItemKind::volume},
                                                               {"/Applications/Editor.app", PaletteItemKind::app},
                                                               {"/Users/alex/Notes.rtfd", PaletteItemKind::file},
                                                               {"/Users/alex/Projects", PaletteItemKind::folder},
                                                               {"/Users/alex/Notes.txt", PaletteItemKind::file},
                                                               {"/Unreadable", PaletteItemKind::file}}) {
        EXPECT_EQ(probe.kind(Url::fileURL(path)), kind) << path;
    }
}

TEST_F(ItemStoreEditTest, AddedItemsGoToTheClampedIndexAndSectionsAreRenumbered) {
    PaletteItem tail = fileItem(12, "/Users/alex/Tail");
    tail.savedPosition = -1;
    const auto palette = addPalette(1, {fileItem(10, "/Users/alex/A"), PaletteItem::makeDivider(uuidNumber(11)), tail});
    disk_.paths.insert("/Users/alex/New");
    // Index 99 lies past the three items and is clamped to the end.
    EXPECT_EQ(itemStore_->addItems({Url::fileURL("/Users/alex/New")}, palette.id, 99).size(), 1u);
    EXPECT_THAT(itemPaths(*store_->palette(palette.id)),
                ElementsAre("/Users/alex/A", "|", "/Users/alex/Tail", "/Users/alex/New"));
    // The size of a position is the section's number, counted from 1, and a divider belongs to the
    // section it closes. `Tail` and `New` both follow the only divider and get 2; `Tail` came in
    // as -1 and keeps its sign, which gives -2.
    EXPECT_THAT(positions(*store_->palette(palette.id)), ElementsAre(1, 1, -2, 2));
    // -5 is clamped to the front. The palette already holds this path at its end, so the check
    // also shows that a repeated path is added again, not skipped.
    itemStore_->addItems({Url::fileURL("/Users/alex/New")}, palette.id, -5);
    EXPECT_EQ(store_->palette(palette.id)->items.front().path, "/Users/alex/New");
    EXPECT_TRUE(itemStore_->addItems({Url::fileURL("/x")}, uuidNumber(55), 0).empty());
    // 55 is 0x37, hence the last digits of the id. Matching exactly one line also proves that the
    // two adds before it logged nothing here.
    EXPECT_THAT(log.messages("items"),
                ElementsAre("Attempted to add items to unknown palette 00000000-0000-0000-0000-000000000037"));
}

TEST_F(ItemStoreEditTest, RemovingTheDividerBeforeTheRunningSectionMovesItUp) {
    PaletteConfiguration palette = makePalette(1);
    palette.items = {fileItem(10, "/A"), PaletteItem::makeDivider(uuidNumber(11)), fileItem(12, "/B"),
                     PaletteItem::makeDivider(uuidNumber(13)), fileItem(14, "/C")};
    // Sections count from 1, so A, B and C stand in sections 1, 2 and 3. Once the first divider
    // goes, A and B merge and C's section becomes number 2; a stored 3 would point past the last
    // section.
    palette.runningApplicationSection = 3;
    store_->addPalette(palette, std::nullopt, {});
    itemStore_->removeItem(uuidNumber(11), palette.id);
    EXPECT_EQ(store_->palette(palette.id)->runningApplicationSection, 2);
    // No item has id 99, so the count stays at the four that the first removal left.
    itemStore_->removeItem(uuidNumber(99), palette.id);
    EXPECT_EQ(store_->palette(palette.id)->items.size(), 4u);
}

TEST_F(ItemStoreEditTest, TransfersMoveItemsButNeverDividers) {
    const auto source = addPalette(1, {fileItem(10, "/A"), PaletteItem::makeDivider(uuidNumber(11))});
    const auto destination = addPalette(2, {fileItem(20, "/B")});
    // The divider is refused although the source holds it. Item 20 is refused because it lies in
    // the destination, not in the source named by the call.
    EXPECT_FALSE(itemStore_->transferItem(uuidNumber(11), source.id, destination.id, 0));
    EXPECT_FALSE(itemStore_->transferItem(uuidNumber(20), source.id, destination.id, 0));
    EXPECT_TRUE(itemStore_->transferItem(uuidNumber(10), source.id, destination.id, 0));
    EXPECT_THAT(itemPaths(*store_->palette(destination.id)), ElementsAre("/A", "/B"));
    EXPECT_EQ(store_->palette(destination.id)->items[0].id, uuidNumber(10));
    EXPECT_THAT(itemPaths(*store_->palette(source.id)), ElementsAre("|"));
}

TEST_F(ItemStoreEditTest, AReplacementTakesTheOldPositionWithANewIdentifier) {
    PaletteItem old = fileItem(10, "/Users/alex/Gone");
    // Differs from the 1 that a new item starts with, so the check below can tell a kept position
    // from a fresh one.
    old.savedPosition = -1;
    const auto palette = addPalette(1, {old, PaletteItem::makeDivider(uuidNumber(11))});
    disk_.paths.insert("/Users/alex/Found");
    const auto replaced = itemStore_->replaceItem(uuidNumber(10), palette.id, Url::fileURL("/Users/alex/Found"));
    ASSERT_TRUE(replaced.has_value());
    EXPECT_NE(replaced->id, uuidNumber(10));
    EXPECT_EQ(store_->palette(palette.id)->items[0].savedPosition, -1);
    EXPECT_EQ(store_->palette(palette.id)->items[0].path, "/Users/alex/Found");
    // Id 11, logged as 0B, is in the palette, but it is a divider, so there is no file to
    // exchange.
    EXPECT_EQ(itemStore_->replaceItem(uuidNumber(11), palette.id, Url::fileURL("/x")), std::nullopt);
    EXPECT_EQ(log.messages("items").back(),
              "Attempted to replace missing or unsupported item 00000000-0000-0000-0000-00000000000B in palette "
              "00000000-0000-0000-0000-000000000001 with /x");
}

TEST_F(ItemStoreEditTest, ReauthorizingKeepsIdentityAndSettingsButNotTheVolume) {
    PaletteItem item = fileItem(10, "/Volumes/Old/Plan");
    item.volume = VolumeReference{"Old"};
    item.folderIconStyle = FolderIconStyle::full;
    item.savedPosition = 1;
    const auto palette = addPalette(1, {item, PaletteItem::makeTrash(uuidNumber(11))});
    disk_.paths.insert("/Users/alex/Plan");
    EXPECT_TRUE(itemStore_->reauthorizeItem(uuidNumber(10), palette.id, Url::fileURL("/Users/alex/Plan")));
    const PaletteItem renewed = store_->palette(palette.id)->items[0];
    EXPECT_EQ(renewed.id, uuidNumber(10));
    EXPECT_EQ(renewed.path, "/Users/alex/Plan");
    // The new path is no longer under `/Volumes/Old`; a kept reference would tie the item to a
    // volume it has left.
    EXPECT_EQ(renewed.volume, std::nullopt);
    EXPECT_EQ(renewed.folderIconStyle, FolderIconStyle::full);
    EXPECT_EQ(renewed.bookmark, test_support::bookmarkOf("/Users/alex/Plan"));
    EXPECT_FALSE(itemStore_->reauthorizeItem(uuidNumber(11), palette.id, Url::fileURL("/x")));
    EXPECT_EQ(log.messages("items").back(),
              "Attempted to reauthorize unknown item 00000000-0000-0000-0000-00000000000B in palette "
              "00000000-0000-0000-0000-000000000001");
}

TEST_F(ItemStoreEditTest, AddingAnAliasToAReachableFolderStoresTheTargetsBookmark) {
    const auto palette = addPalette(1, {});
    disk_.paths.insert("/Users/alex/Reports alias");
    disk_.folders.insert("/Volumes/Share/Reports");
    // The alias points from a path on the disk to a folder elsewhere. The bookmark expected below
    // is that of the folder, not of the alias.
    disk_.aliases["/Users/alex/Reports alias"] = {std::string("/Volumes/Share/Reports"), true};
    const auto added = itemStore_->addItems({Url::fileURL("/Users/alex/Reports alias")}, palette.id, 0);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].aliasTargetBookmark, test_support::bookmarkOf("/Volumes/Share/Reports"));
    // Already carrying one, it is not asked again.
    EXPECT_EQ(itemStore_->saveFolderAliasTargetAccess(added[0], palette.id), added[0]);
}

TEST_F(ItemStoreEditTest, ABatchHoldingAnExcludedApplicationIsRefusedWhole) {
    GlobalSettings global = store_->global();
    global.excludedRunningApplicationBundleIdentifiers = {"com.example.blocked"};
    store_->setGlobal(global);
    disk_.evidence = ApplicationCustomizationIdentityEvidence{
        ApplicationCustomizationIdentifier::bundleIdentifier("com.example.blocked")};
    const auto palette = addPalette(1, {fileItem(10, "/Users/alex/A")});
    disk_.paths.insert("/Users/alex/B");
    disk_.paths.insert("/Applications/Blocked.app");
    // Ordinary entries surround the blocked app. An add that checked and inserted one entry at a
    // time would have stored the first B before meeting the app, so the whole batch has to be
    // checked before anything is inserted.
    const auto added = itemStore_->addItems(
        {Url::fileURL("/Users/alex/B"), Url::fileURL("/Applications/Blocked.app"), Url::fileURL("/Users/alex/B")},
        palette.id, 0);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(store_->palette(palette.id)->items.size(), 1u);
    EXPECT_THAT(log.messages("items"), ElementsAre("Rejected item batch containing an excluded app for palette "
                                                   "00000000-0000-0000-0000-000000000001"));
}

} // namespace
} // namespace zelmar::testing
