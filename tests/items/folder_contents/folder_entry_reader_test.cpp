// Reading one folder of the simulated Mac into entries: kinds, hidden items, broken items and the
// failures a user must see.

#include "items/folder_contents/folder_entry_reader.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "platform/linux/linux_file_system.h"
#include "platform/sim/files/sim_file_system.h"
#include "platform/sim/files/world_volumes.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/world.h"
#include "support/platform/hanging_fuse_folder.h"
#include "support/sim/empty_world.h"
#include "support/temporary_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace zelmar {
namespace {

namespace fs = std::filesystem;

// Each test gets its own simulated Mac inside a temporary folder. The reading under test holds raw
// pointers to the file system, the clock and the services owned by host_, so these members must
// live as long as reading_ is used.
class FolderEntryReaderTest : public testing::Test {
protected:
    void SetUp() override {
        world_ = test_support::makeEmptyWorld(temporary_.path() / "mac", main_, clock_);
        // A fatal assertion is needed here because the next lines dereference the world.
        ASSERT_NE(world_, nullptr);
        host_ = platform::sim::makeHost(*world_);
        // The initialiser is positional, so its order must follow the fields of
        // FolderEntryReading. The last element supplies kind names: directories are tested first,
        // then the .txt ending, and anything else is a Document.
        reading_ = {&files_,
                    host_.fileMetadata.get(),
                    host_.volumes.get(),
                    host_.extendedAttributes.get(),
                    &clock_,
                    [](const std::string& path, bool isDirectory) -> std::optional<std::string> {
                        return isDirectory ? "Folder" : (path.ends_with(".txt") ? "Plain Text" : "Document");
                    }};
        folder_ = world_->root() / "Users" / "Work";
        fs::create_directories(folder_);
    }

    Expected<std::vector<FolderContentsEntry>, Error> read(const fs::path& path) const {
        return readFolderEntries(reading_, Url::fileURL(path.string(), DirectoryHint::isDirectory));
    }
    // Entries are keyed by their shown name, not by the name on disk. If two entries had the same
    // shown name, emplace would keep the first, and the map would be smaller than the listing. A
    // failed read is reported as a test failure and gives an empty map.
    std::map<std::string, FolderContentsEntry> readByName(const fs::path& path) const {
        const auto entries = read(path);
        EXPECT_TRUE(entries) << (entries ? "" : entries.error().description);
        std::map<std::string, FolderContentsEntry> byName;
        // The conditional yields a vector of its own, a copy of the entries or an empty one, and
        // the range-for keeps that temporary alive for the whole loop.
        for (const FolderContentsEntry& entry : entries ? *entries : std::vector<FolderContentsEntry>{}) {
            byName.emplace(entry.name, entry);
        }
        return byName;
    }

