/*
 * Checks how a volume notice becomes a `VolumeChange` and which paths and items that change
 * concerns. The first group feeds notices through `fromNotification` against a simulated mount
 * table, including missing, full and unreadable tables. The later groups build changes by hand and
 * ask `affectsPath` and `affectsItem`, where the item's path, its resolved location, its remount
 * address and the volume information recorded in its bookmark can each decide.
 */
#include "items/volumes/volume_change.h"

#include "support/sim/sim_services_fixture.h"

#include "platform/sim/files/world_volumes.h"

#include <cerrno>
#include <unordered_set>

namespace zelmar {
namespace {

using platform::VolumeNotice;
using platform::VolumeNoticeKind;

class VolumeChangeTest : public testing::SimServicesTest {
protected:
    Url volume(std::string_view name) const {
        return Url::fileURL((world->root() / "Volumes" / name).string(), DirectoryHint::isDirectory);
    }
    // Leaves the notice's other two fields empty, so the URL is the only location a change can be
    // built from.
    std::optional<VolumeChange> changeFor(VolumeNoticeKind kind, std::optional<Url> url) {
        return VolumeChange::fromNotification(VolumeNotice{kind, std::move(url), std::nullopt, std::nullopt},
                                              *host.volumes);
    }
};

TEST_F(VolumeChangeTest, AnUnmountNeverReadsTheMountTable) {
    auto change = changeFor(VolumeNoticeKind::didUnmount, volume("Gone"));
    ASSERT_TRUE(change);
    EXPECT_FALSE(change->isMounted);
    // Locality stays unknown, since the table that would tell it is not consulted for a volume
    // that has gone.
    EXPECT_EQ(change->isLocal, std::nullopt);
    EXPECT_EQ(world->calls().count("Volumes.mountCount"), 0u);
}

TEST_F(VolumeChangeTest, TheMountTableDecidesLocalityBrowsabilityAndTheSMBSource) {
    ASSERT_TRUE(world->volumes().mount({.name = "Share",
                                        .fsType = "smbfs",
                                        .local = false,
                                        .browsable = false,
                                        .mountedFrom = "//alex@server/Share"}));
    auto change = changeFor(VolumeNoticeKind::didMount, volume("Share"));
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->isMounted);
    EXPECT_EQ(change->isLocal, false);
    EXPECT_FALSE(change->isBrowsable) << "the don't-browse flag, though no component starts with a dot";
    EXPECT_EQ(change->smbSourceURL->absoluteString(), "smb://alex@server/Share");
    EXPECT_EQ(world->calls().named("Volumes.readMounts")[0].arguments, std::vector<std::string>{"19"});

