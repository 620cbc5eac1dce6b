/*
 * Covers the path from the kernel's mount table to the volume facts the rest of the program sees.
 * The first tests feed text straight to the parser and the naming helpers. The fixture then writes
 * its own mount table and disk link folders, and LinuxVolumes reads those instead of the host's,
 * so identities, flags and counts are known beforehand. The last tests use the real host,
 * including a folder that hangs.
 */
#include "platform/linux/linux_volumes.h"

#include "support/platform/hanging_fuse_folder.h"
#include "support/temporary_folder.h"

#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zelmar::platform::linux_host {
namespace {

using test_support::TemporaryFolder;

TEST(MountInfo, ParsesFieldsAroundTheOptionalOnesAndDecodesEscapes) {
    // Zero or more optional fields stand before the lone "-", here one, two and none, so the type,
    // source and last options must be counted from that dash and not from the start of the row.
    const auto entries =
        parseMountInfo("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
                       "40 22 0:50 / /media/My\\040Disk rw,nosuid shared:7 master:2 - vfat /dev/sdb1 rw\n"
                       "garbage line\n"
                       "41 22 0:51 / /mnt/share rw - cifs //server/Share rw,vers=3.0\n");
    // Four lines give three entries: the garbage line is skipped without ending the parse.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (MountInfoEntry{"/", "ext4", "/dev/sda1", "rw,relatime", "rw,errors=remount-ro"}));
    // The kernel writes a space in a mount point as the octal escape \040, which is 32, the code
    // of a space.
    EXPECT_EQ(entries[1].mountPoint, "/media/My Disk");
    EXPECT_EQ(entries[1].fsType, "vfat");
    EXPECT_EQ(entries[2].source, "//server/Share");
}

TEST(VolumeNames, HostTypesMapToMacNamesAndNetworkMountsGetRemountURLs) {
    EXPECT_EQ(macFileSystemTypeName("cifs"), "smbfs");
    EXPECT_EQ(macFileSystemTypeName("smb3"), "smbfs");
    EXPECT_EQ(macFileSystemTypeName("nfs4"), "nfs");
    EXPECT_EQ(macFileSystemTypeName("ext4"), "ext4");
    EXPECT_EQ(remountURLForMount("smbfs", "//server/Share")->absoluteString(), "smb://server/Share");
    // The text before the colon becomes the host and the rest the path, with its space
    // percent-encoded.
    EXPECT_EQ(remountURLForMount("nfs", "host:/export/a b")->absoluteString(), "nfs://host/export/a%20b");
    // A share source without its leading "//" gives no URL, nor does a local disk.
    EXPECT_EQ(remountURLForMount("smbfs", "server/Share"), std::nullopt);
    EXPECT_EQ(remountURLForMount("ext4", "/dev/sda1"), std::nullopt);
    EXPECT_EQ(cutMountName(std::string(2000, 'a'), kMountPathLimit).size(), kMountPathLimit);
    EXPECT_EQ(longestMountPoint({"/", "/Volumes/Data", "/Volumes/Data/Inner"}, "/Volumes/Data/Inner/x"),
              "/Volumes/Data/Inner");
    // Mount points match by whole path components: "/Volumes/Database" begins with the text
    // "/Volumes/Data" but does not lie under it, so the root wins.
    EXPECT_EQ(longestMountPoint({"/", "/Volumes/Data"}, "/Volumes/Database"), "/");
}

class LinuxVolumesTest : public ::testing::Test {
protected:
    // Builds a small host: one local disk holding an inner folder, one network share, and the link
    // folders that tie the disk's device to its identifier and label.
    void SetUp() override {
        std::filesystem::create_directories(folder / "disk");
        std::filesystem::create_directories(folder / "disk/inner");
        std::filesystem::create_directories(folder / "share");
        std::filesystem::create_directories(folder / "by-uuid");
        std::filesystem::create_directories(folder / "by-label");
        // An empty regular file is enough to play the device, since it only has to be the target
        // that both links and the mount row lead to.
        std::ofstream(folder / "device") << "";
        std::filesystem::create_symlink(folder / "device", folder / "by-uuid/1234-ABCD");
        // The link name carries the space as the text \x20, as udev writes it, so the label has to
        // be decoded to read "Backup Disk".
        std::filesystem::create_symlink(folder / "device", folder / "by-label/Backup\\x20Disk");
        const std::string disk = (folder / "disk").string();
        const std::string share = (folder / "share").string();
        // The rows keep this order in the table: root, /proc, disk, share. The tests below index
        // into it and count on four rows.
        std::ofstream(folder / "mountinfo")
            << "22 1 8:1 / / rw - ext4 /dev/root rw\n"
            << "23 22 0:5 / /proc rw - proc proc rw\n"
            << "30 22 8:17 / " << disk << " rw - vfat " << (folder / "device").string() << " rw\n"
            << "31 22 0:40 / " << share << " rw - cifs //server/Share rw\n";
        options.mountInfoPath = folder / "mountinfo";
        options.diskByUUID = folder / "by-uuid";
        options.diskByLabel = folder / "by-label";
    }