    test_support::TemporaryFolder temporary_;
    ManualExecutor main_;
    ManualClock clock_;
    std::unique_ptr<platform::sim::World> world_;
    platform::Host host_;
    platform::linux_host::LinuxFileSystem real_;
    // This is built on real_, so it has to be declared after it: members are initialised in
    // declaration order and destroyed in reverse.
    platform::sim::SimFileSystem files_{real_};
    FolderEntryReading reading_;
    fs::path folder_;
};

TEST_F(FolderEntryReaderTest, EntriesCarryTheirKindsSizesAndOneCaptureInstant) {
    fs::create_directories(folder_ / "Tool.app" / "Contents");
    std::ofstream(folder_ / "Tool.app" / "Contents" / "Info.plist") << "<plist><dict/></plist>";
    fs::create_directories(folder_ / "Notes.rtfd");
    fs::create_directories(folder_ / "Photos");
    std::ofstream(folder_ / "notes.txt") << "hello";
    std::ofstream(folder_ / ".hidden") << "x";
    // The link's target does not exist. The entry is still expected, as a document with a size and
    // dates, so a missing target must not cause the item to be dropped.
    fs::create_symlink(folder_ / "nowhere", folder_ / "dangling");

    const auto byName = readByName(folder_);
    ASSERT_EQ(byName.size(), 5u) << "the dot file is never listed";
    struct Expectation {
        std::string name;
        bool isDirectory;
        bool hasSize;
        FolderContentsIconKind iconKind;
    };
    // Tool.app and Notes.rtfd are directories on disk but are presented as single items, so
    // isDirectory is false for them. They also carry no size, like the plain folder; the text file
    // and the dangling link do.
    for (const Expectation& expected : std::vector<Expectation>{
             {"Tool", false, false, FolderContentsIconKind::application},
             {"Notes.rtfd", false, false, FolderContentsIconKind::document},
             {"Photos", true, false, FolderContentsIconKind::folder},
             {"notes.txt", false, true, FolderContentsIconKind::document},
             {"dangling", false, true, FolderContentsIconKind::document},
         }) {
        SCOPED_TRACE(expected.name);
        ASSERT_TRUE(byName.contains(expected.name));
        const FolderContentsEntry& entry = byName.at(expected.name);
        EXPECT_EQ(entry.isDirectory, expected.isDirectory);
        EXPECT_EQ(entry.size.has_value(), expected.hasSize);
        EXPECT_EQ(entry.iconKind, expected.iconKind);
        // The manual clock is not moved during the test, so its current time is still the instant
        // of the read, and every entry must carry that same value.
        EXPECT_EQ(entry.appearanceHints.capturedAt, clock_.now().time_since_epoch());
        EXPECT_TRUE(entry.dateModified);
        EXPECT_TRUE(entry.dateAttributesModified);
    }
    // The file holds the five characters of "hello", so its size is 5 bytes.
    EXPECT_EQ(byName.at("notes.txt").size, 5);
    EXPECT_EQ(byName.at("notes.txt").kind, "Plain Text");
    // The shown name drops the .app extension, while the URL keeps the full name on disk.
    EXPECT_EQ(byName.at("Tool").url.lastPathComponent(), "Tool.app");
    EXPECT_TRUE(byName.at("Photos").url.hasDirectoryPath());
}

TEST_F(FolderEntryReaderTest, AMountedVolumeIsListedAsAVolume) {
    ASSERT_TRUE(world_->volumes().mount({"Backup"}));
    const auto byName = readByName(world_->root() / "Volumes");
    // The fatal check comes first because at() throws when the key is absent.
    ASSERT_TRUE(byName.contains("Backup"));
    EXPECT_EQ(byName.at("Backup").iconKind, FolderContentsIconKind::volume);
}

TEST_F(FolderEntryReaderTest, FinderInfoGivesTheLabelAndHidesInvisibleItems) {
    std::ofstream(folder_ / "red.txt") << "r";
    std::ofstream(folder_ / "secret.txt") << "s";
    Bytes red(32, 0);
    // The label is stored one bit up in byte 9: 6 << 1 writes 12, and the reader has to shift it
    // back to report label 6.
    red[9] = 6 << 1;
    Bytes invisible(32, 0);
    // This flag in byte 8 marks the item invisible. It is why only red.txt is expected below,
    // although neither file name starts with a dot.
    invisible[8] = 0x40;
    // Extended attributes depend on the file system that holds the temporary folder. Where they
    // cannot be stored the test is skipped, since the reader would have nothing to interpret.
    if (!host_.extendedAttributes->set(folder_ / "red.txt", "com.apple.FinderInfo", red) ||
        !host_.extendedAttributes->set(folder_ / "secret.txt", "com.apple.FinderInfo", invisible)) {
        GTEST_SKIP() << "the test folder keeps no extended attributes";
    }
    const auto byName = readByName(folder_);
    ASSERT_EQ(byName.size(), 1u);
    EXPECT_EQ(byName.at("red.txt").appearanceHints.labelNumber, 6);
    EXPECT_EQ(byName.at("red.txt").appearanceHints.mayHaveExtendedAttributes, true);
}

TEST_F(FolderEntryReaderTest, BrokenItemsAreSkippedWithOneLineAndACount) {
    for (const std::string name : {"a", "b", "c", "good"}) {
        std::ofstream(folder_ / name) << name;
    }
    // The files really exist, so their names still appear in the listing; only the metadata lookup
    // fails, with an I/O error. The file named good has no fault and must come through.
    for (const std::string name : {"a", "b", "c"}) {
        files_.fail("stat", (folder_ / name).string(), EIO);
    }
    LogCapture capture;
    const auto byName = readByName(folder_);
    EXPECT_EQ(byName.size(), 1u);
    EXPECT_TRUE(byName.contains("good"));
    const std::vector<std::string> lines = capture.messages("items");
    // Three failures give two lines: the first broken item is named, and the other two are summed
    // up as "2 more items". The log therefore stays short however many items fail.
    ASSERT_EQ(lines.size(), 2u);
    // Directory order is not fixed, so any of the three broken files may be met first. The second
    // alternative accepts whichever item of the folder is named.
    EXPECT_TRUE(lines[0].starts_with("Could not read folder entry metadata for " + (folder_ / "a").string()) ||
                lines[0].starts_with("Could not read folder entry metadata for " + folder_.string() + "/"));
    EXPECT_EQ(lines[1], "Could not read folder entry metadata for 2 more items of " + folder_.string());
}

// A folder on a file system that hangs (a network or FUSE folder) fails its listing at the read
// deadline; an item in a folder that leads onto one is left out at the deadline, with its line,
// and the rest of its folder is listed.
TEST_F(FolderEntryReaderTest, AFolderOrAnItemOnAFileSystemThatHangsEndsAtTheReadDeadline) {
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    // The short deadline of 50 milliseconds keeps the test quick, since both reads below have to
    // wait for it to run out.
    const platform::linux_host::LinuxFileSystem files(std::chrono::milliseconds(50));
    // The fixture's reading is copied and then changed, so the real file system with its deadline
    // replaces the simulated one for this test only. The local files object outlives both reads
    // that point to it.
    FolderEntryReading reading = reading_;
    reading.fileSystem = &files;
    // The reading works without this source: notes.txt is still listed below with the pointer
    // null.
    reading.attributes = nullptr;

    const auto listing = readFolderEntries(reading, Url::fileURL(hanging.path().string(), DirectoryHint::isDirectory));
    ASSERT_FALSE(listing);
    EXPECT_TRUE(listing.error().is(ErrorDomain::cocoa, CocoaError::fileReadUnknown))
        << listing.error().debugDescription();
    // The error has two layers: a general Cocoa read error outside, and the POSIX timeout as its
    // single underlying cause. The count is asserted before the first element is used.
    ASSERT_EQ(listing.error().underlying.size(), 1u);
    EXPECT_TRUE(listing.error().underlying[0].is(ErrorDomain::posix, ETIMEDOUT));

    std::ofstream(folder_ / "notes.txt") << "hello";
    // The link itself lies in a responsive folder, so the listing succeeds and only the lookup
    // through the link hangs.
    fs::create_symlink(hanging.path(), folder_ / "Share");
    LogCapture capture;
    const auto entries = readFolderEntries(reading, Url::fileURL(folder_.string(), DirectoryHint::isDirectory));
    ASSERT_TRUE(entries) << entries.error().debugDescription();
    // Share is left out, unlike a link whose target is missing, which is listed as the link
    // itself. A timeout says nothing about the item, so it counts as a failed lookup.
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].name, "notes.txt");
    const std::vector<std::string> lines = capture.messages("items");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Could not read folder entry metadata for " + (folder_ / "Share").string()))
        << lines[0];
}

