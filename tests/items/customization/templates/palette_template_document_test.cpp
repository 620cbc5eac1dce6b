/*
 * Exercises the way of a palette template archive between memory and disk: encoding, decoding,
 * atomic writing, and the asynchronous loader with its refusals and log lines. The load tests put
 * a recording file system over a real temporary folder and run on two hand-driven executors, one
 * for the caller and one for the file work. A test starts a load, turns both executors until
 * nothing is left, and compares the outcome with the log, the recorded calls and the counts of
 * access claimed and given back. Since nothing runs by itself, a test can also stop between two
 * steps of a load.
 */
#include "items/customization/templates/palette_template_document.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"
#include "items/customization/templates/palette_template_archive_format.h"
#include "items/customization/templates/palette_template_document_error.h"
#include "items/customization/templates/palette_template_zip.h"
#include "platform/linux/linux_file_system.h"
#include "platform/sim/files/sim_file_system.h"

#include "support/items/palette_template_archive_fixture.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace zelmar {
namespace {

using namespace testing::archive_values;

// One template with one divider item, whose customization refers to the single PNG asset by
// kPNGAsset. The template id is random, so two calls give archives that are not equal; a round
// trip has to be compared with the copy that was written.
PaletteTemplateArchive pngArchive() {
    PaletteTemplate work;
    work.id = Uuid::random();
    work.name = "Work";
    PaletteTemplateSettings settings;
    settings.items = {PaletteItem::makeDivider(kFirstItem)};
    work.settings = settings;
    work.itemCustomizations = {iconFor(kFirstItem, {kPNGAsset, Format::png, false})};
    const Bytes png = *codec().encodePNG(*ImageRepresentation::filled(4, 4, {9, 0, 0, 255}));
    return {1, {work}, {{kPNGAsset, Format::png, {{"", png}}, std::nullopt}}};
}

// Gives an empty string for a load that succeeded, so comparing it with an expected sentence fails
// as an ordinary mismatch instead of reading an error that is not there.
std::string sentenceOf(const Expected<PaletteTemplateArchive, Error>& result) {
    return result ? std::string() : result.error().localizedDescription();
}

// Stores the result of a load where the test can look at it later; an empty slot means the load
// has not finished. The parameters are taken by value because they then live in the coroutine
// frame, and the shared slot stays valid for as long as the load runs.
Task<void> keep(Task<Expected<PaletteTemplateArchive, Error>> task,
                std::shared_ptr<std::optional<Expected<PaletteTemplateArchive, Error>>> out) {
    out->emplace(co_await std::move(task));
}

// A loader over a temporary folder, a file system that records its calls and access that counts
// claims, driven on manual executors.
class PaletteTemplateLoadTest : public ::testing::Test {
protected:
    PaletteTemplateLoadTest()
        : files(std::make_shared<platform::sim::SimFileSystem>(realFiles)), loader(makeLoader()) {}

    // The codec is not owned here, so it is wrapped in a shared pointer whose deleter does
    // nothing. The two access callbacks capture the fixture, which must therefore outlive the
    // loaders made here. A claim is reported as granted by returning true.
    PaletteTemplateFile::Loader makeLoader() {
        return PaletteTemplateFile::Loader(
            SecurityScopedResourceAccess{[this](const Url&) {
                                             ++starts;
                                             return true;
                                         },
                                         [this](const Url&) { ++stops; }},
            files, std::shared_ptr<const platform::ImageCodec>(&codec(), [](const platform::ImageCodec*) {}), queue);
    }

    Expected<PaletteTemplateArchive, Error> load(const Url& url) { return finish(start(loader, url)); }

    using Outcome = std::shared_ptr<std::optional<Expected<PaletteTemplateArchive, Error>>>;
    // Returns the slot in which the result will land. The executors are manual, so the caller has
    // to turn them, as finish does, before the slot is filled.
    Outcome start(const PaletteTemplateFile::Loader& from, const Url& url) {
        auto out = std::make_shared<std::optional<Expected<PaletteTemplateArchive, Error>>>();
        spawn(main, keep(from.load(url), out));
        return out;
    }
    Expected<PaletteTemplateArchive, Error> finish(const Outcome& out) {
        // Each executor may hand work to the other, so one pass is not enough. The loop ends when
        // a whole round has run nothing on either; the sum makes sure both are turned in each
        // round, which || would not.
        while (main.runUntilIdle() + queue->runUntilIdle() > 0) {
        }
        EXPECT_TRUE(out->has_value()) << "the load did not finish";
        // The result is moved out, so an outcome can be finished once; the slot still holds a
        // value afterwards, but a moved-from one.
        return std::move(**out);
    }

