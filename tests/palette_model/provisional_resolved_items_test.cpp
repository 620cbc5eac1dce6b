#include "palette_model/provisional_resolved_items.h"

#include <gtest/gtest.h>

#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

TEST(ProvisionalResolvedItem, ItemsWithoutAFileHaveNoneEvenWhenAResolutionIsKnown) {
    for (const PaletteItemKind kind :
         {PaletteItemKind::divider, PaletteItemKind::spacer, PaletteItemKind::smallSpacer,
          PaletteItemKind::flexibleSpacer, PaletteItemKind::trash, PaletteItemKind::shortcut}) {
        SCOPED_TRACE(kind.rawValue);
        const PaletteItem item = pinnedItem(1, kind, "Thing");
        const ResolvedItem known = resolvedItem(item);
        // A resolution is offered under the item's own ID, so the empty result shows that the kind
        // is decisive and is not overruled by a match.
        EXPECT_FALSE(provisionalResolvedItem(item, {{item.id, &known}}, {}));
    }
}

TEST(ProvisionalResolvedItem, AKnownResolutionTakesTheGivenItem) {
    const PaletteItem stored = pinnedItem(1, PaletteItemKind::folder, "Old");
    const ResolvedItem known = resolvedItem(stored, std::nullopt, ApplicationCustomizationOverride::resolved());
    // Keeps the ID but changes the content, so the known resolution is found by ID even though its
    // own item is out of date.
    PaletteItem renamed = stored;
    renamed.savedPosition = -2;

    const auto resolved = provisionalResolvedItem(renamed, {{stored.id, &known}}, {});

    ASSERT_TRUE(resolved);
    // The result combines two sources: the item comes from the caller, with position -2, and the
    // display name from the known resolution.
    EXPECT_EQ(resolved->item, renamed);
    EXPECT_EQ(resolved->displayName, known.displayName);
}

TEST(ProvisionalResolvedItem, AnUnresolvedItemIsNamedByItsPathOrVolumeWithItsIdentityPending) {
    PaletteItem customized = pinnedItem(1, PaletteItemKind::app, "Editor");
    // An explicit identifier takes priority: Editor also runs as com.editor from the matching
    // path, and the expected result is still com.custom.
    customized.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("com.custom");
    const PaletteItem launched = pinnedItem(2, PaletteItemKind::app, "Viewer");
    const PaletteItem notRunning = pinnedItem(3, PaletteItemKind::app, "Other");
    PaletteItem volume = pinnedItem(4, PaletteItemKind::volume, "Backup");
    volume.volume = VolumeReference{"Backup Disk"};
    // Launched from /Items/Viewer.app, and a look-alike from elsewhere.
    RunningApplicationDescriptor viewer = runningApplication("com.viewer", 10, 1, "Viewer");
    viewer.bundleURL = Url::fileURL("/Items/Viewer.app", DirectoryHint::isDirectory);
    RunningApplicationDescriptor editor = runningApplication("com.editor", 11, 2, "Editor");
    editor.bundleURL = Url::fileURL("/Items/Editor.app", DirectoryHint::isDirectory);
    // The first application shares the name "Other" with an item, but the expected identifier is
    // empty, so a name alone does not link them. Viewer is linked through its bundle URL.
    const std::vector<RunningApplicationDescriptor> running = {runningApplication("com.other", 12, 3, "Other"), viewer,
                                                               editor};
    const struct {
        PaletteItem item;
        std::optional<std::string> bundleIdentifier;
        std::string displayName;
    } cases[] = {
        {customized, "com.custom", "Editor.app"},
        {launched, "com.viewer", "Viewer.app"},
        {notRunning, std::nullopt, "Other.app"},
        {volume, std::nullopt, "Backup Disk"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.item.path);
        const auto resolved = provisionalResolvedItem(test.item, {}, running);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->applicationBundleIdentifier, test.bundleIdentifier);
        EXPECT_EQ(resolved->displayName, test.displayName);
        // The status is already resolved, so the item can be shown, while the customization stays
        // pending until the real identity is known.
        EXPECT_EQ(resolved->status, ResolvedItem::Status::resolved);
        EXPECT_EQ(resolved->applicationCustomizationOverride, ApplicationCustomizationOverride::pending());
        EXPECT_EQ(resolved->url.path(), test.item.path);
    }
}

TEST(ResolvedItemsForPaletteItems, ExtraResolutionsWinAndItemsWithoutAFileAreLeftOut) {
    const PaletteItem folder = pinnedItem(1, PaletteItemKind::folder, "Docs");
    const PaletteItem divider = pinnedItem(2, PaletteItemKind::divider);
    // Both resolutions belong to the same folder and differ in their display names, which reveals
    // the one that was chosen.
    ResolvedItem known = resolvedItem(folder);
    known.displayName = "Known";
    ResolvedItem extra = resolvedItem(folder);
    extra.displayName = "Extra";

    const std::vector<PaletteItem> items{folder, divider};
    const SharedVector<PaletteItem> list(items);

    // Runs the same checks on the plain vector and the shared list, as both overloads must agree.
    // Two items go in and one result comes out, because the divider has no file.
    for (const auto& resolved : {resolvedItemsForPaletteItems(items, {known}, {extra}, {}),
                                 resolvedItemsForPaletteItems(list, {known}, {extra}, {})}) {
        ASSERT_EQ(resolved.size(), 1U);
        EXPECT_EQ(resolved[0].displayName, "Extra");
        EXPECT_EQ(resolved[0].item, folder);
    }
}

TEST(ResolvedItemsForPaletteItems, ResolutionsOfAListShareItsItemsAndKeepThemWhenTheListChanges) {
    const PaletteItem folder = pinnedItem(1, PaletteItemKind::folder, "Docs");
    const PaletteItem app = pinnedItem(2, PaletteItemKind::app, "Mail.app");
    SharedVector<PaletteItem> list{folder, app};
    // A known resolution of an equal item still takes the list's own.
    const ResolvedItem known = resolvedItem(folder);

    const auto resolved = resolvedItemsForPaletteItems(list, {known}, {}, {});
    ASSERT_EQ(resolved.size(), 2U);
    // Compares identity and not value: the result must refer to the very item in the list. The
    // folder goes through the known resolution and the app through a newly built one, so both
    // paths are covered.
    EXPECT_TRUE(resolved[0].item.isSameItem(SharedPaletteItem::inList(list, 0)));
    EXPECT_TRUE(resolved[1].item.isSameItem(SharedPaletteItem::inList(list, 1)));

    // Changes the shared item and then empties the list. The results must still equal the original
    // values, so an edit may not write through to items that others hold.
    list.edit(list.begin()).path = "/Elsewhere";
    list.clear();
    EXPECT_EQ(resolved[0].item, folder);
    EXPECT_EQ(resolved[1].item, app);
}

} // namespace
} // namespace zelmar
