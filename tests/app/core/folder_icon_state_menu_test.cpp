// The "Folder Icon State" entries of a folder's menu in the palette, as the root view's actions
// build them over the composition's icon cache.

#include "support/app/app_core_fixture.h"
#include "support/foundation/run_for.h"

#include "icons/cache/item_icon_cache.h"
#include "palette/root_view/routing/palette_item_routing.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <filesystem>

namespace zelmar::app {
namespace {

class FolderIconStateMenuTest : public AppCoreTest {
protected:
    // Launches on a simulated Mac of that system version.
    void start(platform::OSVersion version = platform::kDefaultOSVersion) {
        world->setOSVersion(version);
        launch();
        record = settleOnTheWorldsDisplays().id();
    }

    // The cell's menu as the root view's actions build it over the composition's icon cache.
    std::shared_ptr<platform::Menu> menuOf(const PalettePresentationItem& cell) {
        const PaletteRootActions actions =
            centralActions(components().central.zelmarModel, components().icons.iconCache.get());
        const std::shared_ptr<platform::Menu> menu = actions.items.makeItemMenu(cell, paletteID, record, 0, [] {});
        EXPECT_TRUE(menu);
        return menu ? menu : std::make_shared<platform::Menu>();
    }

    // A palette of the given folders, resolved, being edited.
    std::vector<PalettePresentationItem> showFolders(const std::vector<std::string>& paths) {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Folders", record);
        std::vector<ResolvedItem> resolved;
        for (const std::string& path : paths) {
            PaletteItem folder;
            folder.id = Uuid::random();
            folder.kind = PaletteItemKind::folder;
            folder.path = path;
            palette.items.push_back(folder);
            resolved.emplace_back(folder, Url::fileURL(path, DirectoryHint::isDirectory));
        }
        palette.clampSectionsToItems();
        paletteID = palette.id;
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
        components().central.zelmarModel->applyResolvedItems(resolved, paletteID, false, true);
        executor.runUntilIdle();
        const std::shared_ptr<PaletteModel> model = components().central.zelmarModel->paletteModel(paletteID, record);
        components().central.zelmarModel->beginEditingPalette(*model);
        executor.runUntilIdle();
        return model->presentationItems();
    }

    // The titles of the folder's "Folder Icon State" entries in its menu.
    std::vector<std::string> folderIconStateEntries(const PalettePresentationItem& cell) {
        std::vector<std::string> titles;
        const std::shared_ptr<platform::MenuItem> parent = menuOf(cell)->itemWithTitle("Folder Icon State");
        if (parent && parent->submenu) {
            for (const std::shared_ptr<platform::MenuItem>& entry : parent->submenu->items()) {
                titles.push_back(entry->title);
            }
        }
        return titles;
    }

    Uuid record;
    Uuid paletteID;
};

// A folder that shows its own Finder icon cannot take an icon style; the icon cache tells, once its
// folder provider has read the folder.
TEST_F(FolderIconStateMenuTest, AFolderWithItsOwnFinderIconOffersOnlyToRemoveIt) {
    start();
    const std::string custom = world->hostPath("/Users/Shared/Pasted").string();
    const std::string plain = world->hostPath("/Users/Shared/Plain").string();
    std::filesystem::create_directories(custom);
    std::filesystem::create_directories(plain);
    std::uint8_t info[32] = {};
    info[8] = 0x04; // the custom-icon flag
    if (::setxattr(custom.c_str(), "user.com.apple.FinderInfo", info, sizeof info, 0) != 0) {
        GTEST_SKIP() << "the simulated disk keeps no extended attributes here";
    }
    const std::vector<PalettePresentationItem> cells = showFolders({custom, plain});
    ASSERT_EQ(cells.size(), 2u);

    ItemIconCache& icons = *components().icons.iconCache;
    for (const PalettePresentationItem& cell : cells) {
        (void)icons.resolveIcon(cell, 64, 64, ItemCustomizationAppearance::light, false, false);
    }
    test_support::runUntil(executor, [&] {
        return icons.hasCustomFinderFolderIcon(custom).has_value() &&
               icons.hasCustomFinderFolderIcon(plain).has_value();
    });
    EXPECT_EQ(folderIconStateEntries(cells[0]), std::vector<std::string>{"Remove Custom Icon to Edit"});
    EXPECT_EQ(folderIconStateEntries(cells[1]), (std::vector<std::string>{"Automatic", "Empty", "Full"}));
}

// A folder's full or empty state shows from system 26 on; before it the menu offers no state.
TEST_F(FolderIconStateMenuTest, SystemsBeforeVersion26OfferNoFolderIconState) {
    start({15, 7, 0});
    const std::string plain = world->hostPath("/Users/Shared/Plain").string();
    std::filesystem::create_directories(plain);
    const std::vector<PalettePresentationItem> cells = showFolders({plain});
    ASSERT_EQ(cells.size(), 1u);
    const std::shared_ptr<platform::Menu> menu = menuOf(cells[0]);
    EXPECT_TRUE(menu->itemWithTitle("View Contents As"));
    EXPECT_FALSE(menu->itemWithTitle("Folder Icon State"));
}

TEST_F(FolderIconStateMenuTest, System26OffersTheFolderIconState) {
    start({26, 0, 0});
    const std::string plain = world->hostPath("/Users/Shared/Plain").string();
    std::filesystem::create_directories(plain);
    const std::vector<PalettePresentationItem> cells = showFolders({plain});
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(folderIconStateEntries(cells[0]), (std::vector<std::string>{"Automatic", "Empty", "Full"}));
}

} // namespace
} // namespace zelmar::app
