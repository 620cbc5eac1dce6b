/*
 * Builds feeds and archives in a temporary folder and takes them through the stages of an update
 * check. `readUpdateFeed` turns a feed URL into listed items and reasons for the skipped ones,
 * without touching the archives. `readSignedArchive` takes a listed item, checks path, length and
 * signature, and then reads the bundle's versions. `matchesListedVersions` compares those versions
 * with the listed ones and needs no files. The fixture's read counter shows whether a refusal came
 * before or after an archive was opened.
 */
#include "platform/linux/system/update_feed.h"

#include "foundation/base64.h"
#include "foundation/plist/property_list.h"

#include "support/platform/update_feed_fixture.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmar::platform::linux_host {
namespace {

using test_support::bundleArchive;
using test_support::feedItem;
using test_support::kEd25519PublicKey;

// The tests share one valid archive held in memory and a folder that serves as the feed's folder.
// A test writes the archive under whatever name it needs, so an item can be valid while its file
// is missing, altered or reached through a link.
class UpdateFeedTest : public ::testing::Test {
protected:
    // Returns a copy of `item` with one key replaced and leaves the original as it was, so one
    // good item can be the base of many bad ones. Calls nest to change two keys. `item` must hold
    // a dictionary, because the result of `asDictionary` is dereferenced unchecked.
    PlistValue entry(PlistValue item, std::string_view key, PlistValue value) {
        PlistDictionary changed = *item.asDictionary();
        changed.set(std::string(key), std::move(value));
        return PlistValue(std::move(changed));
    }
    // Writes the feed into the fixture's folder and returns the URL that `readUpdateFeed` takes.
    // Archive names in the items are then relative to that same folder.
    std::string writeFeed(PlistArray items) { return test_support::writeFeed(folder.path(), std::move(items)); }

    // The one item of a feed listing `item`, as read.
    UpdateFeedItem listedItem(PlistValue item) {
        // The expectation below does not stop the test, so the return falls back to a default item
        // where nothing was listed, instead of indexing an empty list.
        const Expected<UpdateFeed, Error> feed = readUpdateFeed(writeFeed({std::move(item)}));
        EXPECT_TRUE(feed && feed->listed.size() == 1 && feed->skipped.empty());
        return feed && !feed->listed.empty() ? feed->listed[0] : UpdateFeedItem{};
    }

