#include "platform/linux/file_bookmarks.h"

#include "platform/linux/linux_file_system.h"
#include "support/platform/hanging_fuse_folder.h"
#include "support/platform/table_volumes.h"
#include "support/temporary_folder.h"

#include "foundation/plist/property_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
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

// The data as another run could have left it: its recorded values changed by `change`.
Bytes rewritten(const Bytes& data, const std::function<void(PlistDictionary&)>& change) {
    const std::span<const std::uint8_t> body(data.begin() + 4, data.end());
    PlistValue plist = readPlist(body).value();
    change(*plist.asDictionary());
    Bytes written(data.begin(), data.begin() + 4);
    const Bytes encoded = writePlist(plist, PlistFormat::binary).value();
    written.insert(written.end(), encoded.begin(), encoded.end());
    return written;
}

std::uint64_t inodeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// A file found by the identity the system gave it (device and inode) is the bookmarked one only on
// the recorded volume and when it was born when that one was: a deleted file's identity goes to
// files made later, as on a disk made anew at every start, and must never take its place.
TEST_F(FileBookmarksTest, AFileWithTheRecordedIdentityTakesTheRecordedOnesPlaceOnlyWhenItIsThatFile) {
    const std::filesystem::path projects = folder / "Share/Projects";
    const std::filesystem::path archived = folder / "Share/Archive/Projects";
    const std::filesystem::path music = folder / "Share/Music";
    struct Case {
        const char* name;
        // Changes the disk, and the data as recorded, after the bookmark was made.
        std::function<Bytes(const Bytes&)> afterwards;
        // Where the bookmark leads, stale; nothing: it fails as not found.
        std::optional<std::filesystem::path> resolved;
    };
    const auto moved = [&] {
        std::filesystem::create_directories(archived.parent_path());
        std::filesystem::rename(projects, archived);
    };
    const Case cases[] = {
        {"MovedWithinItsVolume",
         [&](const Bytes& data) {
             moved();
             return data;
         },
         archived},
        {"IdentityHandedToAFolderMadeLater",
         [&](const Bytes& data) {
             std::filesystem::remove(projects);
             const std::uint64_t reused = inodeOf(music);
             // Recorded in an earlier run, so born before the folder that has its identity now.
             return rewritten(data, [&](PlistDictionary& record) {
                 record.set("inode", reused);
                 record.set("creationTime", record.find("creationTime")->asInt64().value() - 1'000'000'000);
             });
         },
         std::nullopt},
        {"RecordedWithoutABirthTime",
         [&](const Bytes& data) {
             moved();
             return rewritten(data, [](PlistDictionary& record) { record.erase("creationTime"); });
         },
         std::nullopt},
        {"AnotherVolumeAtTheRecordedMountPoint",
         [&](const Bytes& data) {
             moved();
             volumes.table[share()].uuid = "OTHER-UUID";
             return data;
         },
         std::nullopt},
        {"AFolderOfTheIdentityAtTheRecordedPathBornLater",
         [&](const Bytes& data) {
             return rewritten(data, [](PlistDictionary& record) {
                 record.set("creationTime", record.find("creationTime")->asInt64().value() - 1'000'000'000);
             });
         },
         projects},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder / "Share/Archive");
        std::filesystem::remove_all(projects);
        std::filesystem::create_directories(projects);
        std::filesystem::create_directories(music);
        volumes.table[share()].uuid = "SHARE-UUID";
        const Bytes data = *bookmarks.create(Url::fileURL(projects.string()), 0, false);

        const auto resolved = bookmarks.resolve(c.afterwards(data), 0);
        if (c.resolved) {
            EXPECT_TRUE(resolved) << resolved.error().description;
            if (resolved) {
                EXPECT_EQ(*resolved,
                          (BookmarkResolution{Url::fileURL(c.resolved->string(), DirectoryHint::isDirectory), true}));
            }
        } else {
            EXPECT_FALSE(resolved) << resolved->url.path();
            if (!resolved) {
                EXPECT_TRUE(resolved.error().is(ErrorDomain::cocoa, CocoaError::fileNoSuchFile));
            }
        }
    }
}

// The search for a moved file on a file system that hangs on listings (a network or FUSE folder
// that answers only status requests) ends at the first listing that did not answer within the read
// deadline; the file system is not asked again while that listing waits, and the bookmarked file is
// not found.
TEST_F(FileBookmarksTest, TheSearchForAMovedFileEndsAtTheReadDeadlineOfAFileSystemThatHangs) {
    test_support::HangingFuseFolder hanging(std::chrono::seconds(10), test_support::HangingFuseFolder::Answers::status);
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    volumes.table[hanging.path().string()] =
        VolumeInfo{true, std::nullopt, "Hanging", std::nullopt, false, false, true, "fuse"};
    FileBookmarks hangingBookmarks(volumes, {}, std::make_shared<LinuxFileSystem>(std::chrono::milliseconds(50)));
    const std::string file = (hanging.path() / "Report.txt").string();
    const Expected<Bytes, Error> data = hangingBookmarks.create(Url::fileURL(file), 0, false);
    ASSERT_TRUE(data) << data.error().description;
    // Another file holds the path now, and the recorded one, born at a known time, is looked for.
    const Bytes moved = rewritten(*data, [](PlistDictionary& record) {
        record.set("inode", std::uint64_t{1'000'000});
        record.set("creationTime", std::int64_t{1'000'000'000});
    });

    const auto resolved = hangingBookmarks.resolve(moved, 0);
    EXPECT_TRUE(hanging.asked());
    EXPECT_TRUE(hanging.hangs()) << "the search waited for the folder until it gave up";
    ASSERT_FALSE(resolved) << resolved->url.path();
    EXPECT_TRUE(resolved.error().is(ErrorDomain::cocoa, CocoaError::fileNoSuchFile)) << resolved.error().description;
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
