/*
 * Checks how a mounted volume's identity, mount bookmark and icon are read and kept. The volumes
 * are folders under the simulated world's root, so tests place icon files in them directly and
 * then capture. A capture takes an earlier reference and returns an updated one; bookmark and icon
 * succeed or fail separately, and the tests follow which earlier value survives. Failures are
 * arranged through the world's fault table or by replacing one of the `services`.
 */
#include "items/volumes/volume_capture.h"

#include "support/sim/sim_services_fixture.h"

#include "platform/linux/linux_file_system.h"
#include "platform/sim/files/world_volumes.h"
#include "support/platform/hanging_fuse_folder.h"

#include <algorithm>
#include <fstream>

namespace zelmar {
namespace {

class VolumeCaptureTest : public testing::SimServicesTest {
protected:
    void SetUp() override {
        SimServicesTest::SetUp();
        // One local volume with a UUID and one network share with a remount address cover the two
        // kinds of identity that are inspected below.
        ASSERT_TRUE(world->volumes().mount({.name = "Backup", .uuid = "B-UUID"}));
        ASSERT_TRUE(world->volumes().mount({.name = "Share",
                                            .fsType = "smbfs",
                                            .local = false,
                                            .remountURL = "smb://nas/Share",
                                            .mountedFrom = "//nas/Share"}));
        // The services share the host's objects, so faults set on the world also reach a capture.
        // A test can replace a single member without touching the host.
        services = {host.volumes, host.bookmarks, host.workspace, host.imageCodec, host.fileSystem};
    }

    Url volume(std::string_view name) const {
        return Url::fileURL((world->root() / "Volumes" / name).string(), DirectoryHint::isDirectory);
    }

