#include "platform/linux/file_bookmarks.h"

#include "support/platform/table_volumes.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace zelmar::platform::linux_host {
namespace {

using test_support::TemporaryFolder;

using test_support::TableVolumes;

class FileBookmarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder / "Share/Docs");
        std::ofstream(folder / "Share/Docs/Report.txt") << "report";
        volumes.table["/"] = VolumeInfo{true, "ROOT-UUID", "Root", std::nullopt, true, true, true, "ext4"};
        volumes.table[share()] = VolumeInfo{true,  "SHARE-UUID", "Share", Url::parse("smb://server/Share").value(),
                                            false, false,        true,    "smbfs"};
    }

    std::string share() const { return (folder / "Share").string(); }
    std::string report() const { return (folder / "Share/Docs/Report.txt").string(); }

    TemporaryFolder folder;
    TableVolumes volumes;
    FileBookmarks bookmarks{volumes};
};

TEST_F(FileBookmarksTest, ResolvesTheRecordedFileAtItsPath) {
    auto data = bookmarks.create(Url::fileURL(report()), kBookmarkCreationWithoutImplicitSecurityScope, true);
    ASSERT_TRUE(data);
    auto resolved = bookmarks.resolve(*data, kBookmarkResolutionWithoutUI | kBookmarkResolutionWithoutMounting);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(*resolved, (BookmarkResolution{Url::fileURL(report()), false}));
    auto folderData = bookmarks.create(Url::fileURL((folder / "Share/Docs").string()), 0, false);
    EXPECT_TRUE(bookmarks.resolve(*folderData, 0)->url.hasDirectoryPath());
}

TEST_F(FileBookmarksTest, RecordsTheVolumeWithoutResolving) {
    auto withRemount = bookmarks.create(Url::fileURL(report()), 0, true);
    auto without = bookmarks.create(Url::fileURL(report()), 0, false);
    EXPECT_EQ(bookmarks.recordedVolumeInfo(*withRemount),
              (RecordedVolumeInfo{false, Url::parse("smb://server/Share").value()}));
    EXPECT_EQ(bookmarks.recordedVolumeInfo(*without), (RecordedVolumeInfo{false, std::nullopt}));
}

TEST_F(FileBookmarksTest, FindsTheFileOnItsVolumeUnderANewMountPointAsStale) {
    auto data = bookmarks.create(Url::fileURL(report()), 0, true);
    std::filesystem::rename(folder / "Share", folder / "Renamed");
    volumes.table[(folder / "Renamed").string()] = volumes.table[share()];
    volumes.table.erase(share());
    auto resolved = bookmarks.resolve(*data, 0);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->url.path(), (folder / "Renamed/Docs/Report.txt").string());
    EXPECT_TRUE(resolved->isStale);
}

TEST_F(FileBookmarksTest, AnotherFileAtThePathIsStale) {
    auto data = bookmarks.create(Url::fileURL(report()), 0, false);
    std::ofstream(folder / "Share/Docs/New.txt") << "new";
    std::filesystem::rename(folder / "Share/Docs/New.txt", report());
    auto resolved = bookmarks.resolve(*data, 0);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->url.path(), report());
    EXPECT_TRUE(resolved->isStale);
}

TEST_F(FileBookmarksTest, AnUnmountedVolumeFailsUnlessItCanBeMounted) {
    auto data = bookmarks.create(Url::fileURL(report()), 0, true);
    const VolumeInfo shareInfo = volumes.table[share()];
    std::filesystem::rename(folder / "Share", folder / "Away");
    volumes.table.erase(share());

    auto refused = bookmarks.resolve(*data, kBookmarkResolutionWithoutMounting);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(ErrorDomain::cocoa, CocoaError::fileNoSuchFile));
    EXPECT_EQ(refused.error().description, "The volume “Share” is not mounted.");

    std::vector<std::string> asked;
    FileBookmarks mounting(volumes, [&](const BookmarkVolume& volume) {
        asked.push_back(volume.uuid.value_or("") + " " + volume.remountURL->absoluteString());
        std::filesystem::rename(folder / "Away", folder / "Share");
        volumes.table[share()] = shareInfo;
        return true;
    });
    EXPECT_FALSE(mounting.resolve(*data, kBookmarkResolutionWithoutMounting));
    auto resolved = mounting.resolve(*data, 0);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(*resolved, (BookmarkResolution{Url::fileURL(report()), false}));
    EXPECT_EQ(asked, std::vector<std::string>{"SHARE-UUID smb://server/Share"});
}

TEST_F(FileBookmarksTest, AFileThatIsGoneFailsAsNotFound) {
    auto data = bookmarks.create(Url::fileURL(report()), 0, false);
    std::filesystem::remove(report());
    auto resolved = bookmarks.resolve(*data, 0);
    ASSERT_FALSE(resolved);
    EXPECT_TRUE(resolved.error().is(ErrorDomain::cocoa, CocoaError::fileNoSuchFile));
    auto missing = bookmarks.create(Url::fileURL(report()), 0, false);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(ErrorDomain::cocoa, CocoaError::fileReadNoSuchFile));
}

TEST_F(FileBookmarksTest, GarbageNeverResolvesAndNeverCrashes) {
    const Bytes valid = *bookmarks.create(Url::fileURL(report()), 0, true);
    std::vector<Bytes> garbage = {Bytes(), bytesFromString("ZVBM"), bytesFromString("book0000"),
                                  Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(valid.size() / 2))};
    Bytes newer = valid;
    std::replace(newer.begin(), newer.end(), std::uint8_t{'v'}, std::uint8_t{'w'}); // "version" key no longer found
    garbage.push_back(newer);
    for (const Bytes& data : garbage) {
        auto resolved = bookmarks.resolve(data, 0);
        ASSERT_FALSE(resolved);
        EXPECT_TRUE(resolved.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile));
        EXPECT_EQ(bookmarks.recordedVolumeInfo(data), RecordedVolumeInfo{});
    }
    for (std::size_t index = 4; index < valid.size(); ++index) {
        Bytes mutated = valid;
        mutated[index] ^= 0x5a;
        static_cast<void>(bookmarks.resolve(mutated, kBookmarkResolutionWithoutMounting));
        static_cast<void>(bookmarks.recordedVolumeInfo(mutated));
    }
}

} // namespace
} // namespace zelmar::platform::linux_host