// A pipe is listed as a file without being opened and a link loop as the link itself; a name that
// is no valid UTF-8 keeps its bytes, and one holding a direction override is shown without it
// (so it cannot pose as another kind of file) while its URL keeps the real name.
TEST_F(FolderEntryReaderTest, PipesLinkLoopsAndOddNamesAreListedAsTheyAre) {
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so a reader that opened the file would hang the test.
    ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    // A symbolic link may point to a name that does not exist yet, so the first link can be made
    // before its target. The second one closes the loop.
    fs::create_symlink(folder_ / "loop-b", folder_ / "loop-a");
    fs::create_symlink(folder_ / "loop-a", folder_ / "loop-b");
    // The byte FF never occurs in valid UTF-8, so any conversion that repaired the name would
    // change it and break the lookup below.
    const std::string illFormed = "bad\xFFname.txt";
    // The three escaped bytes are U+202E, the right-to-left override. Displayed with it, the tail
    // "txt.exe" would run backwards and the name would look like "codexe.txt"; without it the
    // shown name is "codtxt.exe".
    const std::string override = "cod\xE2\x80\xAEtxt.exe";
    std::ofstream(folder_ / illFormed) << "x";
    std::ofstream(folder_ / override) << "y";

    const auto byName = readByName(folder_);
    // Five items were created but the table checks four: loop-b is covered by this count alone.
    ASSERT_EQ(byName.size(), 5u);
    struct Expectation {
        std::string shown;
        std::string onDisk;
    };
    for (const Expectation& expected : std::vector<Expectation>{
             {"pipe", "pipe"}, {"loop-a", "loop-a"}, {illFormed, illFormed}, {"codtxt.exe", override}}) {
        SCOPED_TRACE(expected.shown);
        ASSERT_TRUE(byName.contains(expected.shown));
        EXPECT_FALSE(byName.at(expected.shown).isDirectory);
        // The path is compared with the name on disk, not the shown one, so the URL can still open
        // the file whose override character was removed.
        EXPECT_EQ(byName.at(expected.shown).url.path(), (folder_ / expected.onDisk).string());
    }
}