    void writeIcon(std::string_view name, const Bytes& bytes) {
        std::ofstream file(world->root() / "Volumes" / name / ".VolumeIcon.icns", std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // These are PNG bytes, though they are written to a file ending in ".icns": the capture
    // accepts an icon by its content and not by its extension.
    Bytes validIcon() const {
        return *host.imageCodec->encodePNG(*ImageRepresentation::filled(16, 16, {10, 20, 30, 255}));
    }

    VolumeCaptureServices services;
};

TEST_F(VolumeCaptureTest, InspectionReadsTheVolumeIdentity) {
    auto backup = inspectVolume(volume("Backup"), *host.volumes);
    ASSERT_TRUE(backup);
    // The whole reference is compared, so the absent fields are checked too: a local volume has no
    // remount address, and inspection alone fills in neither bookmark nor icon.
    EXPECT_EQ(*backup, (VolumeReference{"Backup", "B-UUID", std::nullopt, std::nullopt, std::nullopt, false}));
    auto share = inspectVolume(volume("Share"), *host.volumes);
    EXPECT_EQ(share->remountURLString, "smb://nas/Share");
    // The world's root stands for the startup disk, in contrast to the volumes below it.
    auto startup = inspectVolume(Url::fileURL(world->root().string(), DirectoryHint::isDirectory), *host.volumes);
    EXPECT_EQ(startup->isStartupDisk, true);

    std::filesystem::create_directories(world->root() / "Volumes/Backup/Inner");
    // An existing folder that is no volume root gives nothing and logs nothing. Only the missing
    // volume further down leaves a line, and that one is at debug level.
    EXPECT_EQ(
        inspectVolume(volume("Backup").appendingPathComponent("Inner", DirectoryHint::isDirectory), *host.volumes),
        std::nullopt);
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(inspectVolume(volume("Gone"), *host.volumes), std::nullopt);
    ASSERT_EQ(logs.entries().size(), 1u);
    EXPECT_EQ(logs.entries()[0].level, LogLevel::debug);
    EXPECT_TRUE(logLines()[0].starts_with("Could not inspect volume at " + volume("Gone").path() + ": "));
}

TEST_F(VolumeCaptureTest, CaptureKeepsTheVolumesOwnIconAndFallsBackToTheSystemIcon) {
    writeIcon("Backup", validIcon());
    VolumeReference captured = captureMountedVolume(volume("Backup"), VolumeReference{"Backup"}, services);
    ASSERT_TRUE(captured.mountBookmark);
    EXPECT_EQ(host.bookmarks->resolve(*captured.mountBookmark, 0)->url.path(), volume("Backup").path());
    // The file's bytes are kept exactly as they were read, not encoded again.
    EXPECT_EQ(captured.iconData, validIcon());

    std::filesystem::remove(world->root() / "Volumes/Backup/.VolumeIcon.icns");
    // The earlier capture, with its PNG icon, is passed in again. A missing file does not keep
    // that icon: the system's TIFF replaces it.
    captured = captureMountedVolume(volume("Backup"), captured, services);
    ASSERT_TRUE(captured.iconData);
    EXPECT_EQ(platform::imageTypeOf(*captured.iconData), platform::ImageType::tiff);
    EXPECT_TRUE(logLines().empty()) << "a missing icon file is not an error";
}

TEST_F(VolumeCaptureTest, AnInvalidIconFileKeepsTheEarlierIcon) {
    writeIcon("Backup", bytesFromString("not an icon"));
    VolumeReference earlier{"Backup"};
    // Three bytes that are no image themselves, so finding them unchanged shows that the earlier
    // icon is carried over without being decoded.
    earlier.iconData = Bytes{1, 2, 3};
    VolumeReference captured = captureMountedVolume(volume("Backup"), earlier, services);
    EXPECT_EQ(captured.iconData, (Bytes{1, 2, 3}));
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_TRUE(logLines()[0].starts_with("Could not retain volume icon for " + volume("Backup").path() +
                                          ": Error Domain=NSCocoaErrorDomain Code=259"));

    // The same invalid file, now with no earlier icon to keep, leads on to the system icon.
    captured = captureMountedVolume(volume("Backup"), VolumeReference{"Backup"}, services);
    ASSERT_TRUE(captured.iconData);
    EXPECT_EQ(platform::imageTypeOf(*captured.iconData), platform::ImageType::tiff) << "the system icon stands in";
}

TEST_F(VolumeCaptureTest, AFailedBookmarkKeepsTheEarlierOneAndStillRefreshesTheIcon) {
    // Only bookmark creation fails. The icon is written before the capture, so its refresh can be
    // seen to go on after that failure.
    world->faults().on("Bookmarks.create").fail(Error::cocoa(CocoaError::fileReadNoPermission));
    writeIcon("Backup", validIcon());
    VolumeReference earlier{"Backup"};
    earlier.mountBookmark = Bytes{9};
    VolumeReference captured = captureMountedVolume(volume("Backup"), earlier, services);
    EXPECT_EQ(captured.mountBookmark, Bytes{9});
    EXPECT_EQ(captured.iconData, validIcon());
    EXPECT_TRUE(logLines()[0].starts_with("Could not save mount bookmark for " + volume("Backup").path() + ": "));

    world->faults().on("ImageCodec.encodeTIFF").fail(Error::cocoa(CocoaError::fileWriteUnknown));
    // Without an encoded image the result is empty and not a partial icon, and the failure is
    // logged.
    EXPECT_EQ(systemVolumeIconData(volume("Backup"), *host.workspace, *host.imageCodec), std::nullopt);
    EXPECT_EQ(logLines().back(), "Could not encode system volume icon for " + volume("Backup").path());
}

// An icon file on a file system that hangs (here through a link onto a FUSE folder that answers
// nothing) is given up at the read deadline, logged, and the system's icon stands in.
TEST_F(VolumeCaptureTest, AnIconFileOnAFileSystemThatHangsGivesTheSystemIconAtTheReadDeadline) {
    test_support::HangingFuseFolder hanging;
    // Mounting the FUSE folder can fail on the machine running the test; that skips the test with
    // the reason.
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    std::filesystem::create_symlink(hanging.path() / "icon.icns", world->root() / "Volumes/Backup/.VolumeIcon.icns");
    // A real file system with a deadline of 50 ms takes the place of the simulated one, for this
    // capture only.
    services.fileSystem = std::make_shared<platform::linux_host::LinuxFileSystem>(std::chrono::milliseconds(50));
    VolumeReference captured{"Backup"};
    // Called directly and not through the full capture, so no bookmark step adds calls or log
    // lines.
    retainVolumeIcon(volume("Backup"), captured, services);
    EXPECT_TRUE(hanging.hangs()) << "the capture waited for the folder until it gave up";
    ASSERT_TRUE(captured.iconData);
    EXPECT_EQ(platform::imageTypeOf(*captured.iconData), platform::ImageType::tiff);
    // The capture's own line, beside the file system's line for the read it gave up.
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    // The two lines are found by their beginning, so the test does not depend on which of them is
    // written first.
    const auto capture = std::ranges::find_if(
        lines, [](const std::string& line) { return line.starts_with("Could not retain volume icon for "); });
    ASSERT_NE(capture, lines.end());
    EXPECT_TRUE(capture->starts_with("Could not retain volume icon for " + volume("Backup").path() +
                                     ": Error Domain=NSCocoaErrorDomain Code=256"))
        << *capture;
    // The message counts whole seconds, so a deadline of 50 ms reads as 0.
    EXPECT_NE(capture->find("The file did not answer within 0 seconds."), std::string::npos) << *capture;
    EXPECT_TRUE(std::ranges::any_of(lines,
                                    [](const std::string& line) {
                                        return line.starts_with("A read of ") &&
                                               line.find("did not answer within 50 ms") != std::string::npos;
                                    }))
        << lines[0] << "\n"
        << lines[1];
}

} // namespace
} // namespace zelmar
