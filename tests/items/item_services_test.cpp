/*
 * Builds the whole set of item services over the simulated host and uses them end to end: a
 * shortcut is listed and its artwork loaded, then a volume item is mounted again for access after
 * its disk was unmounted.
 */
#include "items/item_services.h"

#include "support/sim/sim_services_fixture.h"

#include "platform/sim/files/world_volumes.h"
#include "platform/sim/system/world_shortcuts.h"

namespace zelmar {
namespace {

class ItemServicesTest : public testing::SimServicesTest {};

TEST_F(ItemServicesTest, TheWiredServicesReachTheSimulatedMac) {
    ItemServices services = ItemServices::make(
        host, {&queue, &queue, &queue}, {},
        FileMoveRecoveryStore(Url::fileURL((root.path() / "recovery").string(), DirectoryHint::isDirectory),
                              *host.fileSystem));
    world->shortcuts().add({.identifier = "S", .name = "Shortcut"});
    auto listed = run(services.shortcutService.list());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 1u);
    auto artwork = run(services.shortcutArtworkCache->artwork("S", 32, services.shortcutService));
    EXPECT_TRUE(artwork.has_value());

    ASSERT_TRUE(world->volumes().mount({.name = "Disk", .uuid = "D"}));
    // From here on this name means the disk's URL and hides the fixture's root used above.
    const Url root = Url::fileURL((world->root() / "Volumes/Disk").string(), DirectoryHint::isDirectory);
    PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::volume);
    item.path = root.path();
    // Captured while the disk is mounted, since the probe reads the mounted volume.
    item.volume = services.volumeProbe.capture(root, *services.volumeProbe.reference(root));
    ASSERT_TRUE(world->volumes().unmount("Disk"));
    auto mounted = run(services.fileOperations.mountVolumeItemForAccess(item));
    ASSERT_TRUE(mounted) << mounted.error().debugDescription();
    EXPECT_EQ(mounted->path(), root.path());
    // Every file access begun along the way was also ended.
    EXPECT_TRUE(world->accessCounts().unbalanced().empty());
}

} // namespace
} // namespace zelmar