    Url fileURL(const std::string& name) const {
        return Url::fileURL((folder.path() / name).string(), DirectoryHint::notDirectory);
    }

    void writeFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream(folder.path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Matches on the start of each recorded call, so whatever follows the operation name does not
    // matter. Other operations are not counted, which lets a test allow a look at the file and
    // still forbid reading its bytes.
    bool readAnything() const {
        for (const auto& call : files->calls()) {
            if (call.starts_with("readFile")) {
                return true;
            }
        }
        return false;
    }

    // The order of these members matters. They are constructed from top to bottom: files is built
    // over realFiles, and makeLoader passes on files and queue. With loader above them it would be
    // handed shared pointers that are not constructed yet.
    test_support::TemporaryFolder folder;
    platform::linux_host::LinuxFileSystem realFiles;
    std::shared_ptr<platform::sim::SimFileSystem> files;
    ManualExecutor main{"main"};
    std::shared_ptr<ManualExecutor> queue = std::make_shared<ManualExecutor>("queue");
    int starts = 0;
    int stops = 0;
    PaletteTemplateFile::Loader loader;
    LogCapture logs;
};

TEST(PaletteTemplateDocument, BytesRoundTripToTheSameArchive) {
    LogCapture logs;
    const PaletteTemplateArchive archive = pngArchive();
    auto bytes = PaletteTemplateFile::encodedData(archive, codec());
    ASSERT_TRUE(bytes) << bytes.error().debugDescription();
    auto document = PaletteTemplateDocument::read(*bytes, codec());
    ASSERT_TRUE(document) << document.error().debugDescription();
    EXPECT_EQ(document->archive, archive);
    EXPECT_TRUE(logs.messages().empty());
}

TEST(PaletteTemplateDocument, InvalidArchiveIsLoggedAndNeverEncoded) {
    LogCapture logs;
    PaletteTemplateArchive archive = pngArchive();
    archive.templates.clear();
    auto bytes = PaletteTemplateDocument{archive}.fileContents(codec());
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().localizedDescription(), "This file does not contain any palette templates.");
    ASSERT_EQ(logs.messages().size(), 1u);
    // The text after the prefix comes from the error and is left open here.
    EXPECT_TRUE(logs.messages()[0].starts_with("Could not encode palette template archive: "));
}

TEST(PaletteTemplateDocument, FailedWriteLeavesTheOldFile) {
    LogCapture logs;
    test_support::TemporaryFolder folder;
    platform::linux_host::LinuxFileSystem files;
    const std::string path = (folder.path() / "Old.zelmarvekpalettes").string();
    ASSERT_TRUE(files.writeAtomically(path, Bytes{'o', 'l', 'd'}));
    PaletteTemplateArchive invalid = pngArchive();
    // A name of one space is enough to make the archive invalid, so the write must fail with the
    // three old bytes still in place.
    invalid.templates[0].name = " ";
    EXPECT_FALSE(PaletteTemplateDocument{invalid}.write(files, path, codec()));
    EXPECT_EQ(*files.readFile(path, 16), (Bytes{'o', 'l', 'd'}));
}

TEST(PaletteTemplateDocument, NoRegularFileContentsIsACorruptFile) {
    // nullopt means there are no regular file contents at all. That differs from an empty file,
    // which the load tests below expect to end as an invalid archive.
    auto document = PaletteTemplateDocument::read(std::nullopt, codec());
    ASSERT_FALSE(document);
    EXPECT_TRUE(document.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile));
    EXPECT_EQ(document.error().localizedDescription(),
              "The document can\u2019t be imported because it is not a regular file. Choose a palette templates file.");
}

TEST(PaletteTemplateDocument, ContentsThatAreNoArchiveAreNoPalettesFile) {
    const std::string text = "notes";
    auto document = PaletteTemplateDocument::read(Bytes(text.begin(), text.end()), codec());
    ASSERT_FALSE(document);
    EXPECT_TRUE(document.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile));
    EXPECT_EQ(document.error().localizedDescription(),
              "The document is not a Zelmar Vek palettes file. Choose a file that Zelmar Vek exported.");
    // The sentence for the user replaces the library's own text, while the ZIP error stays
    // attached beneath it for whoever needs the cause.
    ASSERT_EQ(document.error().underlying.size(), 1u);
    EXPECT_EQ(document.error().underlying.front().domain, PaletteTemplateZIP::kZipErrorDomain);
}

