#include "icons/cache/item_icon_cache.h"

#include "foundation/logging/log_sink.h"
#include "foundation/observation/observe.h"

#include "support/palette/palette_content_fixtures.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelmar {
namespace {

using test_support::itemCell;
using test_support::pinnedItem;
using Cell = PalettePresentationItem;

std::optional<Bytes> readBundledArtwork(const std::string& name) {
    std::ifstream file(std::string(ZELMAR_ICON_ARTWORK) + "/" + name, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

class ItemIconCacheTest : public platform::sim::SimWorldTest {
protected:
    ItemIconCache& cache(std::size_t budget = ItemIconCache::kDefaultByteBudget) {
        ItemIconCacheServices services{host.fileSystem, host.bundles, host.imageCodec, readBundledArtwork};
        cache_ = std::make_unique<ItemIconCache>(std::move(services), budget);
        return *cache_;
    }

    // An application item at `macPath` of the simulated Mac.
    Cell applicationCell(int number, const std::string& macPath) {
        const std::string path = world->hostPath(macPath).string();
        PaletteItem item = pinnedItem(number, PaletteItemKind::app, "App");
        item.path = path;
        ResolvedItem resolved{item, Url::fileURL(path, DirectoryHint::isDirectory)};
        return test_support::fileCell(resolved);
    }

    Image icon(const Cell& cell) {
        return cache_->resolveIcon(cell, 64, ItemCustomizationAppearance::light, false, false, 64);
    }

    std::unique_ptr<ItemIconCache> cache_;
};

TEST_F(ItemIconCacheTest, ApplicationsShowTheirOwnIconFileAndItemsTheBundledArtwork) {
    ItemIconCache& icons = cache();
    const Image mail = icon(applicationCell(1, "/Applications/Mail.app"));
    EXPECT_EQ(mail.representations().front().pixelsWide(), 128) << "the fixture's AppIcon.png";
    EXPECT_TRUE(icon(applicationCell(1, "/Applications/Mail.app")).isSameImage(mail)) << "loaded once";

    const Image folder = icon(itemCell(pinnedItem(2, PaletteItemKind::folder, "Documents")));
    EXPECT_EQ(folder.representations().front().pixelsWide(), 256) << "the bundled folder artwork";
    const Image missingApplication = icon(applicationCell(3, "/Applications/Nowhere.app"));
    const Image generic = icon(applicationCell(4, "/Applications/Gone.app"));
    EXPECT_TRUE(missingApplication.isSameImage(icons.applicationIcon(std::nullopt, {}, 32, false)));
    EXPECT_EQ(generic.representations().front().pixelsWide(), 256) << "the generic application artwork";

    const Image divider = icon(itemCell(pinnedItem(5, PaletteItemKind::divider)));
    EXPECT_EQ(divider.representations().front().pixel(10, 10).alpha, 0) << "a divider gets a transparent square";
    EXPECT_EQ(icons.cachedIconCount(), 3u) << "Mail, the folder and the generic application artwork";
}

// An icon key that names a path leaves the bundle's resources: it counts as no icon of its own.
TEST_F(ItemIconCacheTest, AnIconKeyThatIsNoPlainFileNameGivesTheGenericIcon) {
    struct Case {
        const char* iconFile;
        bool ownIcon;
    };
    const std::vector<Case> cases = {
        {"AppIcon.png", true},
        {"AppIcon", true},
        {"../Secret.png", false},
        {"../Secret", false},
        {"Art/Inner.png", false},
        {"Art/../../Secret.png", false},
        {"..", false},
        {".", false},
    };
    ItemIconCache& icons = cache();
    const Image generic = icons.applicationIcon(std::nullopt, {}, 32, false);
    const std::filesystem::path mailIcon = world->hostPath("/Applications/Mail.app/Contents/Resources/AppIcon.png");
    int number = 0;
    for (const Case& test : cases) {
        ++number;
        const std::string macPath = "/Applications/Probe" + std::to_string(number) + ".app";
        const std::filesystem::path contents = world->hostPath(macPath) / "Contents";
        std::filesystem::create_directories(contents / "Resources" / "Art");
        for (const auto& copy : {contents / "Resources" / "AppIcon.png", contents / "Secret.png",
                                 contents / "Resources" / "Art" / "Inner.png"}) {
            std::filesystem::copy_file(mailIcon, copy);
        }
        std::ofstream(contents / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>com.example.Probe"
            << number << "</string><key>CFBundleIconFile</key><string>" << test.iconFile
            << "</string></dict></plist>\n";
        const Image shown = icon(applicationCell(number, macPath));
        EXPECT_EQ(shown.isSameImage(generic), !test.ownIcon) << test.iconFile;
    }
}

TEST_F(ItemIconCacheTest, TheTrashFollowsItsStateAndViewsAreToldOfChanges) {
    ItemIconCache& icons = cache();
    const Cell trash = itemCell(pinnedItem(1, PaletteItemKind::trash));
    int changes = 0;
    ObservationHandle observation = observe(
        executor, [&] { (void)icons.observedIconRevision(trash); }, [&] { ++changes; });
    const Image empty = icon(trash);
    icons.updateTrashState(true);
    executor.runUntilIdle();
    EXPECT_FALSE(icon(trash).isSameImage(empty));
    EXPECT_EQ(changes, 1);
    icons.updateTrashState(true);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1) << "the same state changes nothing";
}

TEST_F(ItemIconCacheTest, InvalidationsDropWhatTheyNameAndTheBudgetDropsTheOldest) {
    ItemIconCache& icons = cache();
    const Cell mail = applicationCell(1, "/Applications/Mail.app");
    const Cell notes = applicationCell(2, "/Applications/Notes.app");
    const Image mailIcon = icon(mail);
    const Image notesIcon = icon(notes);
    icons.invalidateItemIconSources({world->hostPath("/Applications/Mail.app").string()});
    EXPECT_FALSE(icon(mail).isSameImage(mailIcon));
    EXPECT_TRUE(icon(notes).isSameImage(notesIcon));
    icons.invalidateItemIconSources({world->hostPath("/Applications/Mail").string()});
    EXPECT_TRUE(icon(notes).isSameImage(notesIcon)) << "a path prefix that is not a folder above names nothing";

    ItemIconCache& small = cache(mailIcon.byteCost() + 1);
    icon(mail);
    icon(notes);
    EXPECT_EQ(small.cachedIconCount(), 1u);
    EXPECT_LE(small.cachedByteCount(), mailIcon.byteCost() + 1);
}

} // namespace
} // namespace zelmar
