/*
 * Checks that a set of Icon Composer renderings is accepted whole or not at all, when validated,
 * written and read back. A set is metadata plus one PNG for each variant, and on disk it takes two
 * forms: one with a metadata.json that carries the system version, and one with a marker file
 * where the caller supplies it. Most tests start from completeSet(), spoil or drop one thing and
 * look at the error, which tells an invalid set from a file-system failure. The real Linux codec
 * and file system are used on a temporary folder.
 */
#include "items/customization/icons/icon_composer_render_set.h"

#include "foundation/json.h"
#include "items/customization/templates/palette_template_document_error.h"
#include "model/customization/icon_composer_variant.h"
#include "platform/linux/images/linux_image_codec.h"
#include "platform/linux/linux_file_system.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zelmar {
namespace {

namespace fs = std::filesystem;

// Built once so that tests can compare the complete error with it, not just its domain.
const Error kInvalidRenderings = PaletteTemplateDocumentError::invalidRenderings().toError();

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Bytes filledPNG(int width, int height) {
    // A failed encoding gives empty bytes, which no set accepts, so it shows up as a failing test
    // and not as a crash.
    const platform::linux_host::LinuxImageCodec codec;
    auto encoded = codec.encodePNG(*ImageRepresentation::filled(width, height, {40, 80, 120, 255}));
    return encoded ? *encoded : Bytes{};
}

// One valid rendering, encoded once and shared by every file of a set.
const Bytes& rendering() {
    // The static keeps a set cheap: the 1024 by 1024 image is encoded on first use and then copied
    // into the twenty entries.
    static const Bytes bytes = filledPNG(1024, 1024);
    return bytes;
}

// Builds the smallest set that passes validation: a rendering under each variant's file name,
// rendering version 3 and sides of 1024. The system version is a parameter so that a test can tell
// a stored value from the usual 26.
IconComposerRenderSet completeSet(std::int64_t macOSMajorVersion = 26) {
    IconComposerRenderSet renderSet{{macOSMajorVersion, 3, 1024, 1024}, {}};
    for (const auto& variant : IconComposerVariant::allVariants()) {
        renderSet.files.emplace(variant.renderingFileName(), rendering());
    }
    return renderSet;
}

// A file that can't be opened yields empty bytes, not an error.
Bytes fileBytes(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), {});
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream stream(path, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, so the names are sorted to make comparisons
    // stable.
    std::sort(names.begin(), names.end());
    return names;
}

class IconComposerRenderSetTest : public testing::Test {
protected:
    std::string folder(const std::string& name) const { return (temporary / name).string(); }

    // A folder of a complete set with `marker` under `markerName`, written without the code under
    // test, which would validate every image first.
    std::string setFolder(std::string_view markerName, const Bytes& marker) const {
        // The folder name is fixed, so a second call within one test writes over the first set.
        // The output streams truncate, which lets a loop swap one marker for another without
        // leftovers.
        const auto path = temporary / "macOS26";
        fs::create_directories(path);
        for (const auto& [name, bytes] : completeSet().files) {
            writeFile(path / name, bytes);
        }
        writeFile(path / markerName, marker);
        return path.string();
    }
    // A folder in the manifest form, as the Icon Composer renderer leaves it.
    std::string manifestFolder(const Bytes& manifest) const { return setFolder("manifest.txt", manifest); }
    std::string metadataFolder(std::string_view json) const { return setFolder("metadata.json", bytesOf(json)); }

    test_support::TemporaryFolder temporary;
    platform::linux_host::LinuxFileSystem fileSystem;
    platform::linux_host::LinuxImageCodec codec;
};

TEST(IconComposerVariant, TheTwentyVariantsAreNamedInTheirFixedOrder) {
    std::vector<std::string> names;
    for (const auto& variant : IconComposerVariant::allVariants()) {
        names.push_back(variant.renderingFileName());
        // A tint is present exactly when the appearance is a tinted one. The count follows: four
        // plain appearances, plus eight tints in light and dark, make twenty.
        EXPECT_EQ(variant.tint.has_value(), IconComposerVariant::isTinted(variant.appearance));
    }
    EXPECT_THAT(names, testing::ElementsAre(
                           "Default.png", "Dark.png", "Clear Light.png", "Clear Dark.png", "Tinted Blue Light.png",
                           "Tinted Purple Light.png", "Tinted Pink Light.png", "Tinted Red Light.png",
                           "Tinted Orange Light.png", "Tinted Yellow Light.png", "Tinted Green Light.png",
                           "Tinted Graphite Light.png", "Tinted Blue Dark.png", "Tinted Purple Dark.png",
                           "Tinted Pink Dark.png", "Tinted Red Dark.png", "Tinted Orange Dark.png",
                           "Tinted Yellow Dark.png", "Tinted Green Dark.png", "Tinted Graphite Dark.png"));
    EXPECT_EQ(rawValue(IconComposerAppearance::clearLight), "ClearLight");
    EXPECT_EQ(fromRawValue<IconComposerTint>("Graphite"), IconComposerTint::graphite);
}