TEST(PaletteTemplateDocument, ReadsAndWritesTheTemplateFileTypeOnly) {
    EXPECT_EQ(PaletteTemplateDocument::readableContentTypes(),
              std::vector<std::string>{"co.orvento.zelmarvek.palettes"});
    EXPECT_EQ(PaletteTemplateDocument::writableContentTypes(), PaletteTemplateDocument::readableContentTypes());
}

TEST_F(PaletteTemplateLoadTest, WrittenFileLoadsBackAndGivesAccessBack) {
    const PaletteTemplateArchive archive = pngArchive();
    // The extension is written in mixed case here, and the load must still accept it.
    ASSERT_TRUE(PaletteTemplateDocument{archive}.write(*files, fileURL("Work.ZelmarVekPalettes").path(), codec()));
    auto loaded = load(fileURL("Work.ZelmarVekPalettes"));
    ASSERT_TRUE(loaded) << loaded.error().debugDescription();
    EXPECT_EQ(*loaded, archive);
    // Compared with the number 1 and not only with each other, since equal counts would also hold
    // if access had never been claimed.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(logs.messages().empty());
}

TEST_F(PaletteTemplateLoadTest, TheLoaderMayGoAwayWhileALoadWaitsOnThePool) {
    const PaletteTemplateArchive archive = pngArchive();
    ASSERT_TRUE(PaletteTemplateDocument{archive}.write(*files, fileURL("Work.zelmarvekpalettes").path(), codec()));
    auto transient = std::make_unique<PaletteTemplateFile::Loader>(makeLoader());
    const Outcome out = start(*transient, fileURL("Work.zelmarvekpalettes"));
    // Turning main alone takes the load up to its hop to the file queue and no further. The loader
    // is then destroyed with that one job still waiting, so the job must own or share whatever it
    // goes on to use.
    main.runUntilIdle();
    ASSERT_EQ(queue->pendingCount(), 1u) << "the load waits on the pool";

    transient.reset();
    auto loaded = finish(out);

    ASSERT_TRUE(loaded) << loaded.error().debugDescription();
    EXPECT_EQ(*loaded, archive);
    EXPECT_EQ(stops, starts);
}

// A document of many templates is decoded a bounded step per turn of the file queue; a load
// cancelled in between (its window closed as the program quits) runs one step more at most,
// delivers nothing and gives its access back.
TEST_F(PaletteTemplateLoadTest, ALoadCancelledWhileDecodingStopsAtTheNextStep) {
    PaletteTemplateArchive archive = pngArchive();
    PaletteTemplate plain = archive.templates.front();
    // The copies refer to no icon, so the archive keeps its single asset however many templates
    // are added.
    plain.itemCustomizations = {};
    for (int index = 0; index < 1'000; ++index) {
        plain.id = Uuid::random();
        plain.name = "Template " + std::to_string(index);
        archive.templates.push_back(plain);
    }
    const std::string path = fileURL("Many.zelmarvekpalettes").path();
    ASSERT_TRUE(PaletteTemplateDocument{archive}.write(*files, path, codec()));
    // Used in a failure message only: the three turns before the templates, then the templates
    // divided into batches. With 1,001 templates the full decoding would take far more turns than
    // the single one allowed after the cancellation.
    const std::size_t steps = 3 + archive.templates.size() / PaletteTemplateZIP::ArchiveDecoding::kTemplatesPerStep;

    auto out = std::make_shared<std::optional<Expected<PaletteTemplateArchive, Error>>>();
    // Spawned by hand because start drops the task handle, which is needed here to cancel.
    const TaskHandle<void> loading = spawn(main, keep(loader.load(fileURL("Many.zelmarvekpalettes")), out));
    main.runUntilIdle();
    // The file, the container, the manifest and the first templates.
    for (int turn = 0; turn < 4; ++turn) {
        ASSERT_TRUE(queue->runOne());
    }
    ASSERT_EQ(queue->pendingCount(), 1u) << "the decoding waits for its next turn";

    loading.cancel();
    // The step that was already queued still runs. It has to notice the cancellation and queue
    // nothing after itself, which makes the count exactly 1.
    EXPECT_EQ(queue->runUntilIdle(), 1u) << "the decoding stopped at its next step, not after " << steps;
    // The result travels back to the caller's executor, so main needs another turn before the slot
    // is filled.
    main.runUntilIdle();
    ASSERT_TRUE(out->has_value());
    ASSERT_FALSE(**out) << "templates were delivered after the cancellation";
    EXPECT_TRUE(isCancellation((*out)->error()));
    EXPECT_EQ(stops, starts);
    EXPECT_TRUE(logs.messages().empty()) << "a cancelled load is no failure of the file";
}

