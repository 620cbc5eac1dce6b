/*
 * Checks the store that makes recovery folders and keeps one JSON record per replacement, along
 * with the record's encoding and the identity used to recognize files. A record is prepared before
 * anything moves, may be saved again, and ends by being finished, which also removes its empty
 * folder, or retired, which removes just the record. Tests look at the real folders and registry,
 * and inject faults where a system call has to fail. The coding tests at the end need no files.
 */
#include "items/file_operations/recovery/file_move_recovery_store.h"

#include "foundation/logging/log_sink.h"
#include "support/file_fixture.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <sys/stat.h>

namespace zelmar {
namespace {

using test_support::FileFixture;
using Phase = FileMoveRecoveryRecord::Phase;

class FileMoveRecoveryStoreTest : public FileFixture {
protected:
    FileMoveRecoveryStoreTest() {
        write("src/item.txt", "new");
        write("dst/item.txt", "old");
    }
    // Each call takes the next free staging name, so a second call in one test gets a folder of
    // its own.
    FileMoveRecoveryRecord prepared() {
        auto record = store_.prepare(url("src/item.txt"), url("dst/item.txt"));
        EXPECT_TRUE(record) << (record ? "" : record.error().debugDescription());
        return *record;
    }
    // A missing registry gives an empty list, because directory_iterator would throw on it.
    std::vector<std::string> registryNames() const {
        std::vector<std::string> names;
        if (exists("registry")) {
            for (const auto& entry : std::filesystem::directory_iterator(path("registry"))) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    FileMoveRecoveryStore store_{Url::fileURL(path("registry"), DirectoryHint::isDirectory), files_};
};

TEST_F(FileMoveRecoveryStoreTest, PrepareMakesAPrivateStagingFolderAndADurableRecord) {
    const auto record = prepared();
    EXPECT_EQ(record.directory, url("dst/Zelmar Vek Recovery", DirectoryHint::isDirectory));
    EXPECT_EQ(record.phase, Phase::prepared);
    EXPECT_EQ(record.sessionID, FileMoveRecoveryStore::sessionID());
    struct stat info {};
    ASSERT_EQ(::stat(path("dst/Zelmar Vek Recovery").c_str(), &info), 0);
    // The mask covers the permission bits of group and others: mode 0700 leaves 0, while 0755
    // would leave 055.
    EXPECT_EQ(info.st_mode & 0077, 0u);
    // An exact match also shows that writing the record left no temporary file behind.
    EXPECT_EQ(registryNames(), std::vector<std::string>{record.id.uuidString() + ".json"});
    auto stored = files_.readFile(store_.recordURL(record).path(), 1 << 16);
    ASSERT_TRUE(stored);
    EXPECT_EQ(FileMoveRecoveryRecord::decode(std::string(stored->begin(), stored->end())).value(), record);
}

TEST_F(FileMoveRecoveryStoreTest, TakenStagingNamesAreSkippedFilesToo) {
    makeFolder("dst/Zelmar Vek Recovery");
    // Any entry takes the name, whatever its kind: the folder uses up the plain name and this file
    // uses up 2, so 3 is next.
    write("dst/Zelmar Vek Recovery 2", "a file");
    EXPECT_EQ(prepared().directory, url("dst/Zelmar Vek Recovery 3", DirectoryHint::isDirectory));
}

TEST_F(FileMoveRecoveryStoreTest, PrepareFailuresLeaveNothingBehind) {
    auto missing = store_.prepare(url("src/none"), url("dst/item.txt"));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(ErrorDomain::posix, ENOENT));

    files_.fail("makeDirectory", path("dst/"), EACCES);
    auto readOnly = store_.prepare(url("src/item.txt"), url("dst/item.txt"));
    ASSERT_FALSE(readOnly);
    EXPECT_TRUE(readOnly.error().is(ErrorDomain::posix, EACCES));
    // Lets the next case get past the staging folder and fail on the registry alone.
    files_.clearFaults();

    files_.fail("makeDirectory", path("registry"), EROFS);
    auto noRegistry = store_.prepare(url("src/item.txt"), url("dst/item.txt"));
    ASSERT_FALSE(noRegistry);
    // A folder without a record would never be found by a later review, so it must not outlast a
    // failed prepare.
    EXPECT_FALSE(exists("dst/Zelmar Vek Recovery"));
    EXPECT_TRUE(registryNames().empty());
}

TEST_F(FileMoveRecoveryStoreTest, FinishRemovesOnlyItsOwnEmptyFolder) {
    auto record = prepared();
    // A folder with contents may hold the only copy of the original, so it is refused and its
    // record stays.
    write("dst/Zelmar Vek Recovery/item.txt", "parked");
    auto busy = store_.finish(record);
    ASSERT_FALSE(busy);
    EXPECT_TRUE(busy.error().is(ErrorDomain::posix, ENOTEMPTY));
    EXPECT_EQ(registryNames().size(), 1u);

    std::filesystem::remove_all(path("dst/Zelmar Vek Recovery"));
    // The same path now leads to a different folder than the one recorded. Identity is compared as
    // well as the name, so this one is left alone even though it is empty.
    makeFolder("dst/Zelmar Vek Recovery");
    auto stale = store_.finish(record);
    ASSERT_FALSE(stale);
    EXPECT_TRUE(stale.error().is(ErrorDomain::posix, ESTALE));
    EXPECT_TRUE(exists("dst/Zelmar Vek Recovery"));

    std::filesystem::remove_all(path("dst/Zelmar Vek Recovery"));
    // A folder that is already gone is no error, so finishing can be repeated after the folder was
    // removed but the record was not.
    EXPECT_TRUE(store_.finish(record));
    EXPECT_TRUE(registryNames().empty());
}

TEST_F(FileMoveRecoveryStoreTest, RetireIsIdempotentAndStaysInsideTheRegistry) {
    auto record = prepared();
    EXPECT_TRUE(store_.retireRecord(store_.recordURL(record)));
    // The file is gone by now, and retiring it again still succeeds.
    EXPECT_TRUE(store_.retireRecord(store_.recordURL(record)));
    LogCapture capture;
    write("elsewhere.json", "{}");
    // The text of this path begins with the registry's, yet it leads outside, so comparing
    // prefixes alone would let it through.
    auto outside = store_.retireRecord(url("registry/../elsewhere.json"));
    EXPECT_FALSE(outside);
    EXPECT_TRUE(exists("elsewhere.json"));
    EXPECT_FALSE(store_.retireRecord(url("elsewhere.json")));
    // The capture began after the two successful calls, so these are the two refusals.
    EXPECT_EQ(capture.messages("items").size(), 2u);
}

TEST_F(FileMoveRecoveryStoreTest, IdentitySurvivesRenamesButNotRecreationOrLinks) {
    const auto before = FileMoveEntryIdentity::read(files_, url("src/item.txt")).value();
    std::filesystem::rename(path("src/item.txt"), path("src/renamed.txt"));
    EXPECT_EQ(FileMoveEntryIdentity::read(files_, url("src/renamed.txt")).value(), before);
    // A missing file is an empty value and not an error, which lets callers tell absence from a
    // failed look.
    EXPECT_EQ(FileMoveEntryIdentity::read(files_, url("src/item.txt")).value(), std::nullopt);

    std::filesystem::remove(path("src/renamed.txt"));
    write("src/spacer", "keeps the old inode from being reused at once");
    write("src/renamed.txt", "new");
    EXPECT_NE(FileMoveEntryIdentity::read(files_, url("src/renamed.txt")).value(), before);

    std::filesystem::create_symlink(path("src/renamed.txt"), path("src/link"));
    const auto link = FileMoveEntryIdentity::read(files_, url("src/link")).value();
    ASSERT_TRUE(link);
    // The link itself is identified and not the file it points to.
    EXPECT_EQ(link->type, S_IFLNK);
}

// The largest record a replacement writes (its paths as long as a system call takes them, every
// byte percent-encoded) is one the review reads back; one beyond what the review reads is never
// written.
TEST_F(FileMoveRecoveryStoreTest, NoRecordIsWrittenLargerThanTheReviewReads) {
    // Builds a path from components of one slash and 254 bytes, filled with two-byte characters.
    // For a length of 600 it adds a component at sizes 0 and 255 and stops at 510, because 510 +
    // 256 exceeds 600. The result is always shorter than the length asked for. Percent-encoding
    // triples the 254 bytes to 762.
    const auto pathOf = [](std::size_t length) {
        std::string path;
        while (path.size() + 256 <= length) {
            path += "/" + std::string(127 * 2, '\0');
            for (std::size_t index = path.size() - 254; index < path.size(); index += 2) {
                path[index] = '\xC3';
                path[index + 1] = '\xA9';
            }
        }
        return path;
    };
    const auto recordAt = [&](std::size_t length) {
        // A record of its own: the one `prepare` saved stays as it was.
        FileMoveRecoveryRecord record = prepared();
        // The file name comes from the identifier, so a new one keeps this save from overwriting
        // the prepared record.
        record.id = Uuid::random();
        // The 32 bytes leave room for the longest name appended below, which takes 21 with its
        // slashes.
        const std::string folder = pathOf(length - 32);
        record.source = Url::fileURL(folder + "/source");
        record.destination = Url::fileURL(folder + "/item");
        record.directory = Url::fileURL(folder + "/Zelmar Vek Recovery", DirectoryHint::isDirectory);
        return record;
    };

    const FileMoveRecoveryRecord longest = recordAt(PATH_MAX - 1);
    ASSERT_TRUE(store_.save(longest));
    const auto stored = files_.readFile(store_.recordURL(longest).path(), FileMoveRecoveryRecord::kMaxEncodedSize);
    ASSERT_TRUE(stored) << stored.error().debugDescription();
    EXPECT_EQ(FileMoveRecoveryRecord::decode(std::string(stored->begin(), stored->end())).value(), longest);

    const FileMoveRecoveryRecord beyond = recordAt(3 * PATH_MAX);
    // Guards the test itself: without it, a larger limit would let the save succeed for a reason
    // unrelated to the check.
    ASSERT_GT(beyond.encoded().size(), FileMoveRecoveryRecord::kMaxEncodedSize);
    const auto saved = store_.save(beyond);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().is(ErrorDomain::posix, EFBIG));
    EXPECT_FALSE(exists("registry/" + beyond.id.uuidString() + ".json"));
}

TEST(FileMoveRecoveryRecordCoding, DamagedOrForgedRecordsAreRefused) {
    // The numbers 1 to 12 all differ, so a value decoded into the wrong field breaks the round
    // trip below.
    const auto record = FileMoveRecoveryRecord{Uuid::random(),
                                               Uuid::random(),
                                               Url::fileURL("/a/src"),
                                               Url::fileURL("/b/dst"),
                                               Url::fileURL("/b/Zelmar Vek Recovery 2", DirectoryHint::isDirectory),
                                               {1, 2, S_IFREG, 3, 4},
                                               {5, 6, S_IFREG, 7, 8},
                                               {9, 10, S_IFDIR, 11, 12},
                                               Phase::installing};
    const std::string json = record.encoded();
    EXPECT_EQ(FileMoveRecoveryRecord::decode(json).value(), record);
    // If the text to replace is missing, find gives npos and replace throws, so a changed encoding
    // fails the test instead of leaving a case undamaged.
    const auto replaced = [&](std::string from, std::string to) {
        std::string copy = json;
        copy.replace(copy.find(from), from.size(), to);
        return copy;
    };
    // In order: cut in half, an unknown phase, no phase, a number given as text, a recovery folder
    // away from the destination, a destination containing a parent step, a source that is no URL,
    // and a top level that is no object.
    const std::string damaged[] = {
        json.substr(0, json.size() / 2),
        replaced("\"phase\":\"installing\"", "\"phase\":\"done\""),
        replaced("\"phase\":\"installing\"", "\"other\":1"),
        replaced("\"device\":1", "\"device\":\"1\""),
        replaced("file:///b/Zelmar%20Vek%20Recovery%202/", "file:///etc/"),
        replaced("file:///b/dst", "file:///b/../etc/dst"),
        replaced("file:///a/src", "not a url"),
        "[]",
    };
    for (const auto& text : damaged) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(FileMoveRecoveryRecord::decode(text));
    }
}

// Without a bundle identifier the development name is used, so such builds keep a registry of
// their own.
TEST(FileMoveRecoveryStoreRoot, NamedByBundleIdentifier) {
    EXPECT_EQ(FileMoveRecoveryStore::sharedRoot("/home/u/Library/Application Support", std::nullopt).path(),
              "/home/u/Library/Application Support/co.orvento.ZelmarVek.dev/File Move Recovery");
    EXPECT_EQ(FileMoveRecoveryStore::sharedRoot("/s", std::string("co.orvento.ZelmarVek")).path(),
              "/s/co.orvento.ZelmarVek/File Move Recovery");
}

} // namespace
} // namespace zelmar