    TemporaryFolder folder;
    // No test here runs this executor, so everything checked happens within the calls themselves.
    ManualExecutor main;
    LinuxVolumesOptions options;
};

TEST_F(LinuxVolumesTest, InspectsVolumeRootsWithTheirIdentity) {
    LinuxVolumes volumes(main, options);
    auto disk = volumes.inspect(Url::fileURL((folder / "disk").string(), DirectoryHint::isDirectory));
    ASSERT_TRUE(disk);
    EXPECT_TRUE(disk->isVolume);
    // Found by matching the row's device with the target of a link in by-uuid; the link's own name
    // is the identifier.
    EXPECT_EQ(disk->uuid, "1234-ABCD");
    EXPECT_EQ(disk->localizedName, "Backup Disk");
    EXPECT_EQ(disk->isLocal, true);
    EXPECT_EQ(disk->isRootFileSystem, false);
    EXPECT_EQ(disk->remountURL, std::nullopt);

    auto share = volumes.inspect(Url::fileURL((folder / "share").string(), DirectoryHint::isDirectory));
    ASSERT_TRUE(share);
    EXPECT_EQ(share->fsTypeName, "smbfs");
    EXPECT_EQ(share->isLocal, false);
    EXPECT_EQ(share->remountURL->absoluteString(), "smb://server/Share");
    // The share has no device link and so no label; its name comes from the last part of its mount
    // point.
    EXPECT_EQ(share->localizedName, "share");

    auto inner = volumes.inspect(Url::fileURL((folder / "disk/inner").string(), DirectoryHint::isDirectory));
    ASSERT_TRUE(inner);
    // A folder that exists but is no mount point is not an error; it answers with a default
    // VolumeInfo.
    EXPECT_EQ(*inner, VolumeInfo{});
    auto missing = volumes.inspect(Url::fileURL((folder / "gone").string(), DirectoryHint::isDirectory));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(ErrorDomain::posix, ENOENT));
}

TEST_F(LinuxVolumesTest, TheMountTableKeepsEveryMountWithMacTypesAndFlags) {
    LinuxVolumes volumes(main, options);
    EXPECT_EQ(volumes.mountCount().value(), 4u);
    auto table = volumes.readMounts(10);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 4u);
    // A kernel file system is kept in the raw table but flagged as not for browsing, and that is
    // the row missing from the URL list below.
    EXPECT_EQ((*table)[1], (MountTableEntry{"/proc", "proc", "proc", kMountFlagLocal | kMountFlagDontBrowse}));
    EXPECT_EQ((*table)[3].fsTypeName, "smbfs");
    EXPECT_EQ((*table)[3].mountedFrom, "//server/Share");
    // No flags at all: a network share is not local, yet it may be browsed.
    EXPECT_EQ((*table)[3].flags, 0u);
    // The argument caps the rows returned, so 2 yields two of the four.
    EXPECT_EQ(volumes.readMounts(2)->size(), 2u);

    std::vector<std::string> paths;
    for (const Url& url : volumes.mountedVolumeURLs()) {
        paths.push_back(url.path());
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/", (folder / "disk").string(), (folder / "share").string()}));
    // The file does not exist; its mount point is worked out from the path text and the table
    // alone.
    EXPECT_EQ(volumes.mountPoint((folder / "disk/inner/file").string())->path(), (folder / "disk").string());

    // The earlier object is not used again; a second one is built from the changed options. The
    // count reports the read error, while the URL list just comes back empty.
    options.mountInfoPath = folder / "absent";
    LinuxVolumes broken(main, options);
    EXPECT_EQ(broken.mountCount().error(), ENOENT);
    EXPECT_TRUE(broken.mountedVolumeURLs().empty());
}

TEST(LinuxVolumesNotices, ChangesBecomeMountAndUnmountNotices) {
    // "/" is in both lists and gives no notice. The new mount is reported ahead of the one that
    // went away.
    const auto notices = LinuxVolumes::noticesForChange({"/", "/media/Old"}, {"/", "/media/New"});
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].kind, VolumeNoticeKind::didMount);
    EXPECT_EQ(notices[0].volumeURL->path(), "/media/New");
    EXPECT_EQ(notices[1].kind, VolumeNoticeKind::didUnmount);
    EXPECT_EQ(notices[1].volumeURL->path(), "/media/Old");
    EXPECT_EQ(volumeNoticeName(VolumeNoticeKind::didRenameVolume), "NSWorkspaceDidRenameVolumeNotification");
}

TEST(LinuxVolumesHost, TheRootFileSystemIsAVolume) {
    ManualExecutor main;
    LinuxVolumes volumes(main);
    auto root = volumes.inspect(Url::fileURL("/", DirectoryHint::isDirectory));
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->isVolume);
    EXPECT_EQ(root->isRootFileSystem, true);
    // A failed read becomes 0 here and fails the comparison, so an error cannot pass as a count.
    EXPECT_GT(volumes.mountCount().value_or(0), 0u);
}

// A volume whose folder hangs is given up at the read deadline instead of holding its inspection.
TEST(LinuxVolumesHost, AVolumeOnAFileSystemThatHangsIsGivenUpAtTheReadDeadline) {
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    ManualExecutor main;
    // Only the deadline is set, so the other options keep their defaults. It is kept short because
    // the inspection takes at least this long to give up.
    LinuxVolumes volumes(main, LinuxVolumesOptions{.readDeadline = std::chrono::milliseconds(50)});
    const Expected<VolumeInfo, Error> inspected =
        volumes.inspect(Url::fileURL((hanging.path() / "Share").string(), DirectoryHint::isDirectory));
    ASSERT_FALSE(inspected);
    EXPECT_TRUE(inspected.error().is(ErrorDomain::posix, ETIMEDOUT)) << inspected.error().debugDescription();
    EXPECT_TRUE(hanging.hangs()) << "the inspection waited for the folder until it gave up";
}

} // namespace
} // namespace zelmar::platform::linux_host