    // The source has the same shape as an SMB one, but the file system type is "hfs", so no SMB
    // address may be derived from it.
    ASSERT_TRUE(world->volumes().mount({.name = "Disk", .fsType = "hfs", .mountedFrom = "//not/smb"}));
    EXPECT_EQ(changeFor(VolumeNoticeKind::didMount, volume("Disk"))->smbSourceURL, std::nullopt);
    EXPECT_EQ(changeFor(VolumeNoticeKind::didMount, volume("Disk"))->isLocal, true);
}

TEST_F(VolumeChangeTest, AVolumeTheTableDoesNotListIsNotMountedUnlessTheBufferWasFull) {
    auto absent = changeFor(VolumeNoticeKind::didMount, volume("Phantom"));
    EXPECT_FALSE(absent->isMounted);
    // When the read fills the whole buffer, the entry may have been cut off. Absence then proves
    // nothing: the volume stays mounted and its locality stays unknown.
    world->volumes().fillNextMountReadWithOtherMounts();
    auto full = changeFor(VolumeNoticeKind::didMount, volume("Phantom"));
    EXPECT_TRUE(full->isMounted);
    EXPECT_EQ(full->isLocal, std::nullopt);
}

TEST_F(VolumeChangeTest, AnUnreadableTableKeepsTheInitialValuesAndIsLogged) {
    // The leading dot makes the initial guess visible: without the table, the kind of notice says
    // mounted and the path says not browsable.
    const Url hidden = Url::fileURL((world->root() / "Volumes/.Hidden").string(), DirectoryHint::isDirectory);
    world->volumes().failMountCount(EPERM);
    auto counted = changeFor(VolumeNoticeKind::didMount, hidden);
    EXPECT_TRUE(counted->isMounted);
    EXPECT_FALSE(counted->isBrowsable) << "a component starting with a dot";
    EXPECT_EQ(logLines().back(),
              "Could not count cached mounts for " + hidden.path() + ": errno " + std::to_string(EPERM));
    // The count succeeds again by now, which is why the line below reports the read and not the
    // count.
    world->volumes().failMountRead(EIO);
    changeFor(VolumeNoticeKind::didRenameVolume, hidden);
    EXPECT_EQ(logLines().back(),
              "Could not read cached mounts for " + hidden.path() + ": errno " + std::to_string(EIO));

    // A notice with neither URL nor path cannot be placed, so it gives no change, only a log line.
    EXPECT_EQ(changeFor(VolumeNoticeKind::didMount, std::nullopt), std::nullopt);
    EXPECT_EQ(logLines().back(), "Volume notification NSWorkspaceDidMountNotification did not include a mount path");
    // The path text takes over when the URL is missing. It is read as a directory, hence the slash
    // at the end of the expected URL.
    auto device = VolumeChange::fromNotification(
        VolumeNotice{VolumeNoticeKind::didUnmount, std::nullopt, "/Volumes/USB", std::nullopt}, *host.volumes);
    EXPECT_EQ(device->url.absoluteString(), "file:///Volumes/USB/");
}

TEST(VolumeChangePaths, ARenameAffectsBothLocationsAndNothingBeside) {
    const VolumeChange rename{Url::fileURL("/Volumes/New", DirectoryHint::isDirectory),
                              Url::fileURL("/Volumes/Old", DirectoryHint::isDirectory),
                              true,
                              std::nullopt,
                              true,
                              std::nullopt};
    EXPECT_TRUE(rename.affectsPath("/Volumes/Old/a"));
    EXPECT_TRUE(rename.affectsPath("/Volumes/New/a"));
    EXPECT_TRUE(rename.affectsPath("/Volumes/New"));
    // The path is normalised before comparing: "/Volumes/New/./b/../a" becomes "/Volumes/New/a",
    // which lies inside the volume.
    EXPECT_TRUE(rename.affectsPath("/Volumes/New/./b/../a"));
    // "Newer" begins with the text "New" but is another folder, so whole path components have to
    // match and not just leading characters.
    EXPECT_FALSE(rename.affectsPath("/Volumes/Newer"));
    EXPECT_FALSE(rename.affectsPath("/Users/alex"));

    // Equal changes must also hash equally, or a set would keep both copies.
    std::unordered_set<VolumeChange> batch = {rename, rename};
    EXPECT_EQ(batch.size(), 1u);
}

class VolumeChangeItems : public ::testing::Test {
protected:
    static PaletteItem item(PaletteItemKind kind, std::string path) {
        PaletteItem result = PaletteItem::makeBareItem(Uuid::random(), kind);
        result.path = std::move(path);
        return result;
    }
    // Locality is left unknown, so these changes are told apart by their SMB source alone. The
    // source must be a valid URL, as the parse result is unwrapped without a check.
    static VolumeChange networkChange(std::optional<std::string> source) {
        return VolumeChange{Url::fileURL("/Volumes/share", DirectoryHint::isDirectory),
                            std::nullopt,
                            true,
                            std::nullopt,
                            true,
                            source ? std::optional<Url>(Url::parse(*source).value()) : std::nullopt};
    }
    static VolumeChange localDiskChange() {
        return VolumeChange{
            Url::fileURL("/Volumes/USB", DirectoryHint::isDirectory), std::nullopt, true, true, true, std::nullopt};
    }
    // The item resolves to its own pinned path and has no alias target, the plain case that other
    // tests vary.
    static ResolvedItem resolved(const PaletteItem& pinned) {
        return ResolvedItem{pinned, Url::fileURL(pinned.path, DirectoryHint::isDirectory)};
    }