TEST_F(PaletteTemplateLoadTest, UnsupportedURLsAreRefusedWithoutTouchingTheFile) {
    // The contents are a good archive, so a refusal can only come from the name.
    writeFile("Work.zip", *PaletteTemplateFile::encodedData(pngArchive(), codec()));
    // Three different reasons to refuse: another extension, no extension, and the right extension
    // on a web address instead of a file.
    const Url urls[] = {fileURL("Work.zip"), fileURL("Work"),
                        *Url::parse("https://example.com/Work.zelmarvekpalettes")};
    for (const Url& url : urls) {
        logs.clear();
        auto loaded = load(url);
        EXPECT_EQ(sentenceOf(loaded), "Choose a .zelmarvekpalettes file.") << url.absoluteString();
        EXPECT_EQ(logs.messages(), std::vector<std::string>{"Cannot import palette templates from unsupported URL " +
                                                            url.absoluteString()});
    }
    // writeFile goes to the disk through std::ofstream and leaves no record in files, so the empty
    // list speaks for the loader alone. Access must not be claimed either.
    EXPECT_TRUE(files->calls().empty());
    EXPECT_EQ(starts, 0);
}

TEST_F(PaletteTemplateLoadTest, OversizeFileIsRefusedBeforeItIsRead) {
    const std::string path = fileURL("Huge.zelmarvekpalettes").path();
    writeFile("Huge.zelmarvekpalettes", {});
    // Extends the empty file to 1,073,741,825 bytes, one more than 1 GiB, without writing its
    // contents. The size alone has to cause the refusal.
    std::filesystem::resize_file(path, 1024ull * 1024 * 1024 + 1);
    auto loaded = load(fileURL("Huge.zelmarvekpalettes"));
    EXPECT_EQ(sentenceOf(loaded), "This palette file exceeds the supported archive size or file count.");
    EXPECT_FALSE(readAnything());
    EXPECT_EQ(stops, starts);
    // One line only: decoding never started, so it has nothing to log, unlike the damaged files
    // further down.
    EXPECT_EQ(logs.messages(), std::vector<std::string>{"Could not read palette templates at " + path + ": " +
                                                        loaded.error().debugDescription()});
}

TEST_F(PaletteTemplateLoadTest, FileThatGrowsPastTheLimitWhileReadIsTooLarge) {
    writeFile("Work.zelmarvekpalettes", *PaletteTemplateFile::encodedData(pngArchive(), codec()));
    // The file on disk is small and passes the size check. The injected EFBIG plays the part of a
    // file that grew afterwards, and must turn into the same sentence as an oversize file.
    files->fail("readFile", folder.path().string(), EFBIG);
    auto loaded = load(fileURL("Work.zelmarvekpalettes"));
    EXPECT_EQ(sentenceOf(loaded), "This palette file exceeds the supported archive size or file count.");
    EXPECT_EQ(stops, starts);
}

TEST_F(PaletteTemplateLoadTest, AnythingButARegularFileIsRefusedBeforeItIsOpened) {
    // Opening a FIFO for reading normally blocks until a writer appears, so a loader that opened
    // first and checked later would hang here.
    ASSERT_EQ(::mkfifo((folder / "Pipe.zelmarvekpalettes").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "Folder.zelmarvekpalettes");
    // The link is followed when the kind is named: the expected word is "a device", for its
    // target, not a link.
    std::filesystem::create_symlink("/dev/null", folder / "Null.zelmarvekpalettes");
    for (const auto& [name, what] :
         {std::pair{"Null.zelmarvekpalettes", "a device"}, std::pair{"Folder.zelmarvekpalettes", "a folder"},
          std::pair{"Pipe.zelmarvekpalettes", "a named pipe"}}) {
        logs.clear();
        auto loaded = load(fileURL(name));
        ASSERT_FALSE(loaded) << name;
        EXPECT_TRUE(loaded.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile)) << name;
        // The user is told what was chosen, not a bare error number.
        EXPECT_EQ(loaded.error().localizedDescription(), std::string("\u201C") + name +
                                                             "\u201D can\u2019t be imported because it is " + what +
                                                             ". Choose a palette templates file.");
        EXPECT_EQ(logs.messages(),
                  std::vector<std::string>{"Could not read palette templates at " + fileURL(name).path() + ": " +
                                           loaded.error().debugDescription()})
            << name;
    }
    EXPECT_FALSE(readAnything());
    EXPECT_EQ(stops, starts);
}