// A permission error on an item's metadata makes the whole read fail, whereas an I/O error on
// single items only leaves them out. The two kinds of failure must stay apart in the reader.
TEST_F(FolderEntryReaderTest, AFolderThatCannotBeListedOrSearchedFailsWithTheFileManagersError) {
    std::ofstream(folder_ / "inside") << "x";
    struct Case {
        std::string operation;
        fs::path path;
        int errnum;
        std::int64_t code;
    };
    for (const Case& each : std::vector<Case>{
             {"listDirectory", folder_ / "gone", ENOENT, CocoaError::fileReadNoSuchFile},
             {"listDirectory", folder_, EACCES, CocoaError::fileReadNoPermission},
             // Readable but not searchable: the names list, their metadata does not.
             {"stat", folder_ / "inside", EACCES, CocoaError::fileReadNoPermission},
         }) {
        SCOPED_TRACE(each.operation + " " + each.path.string());
        // Without this, the listing fault of the second case would still be active in the third,
        // and the read would fail before it reached the metadata of the item.
        files_.clearFaults();
        // The missing folder needs no injected fault, because the path really does not exist. The
        // other cases act on existing items and get their error from the simulated file system.
        if (each.errnum != ENOENT) {
            files_.fail(each.operation, each.path.string(), each.errnum);
        }
        // The faulty path is not always the one read: in the stat case the fault sits on the file
        // inside, while the read is still of the folder.
        const auto entries = read(each.errnum == ENOENT ? each.path : folder_);
        ASSERT_FALSE(entries);
        EXPECT_TRUE(entries.error().is(ErrorDomain::cocoa, each.code)) << entries.error().debugDescription();
        EXPECT_FALSE(entries.error().localizedDescription().empty());
    }
}

TEST_F(FolderEntryReaderTest, AHugeFolderIsHandedOverInDoublingBatchesThatJoinToTheWholeListing) {
    for (int index = 0; index < 1000; ++index) {
        std::ofstream(folder_ / ("file " + std::to_string(index))) << index;
    }
    std::vector<std::size_t> sizes;
    std::vector<Url> streamed;
    const Url url = Url::fileURL(folder_.string(), DirectoryHint::isDirectory);
    // In this form the entries arrive through the callback, and the result only tells success from
    // failure. The local name read hides the fixture's method, hence the explicit this-> further
    // down.
    const Expected<void, Error> read = readFolderEntries(reading_, url, [&](std::vector<FolderContentsEntry> batch) {
        sizes.push_back(batch.size());
        for (const FolderContentsEntry& entry : batch) {
            streamed.push_back(entry.url);
        }
    });
    ASSERT_TRUE(read);
    // The batch size starts at 64 and doubles: 64 + 128 + 256 + 512 makes 960, and the remaining
    // 40 of the 1000 files form a last, partly filled batch.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{64, 128, 256, 512, 40}));
    const auto whole = this->read(folder_);
    ASSERT_TRUE(whole);
    // The sizes are asserted equal first, so the loop can index both vectors. Comparing by
    // position also requires both forms to deliver the entries in the same order.
    ASSERT_EQ(whole->size(), streamed.size());
    for (std::size_t index = 0; index < streamed.size(); ++index) {
        EXPECT_EQ((*whole)[index].url, streamed[index]);
    }
}

} // namespace
} // namespace zelmar
