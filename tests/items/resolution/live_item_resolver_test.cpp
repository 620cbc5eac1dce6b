/*
 * Resolves items through a live `ItemResolver` wired to a simulated host, with real files and
 * folders below the world's root. `SetUp` makes the files and the resolver, `item` and `path`
 * build the input, and `resolve` runs it. The tests then look at the status, the display name and
 * the updated item.
 */
#include <gtest/gtest.h>

#include "items/resolution/item_resolver.h"
#include "platform/sim/apps/world_apps.h"
#include "support/sim/sim_world_fixture.h"
#include "support/uuids.h"

#include <filesystem>
#include <fstream>

namespace zelmar::platform::sim {
namespace {

using Status = ResolvedItem::Status;
using test_support::uuidNumber;

class LiveItemResolverTest : public SimWorldTest {
protected:
    void SetUp() override {
        // Has to come first, as the lines below already use `world` and `host` from the base
        // fixture.
        SimWorldTest::SetUp();
        folder = world->root() / "disk";
        std::filesystem::create_directories(folder / "Projects");
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before anything resolves the file.
        std::ofstream(folder / "Notes.txt") << "notes";
        BookmarkServices bookmarks = BookmarkServices::standard(host.bookmarks, true);
        resolver = ItemResolver::live(host, SecurityScopedResourceAccess::system(host.securityScopedAccess), bookmarks,
                                      {}, nullptr, {});
        resolver.diagnostics.emit = {};
    }

    // The context is the same for each call, so results differ only through the item and the state
    // of the world. The item comes in by value; a correction can therefore reach the test only
    // through the returned resolution.
    ItemResolution resolve(PaletteItem item) const {
        const ItemResolutionDiagnostics::Context context{uuidNumber(9), 1, ItemResolutionDiagnostics::Purpose::direct,
                                                         std::nullopt};
        return resolver.resolve(item, context, nullptr, false);
    }
    PaletteItem item(std::string_view kind, std::string path) const {
        PaletteItem made = PaletteItem::makeBareItem(uuidNumber(1), PaletteItemKind(std::string(kind)));
        made.path = std::move(path);
        return made;
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;
    ItemResolver resolver;
};

TEST_F(LiveItemResolverTest, BadInputEndsInAStatusWithoutCrashOrHang) {
    // The first link is created while its target does not exist yet, which a symbolic link
    // permits. The second call closes the loop: LoopA leads to LoopB and back.
    std::filesystem::create_symlink(folder / "LoopB", folder / "LoopA");
    std::filesystem::create_symlink(folder / "LoopA", folder / "LoopB");
    PaletteItem garbage = item("file", path("Notes.txt"));
    garbage.bookmark = Bytes{0x00, 0xFF, 0x10, 'Z', 'V', 'B', 'M'};
    struct Case {
        const char* name;
        PaletteItem item;
        Status status;
    };
    // The garbage bookmark sits on an item whose path exists, and `missing` shows that the path
    // does not stand in for it. The long path is one name of 4000 characters, far above the 255
    // that file systems commonly allow. A folder found where a file was expected still counts as
    // resolved, and an absent volume is `unmounted`, not `missing`.
    const Case cases[] = {
        {"GarbageBookmarkWithExistingPath", garbage, Status::missing},
        {"LongPath", item("file", "/" + std::string(4000, 'a')), Status::missing},
        {"SymlinkLoop", item("file", path("LoopA")), Status::missing},
        {"DeletedFile", item("file", path("Deleted.txt")), Status::missing},
        {"FileReplacedByFolder", item("file", path("Projects")), Status::resolved},
        {"UnmountedVolume", item("volume", "/Volumes/Nowhere"), Status::unmounted},
        {"TemplatePathOutsideHome",
         [&] {
             PaletteItem imported = item("folder", "/opt/elsewhere/Folder");
             // Even with fallbacks allowed, a path that leads nowhere has to end as `missing`.
             imported.allowsTemplateImportFallbacks = true;
             return imported;
         }(),
         Status::missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolve(c.item).resolvedItem.status, c.status);
    }
}

TEST_F(LiveItemResolverTest, AnApplicationShowsItsNameInTheUsersLanguage) {
    const std::string photos = world->apps().bundle("com.example.Photos")->path.string();
    EXPECT_EQ(resolve(item("app", photos)).resolvedItem.displayName, "Photos");
    world->setLocaleIdentifier("de_DE");
    // Host and resolver are both rebuilt, in this order, because the resolver is made from the
    // host's services. The new resolver also needs its `emit` emptied again.
    host = makeHost(*world);
    resolver = ItemResolver::live(host, SecurityScopedResourceAccess::system(host.securityScopedAccess),
                                  BookmarkServices::standard(host.bookmarks, true), {}, nullptr, {});
    resolver.diagnostics.emit = {};
    const ItemResolution resolution = resolve(item("app", photos));
    EXPECT_EQ(resolution.resolvedItem.status, Status::resolved);
    EXPECT_EQ(resolution.resolvedItem.displayName, "Fotos");
    // An ordinary folder keeps its name on disk under the German locale.
    EXPECT_EQ(resolve(item("folder", path("Projects"))).resolvedItem.displayName, "Projects");
}

TEST_F(LiveItemResolverTest, AnAliasFileToAFolderIsFolderLikeAndMovesAreFollowed) {
    auto bookmark = host.bookmarks->create(Url::fileURL(path("Projects")), 0, true);
    ASSERT_TRUE(bookmark.has_value());
    ASSERT_TRUE(host.aliasFiles->createAliasFile(Url::fileURL(path("Projects alias")), *bookmark).has_value());
    // The item is of kind `file`, yet it must act like a folder, and its contents URL must be the
    // target's path instead of the alias's own.
    const ItemResolution alias = resolve(item("file", path("Projects alias")));
    EXPECT_EQ(alias.resolvedItem.folderContentsURL()->path(), path("Projects"));
    EXPECT_TRUE(alias.resolvedItem.isFolderLike());

    PaletteItem notes = item("file", path("Notes.txt"));
    // The bookmark must be made before the rename. Afterwards the path in `notes` is stale, and
    // only the bookmark can lead to the file's new place.
    notes.bookmark = *host.bookmarks->create(Url::fileURL(path("Notes.txt")), 0, true);
    std::filesystem::rename(folder / "Notes.txt", folder / "Projects/Notes.txt");
    const ItemResolution moved = resolve(notes);
    EXPECT_EQ(moved.resolvedItem.status, Status::resolved);
    ASSERT_TRUE(moved.updatedItem.has_value());
    EXPECT_EQ(moved.updatedItem->path, path("Projects/Notes.txt"));
}

} // namespace
} // namespace zelmar::platform::sim