TEST_F(PaletteTemplateLoadTest, AFifoSwappedInAfterTheCheckIsRefusedWithoutBlocking) {
    const std::string path = fileURL("Work.zelmarvekpalettes").path();
    writeFile("Work.zelmarvekpalettes", *PaletteTemplateFile::encodedData(pngArchive(), codec()));
    // The swap happens as readFile begins, when the check on the kind of file has already passed.
    // The read itself must therefore cope with a FIFO; a plain blocking open would wait for a
    // writer that never comes.
    files->setBeforeOperation([path](const std::string& operation, const std::string&) {
        if (operation == "readFile") {
            std::filesystem::remove(path);
            // A failed ASSERT inside the lambda leaves the hook only, not the test, and the load
            // goes on with the path removed.
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        }
    });
    auto loaded = load(fileURL("Work.zelmarvekpalettes"));
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile));
    EXPECT_NE(loaded.error().localizedDescription().find("can\u2019t be imported"), std::string::npos);
    EXPECT_EQ(stops, starts);
}

TEST_F(PaletteTemplateLoadTest, DamagedFilesFailAndAreLoggedTwice) {
    const Bytes good = *PaletteTemplateFile::encodedData(pngArchive(), codec());
    const std::string invalidArchive =
        "This palette file contains an invalid ZIP archive, manifest, or icon reference.";
    struct Case {
        const char* name;
        Bytes contents;
        std::string sentence;
    };
    // Bytes the ZIP library cannot open name the file as no palettes file; the library's own
    // sentence ("Not a zip archive") tells the user nothing to do.
    const auto notAPalettesFile = [](const char* name) {
        return "\u201C" + std::string(name) +
               ".zelmarvekpalettes\u201D is not a Zelmar Vek palettes file. Choose a file that Zelmar Vek exported.";
    };
    // The sentence depends on how far reading gets. Half an archive has lost the directory at its
    // end and a PNG never had one, so the library cannot open either. A ZIP holding only
    // readme.txt opens but has no manifest. The empty file gets the invalid archive sentence as
    // well, although it is no ZIP.
    const Case cases[] = {
        {"truncated", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
         notAPalettesFile("truncated")},
        {"foreign", *codec().encodePNG(*ImageRepresentation::filled(2, 2, {0, 0, 0, 255})),
         notAPalettesFile("foreign")},
        {"foreign-zip", *PaletteTemplateZIP::makeArchiveData({{"readme.txt", Bytes{'h', 'i'}}}), invalidArchive},
        {"empty", {}, invalidArchive},
    };
    for (const Case& c : cases) {
        logs.clear();
        const std::string name = std::string(c.name) + ".zelmarvekpalettes";
        writeFile(name, c.contents);
        auto loaded = load(fileURL(name));
        ASSERT_FALSE(loaded) << c.name;
        EXPECT_EQ(sentenceOf(loaded), c.sentence) << c.name;
        const std::string failure = loaded.error().debugDescription();
        if (c.sentence != invalidArchive) {
            EXPECT_NE(failure.find("Not a zip archive"), std::string::npos) << "the log keeps the library's reason";
        }
        // The decoder logs first, without knowing the path; the loader then logs the same failure
        // with the path. The exact list pins both the order and the number of lines.
        EXPECT_EQ(logs.messages(), (std::vector<std::string>{"Could not decode palette template archive: " + failure,
                                                             "Could not read palette templates at " +
                                                                 fileURL(name).path() + ": " + failure}))
            << c.name;
    }
    EXPECT_EQ(stops, starts);
}

} // namespace
} // namespace zelmar