    test_support::TemporaryFolder folder;
    // Counts the reads it is asked for. The count runs on for the whole test, so a check compares
    // it before and after a call.
    test_support::PlistArchiveEntries archives;
    const Bytes archive = bundleArchive("200", "2.0");
};

// Reading the feed opens no archive: the items it can check later are listed with what they say,
// the others left out with the reason.
TEST_F(UpdateFeedTest, ReadingTheFeedListsWhatCanBeCheckedAndOpensNoArchive) {
    // No `missing.zip` is ever written. The item can be listed only if reading the feed does not
    // look for the file.
    const PlistValue good = feedItem("200", "2.0", "missing.zip", archive);
    PlistValue beta = entry(good, "channel", PlistValue("beta"));
    // The position in this list is the index the messages use: 13 entries, of which 0 and 11 are
    // listed and the other 11 skipped. The name with a null character is built with its length of
    // 13, since without it the string would end at `good.zip` and be a valid name. The 32-byte
    // signature is valid base64 but half the size of an Ed25519 signature.
    const std::string url = writeFeed({
        beta,
        entry(good, "version", PlistValue("two hundred")),
        entry(good, "archive", PlistValue("../good.zip")),
        entry(good, "archive", PlistValue("/etc/passwd")),
        entry(good, "archive", PlistValue(std::string("good.zip\0.txt", 13))),
        entry(good, "archive", PlistValue(std::string(5000, 'a'))),
        entry(good, "length", PlistValue("1")),
        entry(good, "length", PlistValue(std::int64_t{-1})),
        entry(good, "length", PlistValue(static_cast<std::int64_t>(kMaximumArchiveBytes + 1))),
        entry(good, "signature", PlistValue(base64Encode(Bytes(32, 1)))),
        entry(good, "signature", PlistValue("not base64!")),
        entry(entry(good, "archive", PlistValue("./sub//a.zip")), "length",
              PlistValue(static_cast<std::int64_t>(kMaximumArchiveBytes))),
        PlistValue("not an entry"),
    });
    const Expected<UpdateFeed, Error> feed = readUpdateFeed(url);
    ASSERT_TRUE(feed.has_value()) << feed.error().localizedDescription();
    EXPECT_EQ(feed->folder, folder.path());
    // Fatal, because the checks below index both listed items.
    ASSERT_EQ(feed->listed.size(), 2u);
    EXPECT_EQ(feed->listed[0].index, 0u);
    EXPECT_EQ(feed->listed[0].item, (AppcastItem{"beta", "200", "2.0", false}));
    EXPECT_EQ(feed->listed[0].archive, "missing.zip");
    EXPECT_EQ(feed->listed[0].length, archive.size());
    EXPECT_EQ(feed->listed[0].signature, test_support::signedByTestKey(archive));
    EXPECT_EQ(feed->listed[0].shortVersion, "2.0");
    // The index is the place in the feed, not in `listed`, where this item is second. The ten
    // items skipped between the two still count.
    EXPECT_EQ(feed->listed[1].index, 11u);
    EXPECT_EQ(feed->listed[1].length, kMaximumArchiveBytes) << "the bound itself is allowed";
    // Reasons come in feed order. Entry 12 is a string and not a dictionary, and is reported like
    // an item without a version.
    EXPECT_EQ(feed->skipped, (std::vector<std::string>{
                                 "item 1: no version that can be compared",
                                 "item 2: its archive is not a file in the feed's folder",
                                 "item 3: its archive is not a file in the feed's folder",
                                 "item 4: its archive is not a file in the feed's folder",
                                 "item 5: its archive is not a file in the feed's folder",
                                 "item 6: its archive's length does not match",
                                 "item 7: its archive's length does not match",
                                 "item 8: its archive is larger than the 512 MiB an update may be",
                                 "item 9: its signature does not verify",
                                 "item 10: its signature does not verify",
                                 "item 12: no version that can be compared",
                             }));
}

// An archive is read only when it is the signed one, of its listed length, reached from the feed's
// folder through no link, and holds one bundle at its top.
TEST_F(UpdateFeedTest, OnlyTheSignedArchiveOfItsLengthBelowTheFeedsFolderIsRead) {
    // Holds the same valid bytes outside the feed's folder. Length and signature would fit
    // whatever a link leads to, so just the path can be the reason for refusing it.
    test_support::TemporaryFolder elsewhere(std::filesystem::temp_directory_path(), "-elsewhere");
    test_support::writeFile(folder / "good.zip", archive);
    // Also provides the real folder `sub`, which must exist before a link is made inside it.
    test_support::writeFile(folder / "sub" / "deeper" / "good.zip", archive);
    test_support::writeFile(elsewhere / "good.zip", archive);
    test_support::writeFile(elsewhere / "deeper" / "good.zip", archive);
    // Links stand at three places: as the first folder, as a folder below a real one, and as the
    // file itself. Checking just the first or the last part of the path would let one of them
    // through.
    std::filesystem::create_directory_symlink(elsewhere.path(), folder / "linked");
    std::filesystem::create_directory_symlink(elsewhere / "deeper", folder / "sub" / "linked");
    std::filesystem::create_symlink(elsewhere / "good.zip", folder / "link.zip");
    std::filesystem::create_directory(folder / "folder.zip");
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. A plain
    // blocking open would hang the test.
    ASSERT_EQ(::mkfifo((folder / "fifo.zip").c_str(), 0600), 0);
    // One byte more than the item lists, with the signed bytes unchanged before it.
    Bytes longer = archive;
    longer.push_back(0);
    test_support::writeFile(folder / "longer.zip", longer);
    // One flipped bit keeps the size the same, so the length check passes and the signature check
    // has to refuse it.
    Bytes tampered = archive;
    tampered[tampered.size() / 2] ^= 1;
    test_support::writeFile(folder / "tampered.zip", tampered);
    // Gives each generated archive its own name. The whole case table is built before the loop
    // runs, so a shared name would leave just the last archive on disk for all of them.
    int others = 0;
    // Writes the bytes and returns an item made for exactly those bytes. Length and signature fit,
    // so a refusal must come from what the archive holds.
    const auto signedArchive = [&](const Bytes& bytes) {
        const std::string name = "other" + std::to_string(++others) + ".zip";
        test_support::writeFile(folder / name, bytes);
        return feedItem("200", "2.0", name, bytes);
    };
    const Bytes info = test_support::infoPlist("200", "2.0");
    const auto bundles = [&](const std::map<std::string, Bytes>& entries) {
        return signedArchive(test_support::archiveOf(entries));
    };
    constexpr const char* kNotAFile = "its archive is not a file in the feed's folder";

    const struct {
        const char* name;
        PlistValue item;
        // The exact error expected, or empty where the read must succeed.
        std::optional<std::string> refused;
        // True also for refusals that depend on the contents: the archive has to be opened once to
        // find that it holds no bundle, two bundles or no version.
        bool readAsArchive;
    } cases[] = {
        {"the signed archive", feedItem("200", "2.0", "good.zip", archive), std::nullopt, true},
        {"in a sub-folder", feedItem("200", "2.0", "sub/deeper/good.zip", archive), std::nullopt, true},
        {"missing", feedItem("200", "2.0", "missing.zip", archive), kNotAFile, false},
        {"a link", feedItem("200", "2.0", "link.zip", archive), kNotAFile, false},
        {"below a linked folder", feedItem("200", "2.0", "linked/good.zip", archive), kNotAFile, false},
        {"below a linked folder further down", feedItem("200", "2.0", "sub/linked/good.zip", archive), kNotAFile,
         false},
        {"a folder", feedItem("200", "2.0", "folder.zip", archive), kNotAFile, false},
        {"a FIFO", feedItem("200", "2.0", "fifo.zip", archive), kNotAFile, false},
        {"longer than listed", feedItem("200", "2.0", "longer.zip", archive), "its archive's length does not match",
         false},
        {"signed for other bytes", feedItem("200", "2.0", "tampered.zip", archive), "its signature does not verify",
         false},
        {"not an archive", signedArchive(Bytes{'P', 'K', 3, 4}), "its archive could not be read: not an archive", true},
        {"no bundle", bundles({{"ZelmarVek/Contents/Info.plist", info}}), "its archive holds no application bundle",
         true},
        {"a bundle below the top", bundles({{"Updates/ZelmarVek.app/Contents/Info.plist", info}}),
         "its archive holds no application bundle", true},
        {"two bundles", bundles({{"ZelmarVek.app/Contents/Info.plist", info}, {"Other.app/Contents/Info.plist", info}}),
         "its archive holds more than one application bundle", true},
        {"a bundle without a version",
         bundles({{"ZelmarVek.app/Contents/Info.plist", test_support::infoPlist(std::nullopt, "2.0")}}),
         "its archive's bundle has no version", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes through a real feed first, which also shows that none of these faults is noticed
        // while listing. They all surface in `readSignedArchive`.
        const UpdateFeedItem item = listedItem(c.item);
        const int readsBefore = archives.reads;
        const Expected<BundleVersions, std::string> read =
            readSignedArchive(folder.path(), item, kEd25519PublicKey, archives);
        EXPECT_EQ(archives.reads - readsBefore, c.readAsArchive ? 1 : 0)
            << "nothing is read as an archive before it is found to be the signed one";
        if (c.refused) {
            ASSERT_FALSE(read.has_value());
            EXPECT_EQ(read.error(), *c.refused);
        } else {
            ASSERT_TRUE(read.has_value()) << read.error();
            EXPECT_EQ(*read, (BundleVersions{"200", "2.0", "co.orvento.ZelmarVek"}));
        }
    }
}

// The signature covers the archive only: the versions the feed lists count only where the signed
// bundle says the same, so a signed older archive listed as newer is refused.
TEST_F(UpdateFeedTest, TheListedVersionsMustBeTheSignedBundles) {
    // Versions are compared as written, so a listed `200.0` does not match a bundle's `200`
    // although the two are numerically equal. The short version is checked in one direction: an
    // item that lists none accepts any the bundle has, while one that lists `2.0` is refused if
    // the bundle has none.
    const struct {
        const char* name;
        std::string version;
        std::optional<std::string> shortVersion;
        BundleVersions bundle;
        std::optional<std::string> refused;
    } cases[] = {
        {"the same", "200", "2.0", {"200", "2.0", std::nullopt}, std::nullopt},
        {"no short version listed", "200", std::nullopt, {"200", "2.0", std::nullopt}, std::nullopt},
        {"no short version in either", "200", std::nullopt, {"200", std::nullopt, std::nullopt}, std::nullopt},
        {"an older archive listed as newer",
         "2",
         "2.0",
         {"0.5", "2.0", std::nullopt},
         "its listed version is not the version of the bundle in its archive"},
        {"an equal version written otherwise",
         "200.0",
         "2.0",
         {"200", "2.0", std::nullopt},
         "its listed version is not the version of the bundle in its archive"},
        {"another short version",
         "200",
         "9.9",
         {"200", "2.0", std::nullopt},
         "its listed short version is not the short version of the bundle in its archive"},
        {"a short version the bundle lacks",
         "200",
         "2.0",
         {"200", std::nullopt, std::nullopt},
         "its listed short version is not the short version of the bundle in its archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built by hand with just the two fields under test, since no feed or archive takes part
        // in the comparison.
        UpdateFeedItem item;
        item.item.versionString = c.version;
        item.shortVersion = c.shortVersion;
        const Expected<void, std::string> matches = matchesListedVersions(item, c.bundle);
        EXPECT_EQ(matches.has_value(), !c.refused);
        // Guards the access to the error, because the expectation above does not stop the test
        // when a mismatch is wrongly accepted.
        if (c.refused && !matches) {
            EXPECT_EQ(matches.error(), *c.refused);
        }
    }
}

// An archive over the bound is left out by its listed length, unread; one whose file is over the
// length it lists is left out by its size, unread.
TEST_F(UpdateFeedTest, AnArchiveOverTheBoundIsNeverRead) {
    const int big = ::open((folder / "big.zip").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(big, 0);
    // Extending the file sets its size to one byte over the bound without writing that much data,
    // which keeps the test quick and small on disk.
    ASSERT_EQ(::ftruncate(big, static_cast<off_t>(kMaximumArchiveBytes + 1)), 0) << "a sparse file";
    ::close(big);
    PlistDictionary item = *feedItem("200", "2.0", "big.zip", archive).asDictionary();
    // The signature stays that of the small archive. The reason expected below is the size, so the
    // bound is judged on the listed length alone.
    item.set("length", PlistValue(static_cast<std::int64_t>(kMaximumArchiveBytes + 1)));
    const Expected<UpdateFeed, Error> feed = readUpdateFeed(writeFeed({PlistValue(item)}));
    ASSERT_TRUE(feed.has_value());
    EXPECT_TRUE(feed->listed.empty());
    EXPECT_EQ(feed->skipped,
              std::vector<std::string>{"item 0: its archive is larger than the 512 MiB an update may be"});

    // The opposite lie: the item names the big file but lists the small archive's length and
    // signature. The listed length is within the bound, so the file's real size has to give it
    // away.
    UpdateFeedItem listed;
    listed.archive = "big.zip";
    listed.length = archive.size();
    listed.signature = test_support::signedByTestKey(archive);
    const Expected<BundleVersions, std::string> read =
        readSignedArchive(folder.path(), listed, kEd25519PublicKey, archives);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), "its archive's length does not match");
}

TEST_F(UpdateFeedTest, AFeedThatCannotBeUsedIsRefusedWithAClearMessage) {
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before it is read.
    std::ofstream(folder / "text.plist") << "this is not a property list";
    // One item over the limit. The entries are not valid items either, yet the whole feed is
    // refused for its count instead of listing 1001 skipped items.
    PlistArray many(kMaximumFeedItems + 1, PlistValue("x"));
    const std::string big = writeFeed(std::move(many));
    const struct {
        std::string url;
        // A part of the message, not all of it, so the wording around it may differ.
        std::string says;
    } cases[] = {
        {"http://updates.example/feed.plist", "only file: feeds are read, no network is used"},
        {"https://updates.example/feed.plist", "only file: feeds are read"},
        {"not a url at all", "only file: feeds are read"},
        {"file://" + (folder / "missing.plist").string(), "could not be read"},
        {"file://" + (folder / "text.plist").string(), "could not be read"},
        {big, "holds 1001 items; at most 1000 are read"},
    };
    for (const auto& c : cases) {
        const Expected<UpdateFeed, Error> feed = readUpdateFeed(c.url);
        ASSERT_FALSE(feed.has_value()) << c.url;
        EXPECT_NE(feed.error().localizedDescription().find(c.says), std::string::npos)
            << c.url << ": " << feed.error().localizedDescription();
    }
}

} // namespace
} // namespace zelmar::platform::linux_host