    // Answers each bookmark with an empty record, so nothing recorded can influence the result.
    VolumeChange::RecordedVolumeInfo noRecords = [](std::span<const std::uint8_t>) {
        return platform::RecordedVolumeInfo{};
    };
};

TEST_F(VolumeChangeItems, RemountAddressesMatchByShareNameNotHost) {
    // The path lies outside "/Volumes/share", so a match can only come from the remount address.
    PaletteItem pinned = item(PaletteItemKind::folder, "/Volumes/Other/Docs");
    pinned.volume = VolumeReference{"Share"};
    pinned.volume.edit().remountURLString = "smb://one-host/Share";
    // The hosts differ and the share names differ only in case, yet they match. The next line has
    // the same host with another share and does not.
    EXPECT_TRUE(networkChange("smb://another-host/share").affectsItem(pinned, std::nullopt, noRecords));
    EXPECT_FALSE(networkChange("smb://one-host/Music").affectsItem(pinned, std::nullopt, noRecords));
    EXPECT_TRUE(networkChange(std::nullopt).affectsItem(pinned, std::nullopt, noRecords))
        << "without an SMB source any remount candidate counts";
    VolumeChange unbrowsable = networkChange("smb://another-host/share");
    unbrowsable.isBrowsable = false;
    // The same address matched above while the change was browsable, so the flag alone turns the
    // answer round.
    EXPECT_FALSE(unbrowsable.affectsItem(pinned, std::nullopt, noRecords));
}

TEST_F(VolumeChangeItems, WithoutRemountCandidatesLocalDisksAffectVolumeItemsOnly) {
    const PaletteItem folder = item(PaletteItemKind::folder, "/Users/alex/Documents");
    // The folder is resolved and lies outside "/Volumes/USB", so a local disk has no bearing on
    // it. The cases below each change one thing and become affected.
    EXPECT_FALSE(localDiskChange().affectsItem(folder, resolved(folder), noRecords));
    const PaletteItem volumeItem = item(PaletteItemKind::volume, "/Volumes/Backup");
    EXPECT_TRUE(localDiskChange().affectsItem(volumeItem, resolved(volumeItem), noRecords));
    EXPECT_TRUE(localDiskChange().affectsItem(folder, std::nullopt, noRecords)) << "an unresolved item may live there";
    ResolvedItem alias = resolved(folder);
    // The folder itself is found, but its alias leads to something out of reach, which might be on
    // the disk that has just appeared.
    alias.folderAliasTarget = ResolvedItem::UnreachableAliasTarget{};
    EXPECT_TRUE(localDiskChange().affectsItem(folder, alias, noRecords));
}

TEST_F(VolumeChangeItems, RecordedVolumeInformationOfBookmarksCounts) {
    PaletteItem pinned = item(PaletteItemKind::file, "/Users/alex/Report.txt");
    pinned.bookmark = Bytes{1};
    const VolumeChange::RecordedVolumeInfo remote = [](std::span<const std::uint8_t>) {
        // Recorded as not local and without an address, so the item could be on a network volume,
        // but no share name is known.
        return platform::RecordedVolumeInfo{false, std::nullopt};
    };
    EXPECT_TRUE(networkChange(std::nullopt).affectsItem(pinned, resolved(pinned), remote));
    // The same record does not tie the item to a local disk: what the bookmark remembers is a
    // volume that is not local.
    EXPECT_FALSE(localDiskChange().affectsItem(pinned, resolved(pinned), remote));
    const VolumeChange::RecordedVolumeInfo withAddress = [](std::span<const std::uint8_t>) {
        return platform::RecordedVolumeInfo{false, Url::parse("smb://nas/Share").value()};
    };
    // The address now comes from the bookmark's record, not the saved volume, and is compared in
    // the same way: "Share" matches "SHARE" on another host.
    EXPECT_TRUE(networkChange("smb://elsewhere/SHARE").affectsItem(pinned, resolved(pinned), withAddress));
    // The path lies on the changed volume, which is enough by itself; this item has neither a
    // bookmark nor a resolved location.
    EXPECT_TRUE(localDiskChange().affectsItem(item(PaletteItemKind::file, "/Volumes/USB/a.txt"), std::nullopt, remote));
}

} // namespace
} // namespace zelmar