TEST(IconComposerRenderSet, TheManifestMarkerIsTheVersionedLine) {
    // The newline at the end belongs to the marker, as the exact-match test below confirms.
    EXPECT_EQ(IconComposerRenderSet::manifestMarker(), bytesOf("Zelmar Icon Composer PNG set 3\n"));
}

// One way to spoil a complete set, with a label for the failure message.
struct BrokenSet {
    const char* what;
    std::function<void(IconComposerRenderSet&)> breakIt;
};

TEST_F(IconComposerRenderSetTest, AnythingLessThanACompleteSetIsRefusedWhole) {
    const BrokenSet cases[] = {
        {"no operating-system version", [](auto& set) { set.metadata.macOSMajorVersion = 0; }},
        {"rendering version 0", [](auto& set) { set.metadata.renderingVersion = 0; }},
        {"width 1023", [](auto& set) { set.metadata.pixelWidth = 1023; }},
        {"height 2048", [](auto& set) { set.metadata.pixelHeight = 2048; }},
        {"an extra file", [](auto& set) { set.files.emplace("Notes.png", rendering()); }},
        {"a missing file", [](auto& set) { set.files.erase("Tinted Graphite Dark.png"); }},
        {"an image of 1024 by 1023", [](auto& set) { set.files["Dark.png"] = filledPNG(1024, 1023); }},
        {"a JPEG", [](auto& set) { set.files["Dark.png"] = Bytes{0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F'}; }},
        {"a truncated PNG",
         [](auto& set) {
             // Half the bytes still include the header with the right dimensions, so a check of
             // the size alone would let this through; the image has to be decoded.
             auto& bytes = set.files["Tinted Red Light.png"];
             bytes.resize(bytes.size() / 2);
         }},
        {"an empty file", [](auto& set) { set.files["Default.png"].clear(); }},
    };
    for (const auto& [what, breakIt] : cases) {
        // Built afresh for each case, so one defect can't hide behind another.
        auto renderSet = completeSet();
        breakIt(renderSet);
        const auto valid = renderSet.validate(codec);
        ASSERT_FALSE(valid) << what;
        // The same error stands for all the defects, so a caller learns that the set is unusable
        // but not which part.
        EXPECT_EQ(valid.error(), kInvalidRenderings) << what;
    }
}

TEST_F(IconComposerRenderSetTest, ASetReadsBackAsWritten) {
    // A version other than the default 26 proves that reading takes it from the stored metadata.
    const auto renderSet = completeSet(15);
    // The parent folder doesn't exist yet, so write() has to create the whole path.
    const auto path = folder("Library/portable");
    ASSERT_TRUE(renderSet.write(path, fileSystem, codec));

    auto expectedNames = namesIn(path);
    // Twenty renderings and the metadata file.
    EXPECT_EQ(expectedNames.size(), 21u);
    EXPECT_THAT(expectedNames, testing::Contains("metadata.json"));
    const auto metadata = fileBytes(fs::path(path) / "metadata.json");
    const auto json = parseJson(std::string_view(reinterpret_cast<const char*>(metadata.data()), metadata.size()));
    ASSERT_TRUE(json);
    EXPECT_EQ(json->asDictionary()->keys(),
              (std::vector<std::string>{"macOSMajorVersion", "renderingVersion", "pixelWidth", "pixelHeight"}));

    const auto read = IconComposerRenderSet::read(path, std::nullopt, fileSystem, codec);
    ASSERT_TRUE(read) << read.error().debugDescription();
    EXPECT_EQ(*read, renderSet);
}

TEST_F(IconComposerRenderSetTest, MetadataWithoutARenderingVersionReadsAsTheCurrentOne) {
    const auto path = folder("set");
    ASSERT_TRUE(completeSet().write(path, fileSystem, codec));
    // Replaces the written metadata with one that lacks renderingVersion. The reader fills in 3,
    // so such a folder passes as current.
    writeFile(fs::path(path) / "metadata.json",
              bytesOf(R"({"macOSMajorVersion":26,"pixelWidth":1024,"pixelHeight":1024})"));

    const auto read = IconComposerRenderSet::read(path, std::nullopt, fileSystem, codec);
    ASSERT_TRUE(read) << read.error().debugDescription();
    EXPECT_EQ(read->metadata, (IconComposerRenderSet::Metadata{26, 3, 1024, 1024}));
}

// Here pixelHeight is absent. Unlike the rendering version it has no default, so decoding fails
// with an error of the cocoa domain, before the set's own validation could report
// invalidRenderings.
TEST_F(IconComposerRenderSetTest, MetadataMissingARequiredKeyIsADecodingFailure) {
    const auto path = metadataFolder(R"({"macOSMajorVersion":26,"pixelWidth":1024})");

    const auto read = IconComposerRenderSet::read(path, std::nullopt, fileSystem, codec);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().domain, ErrorDomain::cocoa);
    EXPECT_NE(read.error(), kInvalidRenderings);
}

TEST_F(IconComposerRenderSetTest, TheManifestFormTakesItsVersionFromTheCaller) {
    const auto path = manifestFolder(IconComposerRenderSet::manifestMarker());
    // The marker says nothing about the operating system, so the 26 in the result is the argument
    // passed here. The rendering version and the sides are filled in by the reader.
    const auto read = IconComposerRenderSet::read(path, 26, fileSystem, codec);
    ASSERT_TRUE(read) << read.error().debugDescription();
    EXPECT_EQ(read->metadata, (IconComposerRenderSet::Metadata{26, 3, 1024, 1024}));
    EXPECT_EQ(read->files, completeSet().files);
}

TEST_F(IconComposerRenderSetTest, OnlyTheExactMarkerMakesAManifest) {
    // The near misses are the marker without its newline, with one too many, with an earlier
    // number, and an empty file. The images are valid in each case, so the marker alone causes the
    // refusal.
    for (const auto& manifest :
         {bytesOf("Zelmar Icon Composer PNG set 3"), bytesOf("Zelmar Icon Composer PNG set 3\n\n"),
          bytesOf("Zelmar Icon Composer PNG set 2\n"), Bytes{}}) {
        const auto read = IconComposerRenderSet::read(manifestFolder(manifest), 26, fileSystem, codec);
        ASSERT_FALSE(read) << manifest.size();
        EXPECT_EQ(read.error(), kInvalidRenderings) << manifest.size();
    }
}

TEST_F(IconComposerRenderSetTest, AMissingRenderingIsTheFileSystemsFailure) {
    const auto path = manifestFolder(IconComposerRenderSet::manifestMarker());
    // The reader opens the files by their expected names, so a gap surfaces as ENOENT from the
    // file system and not as invalidRenderings, which is what validating a set in memory gives for
    // the same gap.
    fs::remove(fs::path(path) / "Tinted Graphite Dark.png");
    const auto read = IconComposerRenderSet::read(path, 26, fileSystem, codec);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is(ErrorDomain::posix, ENOENT)) << read.error().debugDescription();
}

TEST_F(IconComposerRenderSetTest, AnInterruptedWriteLacksMetadataAndFailsToRead) {
    const auto path = fs::path(folder("set"));
    fs::create_directories(path);
    const Bytes existing = bytesOf("someone else's file");
    // The file in the way is one the writer will reach partway, as it goes through the names in
    // sorted order.
    writeFile(path / "Default.png", existing);

    const auto written = completeSet().write(path.string(), fileSystem, codec);
    ASSERT_FALSE(written);
    // Files are created exclusively, so an existing one stops the write and keeps its contents.
    EXPECT_TRUE(written.error().is(ErrorDomain::posix, EEXIST)) << written.error().debugDescription();
    // Written in name order: the files before "Default.png" stay, nothing after it is written.
    EXPECT_THAT(namesIn(path), testing::ElementsAre("Clear Dark.png", "Clear Light.png", "Dark.png", "Default.png"));
    EXPECT_EQ(fileBytes(path / "Default.png"), existing);

    // The metadata is written after the images, so a folder left half done has none, and reading
    // it fails with ENOENT. Were it written first, a partial set would look like a finished one.
    const auto read = IconComposerRenderSet::read(path.string(), std::nullopt, fileSystem, codec);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is(ErrorDomain::posix, ENOENT));
}

// Validation comes before any change on disk: the folder itself must not appear, so a refused set
// leaves nothing to clean up.
TEST_F(IconComposerRenderSetTest, AnInvalidSetWritesNothing) {
    auto renderSet = completeSet();
    renderSet.files.erase("Default.png");
    const auto path = folder("never");
    const auto written = renderSet.write(path, fileSystem, codec);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), kInvalidRenderings);
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
} // namespace zelmar
