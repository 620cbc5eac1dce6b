/*
 * Checks how palette templates are written to and read from a ZIP whose manifest.json names the
 * icon files stored beside it. Small archives are built in memory, encoded, and then either
 * inspected entry by entry or decoded and compared with the start. For damage, a good archive is
 * encoded, a callback changes its parsed manifest and raw entries, and the result is zipped again,
 * so the reader meets the defect in an otherwise well-formed file. Failures are compared as
 * document errors, which keeps a refused version or absent renderings apart from a generally
 * invalid archive.
 */
#include "items/customization/templates/palette_template_archive_format.h"

#include "foundation/json.h"
#include "foundation/logging/log_sink.h"
#include "foundation/text/text.h"
#include "items/customization/templates/palette_template_document_error.h"
#include "items/customization/templates/palette_template_zip.h"

#include "support/images/png_files.h"
#include "support/items/palette_template_archive_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace zelmar {
namespace {

using namespace testing::archive_values;

// The red value makes images differ: equal values give equal bytes, which the test of shared
// artwork relies on, and different values tell one asset's file from another's.
Bytes smallPNG(std::uint8_t red) {
    return *codec().encodePNG(*ImageRepresentation::filled(4, 4, {red, 0, 0, 255}));
}

// A template whose first item uses a PNG icon and whose second uses an Icon Composer icon.
PaletteTemplateArchive customIconArchive() {
    PaletteTemplate work;
    work.id = Uuid::random();
    work.name = "Work";
    PaletteTemplateSettings settings;
    settings.items = {PaletteItem::makeDivider(kFirstItem), PaletteItem::makeDivider(kSecondItem)};
    work.settings = settings;
    work.itemCustomizations = {iconFor(kFirstItem, {kPNGAsset, Format::png, false}),
                               iconFor(kSecondItem, {kIconAsset, Format::icon, false})};
    // The order of the assets matters to the tests below: record 0 of the manifest is the PNG and
    // record 1 the icon package. A plain image keeps its single file under an empty name, while a
    // package names its files and also carries renderings.
    return {1,
            {work},
            {{kPNGAsset, Format::png, {{"", smallPNG(1)}}, std::nullopt},
             {kIconAsset, Format::icon, {{"icon.json", Bytes{'{', '}'}}, {"Assets/a.png", smallPNG(2)}}, renderSet()}}};
}

// Makes one shortcut per element, where nullopt means a shortcut without artwork. The asset list
// stays empty because the artwork sits inside the items; turning it into icon entries is left to
// the encoder.
PaletteTemplateArchive shortcutArchive(std::vector<std::optional<Bytes>> artwork) {
    PaletteTemplate shortcuts;
    shortcuts.id = Uuid::random();
    shortcuts.name = "Shortcuts";
    PaletteTemplateSettings settings;
    for (auto& iconData : artwork) {
        settings.items.push_back(
            PaletteItem::makeShortcut(Uuid::random(), ShortcutReference{"id", "Run", std::nullopt, iconData}));
    }
    shortcuts.settings = settings;
    return {1, {shortcuts}, {}};
}

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

PaletteTemplateZIP::Entries entriesOf(const Bytes& data) {
    return *PaletteTemplateZIP::readEntries(data);
}

// Returns a parsed copy, so changing it has no effect on the entries until it is serialized and
// stored again.
PlistValue manifestOf(const PaletteTemplateZIP::Entries& entries) {
    return *parseJson(text(entries.at(std::string(PaletteTemplateZIP::kManifestEntryName))));
}

// The archive's bytes with its manifest and entries changed by `change`.
Bytes edited(const PaletteTemplateArchive& archive,
             const std::function<void(PlistDictionary&, PaletteTemplateZIP::Entries&)>& change) {
    auto entries = entriesOf(*PaletteTemplateZIP::encode(archive, codec()));
    PlistValue manifest = manifestOf(entries);
    change(*manifest.asDictionary(), entries);
    const std::string json = *writeJson(manifest);
    // The manifest is stored after the callback has run, so a callback must change it through the
    // dictionary; bytes it put under the manifest's own name would be overwritten here.
    entries[std::string(PaletteTemplateZIP::kManifestEntryName)] = Bytes(json.begin(), json.end());
    return *PaletteTemplateZIP::makeArchiveData(entries);
}

// The reference points into the manifest passed in, so it must not be used after the asset list
// grows or is replaced.
PlistDictionary& assetRecord(PlistDictionary& manifest, std::size_t index) {
    return *(*manifest.find("iconAssets")->asArray())[index].asDictionary();
}

PlistDictionary& firstItem(PlistDictionary& manifest) {
    PlistValue& paletteTemplate = manifest.find("templates")->asArray()->front();
    return *paletteTemplate.find("settings")->find("items")->asArray()->front().asDictionary();
}

// Works on manifests made from customIconArchive, where record 1 is the icon package; a plain
// image's record has no renderings to look into.
PlistArray& images(PlistDictionary& manifest) {
    return *assetRecord(manifest, 1).find("renderings")->asDictionary()->find("images")->asArray();
}

TEST(PaletteTemplateArchiveFormat, CustomIconsRoundTripAsNamedFiles) {
    const auto archive = customIconArchive();

    const auto data = PaletteTemplateZIP::encode(archive, codec());

    ASSERT_TRUE(data) << data.error().debugDescription();
    const auto entries = entriesOf(*data);
    const std::string png = "icons/" + lowercased(kPNGAsset.uuidString());
    const std::string icon = "icons/" + lowercased(kIconAsset.uuidString());
    // One manifest, one PNG, two package files (icon.json and Assets/a.png) and twenty rendered
    // images make 24 entries.
    EXPECT_EQ(entries.size(), 1U + 1U + 2U + 20U);
    EXPECT_EQ(entries.at(png + "/icon.png"), smallPNG(1));
    EXPECT_EQ(entries.at(icon + "/icon.icon/Assets/a.png"), smallPNG(2));
    EXPECT_TRUE(entries.contains(icon + "/rendered/Tinted Graphite Dark.png"));
    const std::string manifestText = text(entries.at("manifest.json"));
    // Paths in the manifest are written with plain slashes, not with the escaped form that JSON
    // also permits.
    EXPECT_EQ(manifestText.find("\\/"), std::string::npos);
    auto manifest = manifestOf(entries);
    const auto keys = manifest.asDictionary()->keys();
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    const auto& files = *assetRecord(*manifest.asDictionary(), 1).find("files")->asArray();
    // The file list comes out sorted by byte value, so the capital A of Assets/a.png precedes
    // icon.json although the fixture lists them the other way round.
    EXPECT_EQ(files, (PlistArray{PlistValue("Assets/a.png"), PlistValue("icon.json")}));
    const auto& first = *images(*manifest.asDictionary()).front().asDictionary();
    EXPECT_EQ(*first.find("appearance")->asString(), "Default");
    // An image without a tint leaves the key out altogether; the tintedDefault case below shows
    // that adding one to this image is refused.
    EXPECT_FALSE(first.contains("tint"));

    const auto decoded = PaletteTemplateZIP::decode(*data, codec());

    ASSERT_TRUE(decoded) << decoded.error().debugDescription();
    EXPECT_EQ(*decoded, archive);
    // The damaged manifests below are re-serialized the same way; untouched, one reads back.
    EXPECT_EQ(PaletteTemplateZIP::decode(edited(archive, [](auto&, auto&) {}), codec()), archive);
}

// Entries the manifest does not name are never inflated: a damaged one, which would fail the read
// if it were, leaves the document readable. A damaged entry that is named fails it.
TEST(PaletteTemplateArchiveFormat, OnlyTheEntriesTheManifestNamesAreInflated) {
    const auto archive = customIconArchive();
    auto entries = entriesOf(*PaletteTemplateZIP::encode(archive, codec()));
    // This name has the same form as a real icon path but carries an id that no record mentions,
    // so lying under icons/ is shown not to be enough for an entry to be read.
    const std::string unnamed = "icons/" + lowercased(Uuid::random().uuidString()) + "/icon.png";
    const std::string named = "icons/" + lowercased(kPNGAsset.uuidString()) + "/icon.png";
    entries["notes/unnamed.bin"] = Bytes(100'000, 0);
    entries[unnamed] = smallPNG(3);
    const Bytes data = *PaletteTemplateZIP::makeArchiveData(entries);

    for (const std::string& name : {std::string("notes/unnamed.bin"), unnamed}) {
        // Each round damages a fresh copy, so a failure can be traced to the one entry under test.
        Bytes damaged = data;
        // Without this check, a name that was not found would leave the data intact and the test
        // would pass without proving anything.
        ASSERT_TRUE(damageEntryChecksum(damaged, name)) << name;
        const auto decoded = PaletteTemplateZIP::decode(damaged, codec());
        ASSERT_TRUE(decoded) << name << ": " << decoded.error().debugDescription();
        EXPECT_EQ(*decoded, archive) << name;
    }
    Bytes damaged = data;
    ASSERT_TRUE(damageEntryChecksum(damaged, named));
    const auto decoded = PaletteTemplateZIP::decode(damaged, codec());
    ASSERT_FALSE(decoded);
    EXPECT_EQ(PaletteTemplateDocumentError::fromError(decoded.error()), PaletteTemplateDocumentError::invalidArchive());
}

TEST(PaletteTemplateArchiveFormat, TheWriterAlwaysWritesTheAssetListAndTheReaderNeedsIt) {
    const auto archive = shortcutArchive({std::nullopt});
    const auto entries = entriesOf(*PaletteTemplateZIP::encode(archive, codec()));
    // With no artwork there are no assets, yet the key is present with an empty array. The reader
    // tells an empty list from an absent one, as the second half shows.
    EXPECT_EQ(*manifestOf(entries).find("iconAssets"), PlistValue::array());
    // Zipping the untouched entries again still reads back, so the failure below comes from the
    // erased key and not from repacking.
    EXPECT_EQ(PaletteTemplateZIP::decode(*PaletteTemplateZIP::makeArchiveData(entries), codec()), archive);

    const auto data = edited(archive, [](PlistDictionary& manifest, auto&) { manifest.erase("iconAssets"); });
    const auto decoded = PaletteTemplateZIP::decode(data, codec());
    ASSERT_FALSE(decoded);
    EXPECT_EQ(PaletteTemplateDocumentError::fromError(decoded.error()), PaletteTemplateDocumentError::invalidArchive());
}

// The edited manifest has two faults besides its version. A missing iconAssets alone gives
// invalidArchive, as the test above shows, so getting unsupportedVersion(2) proves that the
// version is looked at first.
TEST(PaletteTemplateArchiveFormat, ANewerVersionIsRefusedBeforeAnythingElse) {
    const auto data = edited(customIconArchive(), [](PlistDictionary& manifest, auto&) {
        manifest.set("version", PlistValue(std::int64_t{2}));
        manifest.erase("iconAssets");
        manifest.erase("templates");
    });

    const auto decoded = PaletteTemplateZIP::decode(data, codec());

    ASSERT_FALSE(decoded);
    EXPECT_EQ(PaletteTemplateDocumentError::fromError(decoded.error()),
              PaletteTemplateDocumentError::unsupportedVersion(2));
}

// One way to spoil the encoded customIconArchive. The name becomes part of the test's name, so it
// must be unique in the table and consist of letters, digits or underscores.
struct DamagedManifest {
    const char* name;
    std::function<void(PlistDictionary&, PaletteTemplateZIP::Entries&)> change;
};

class PaletteTemplateArchiveDamage : public ::testing::TestWithParam<DamagedManifest> {};

TEST_P(PaletteTemplateArchiveDamage, IsAnInvalidArchive) {
    const auto decoded = PaletteTemplateZIP::decode(edited(customIconArchive(), GetParam().change), codec());

    ASSERT_FALSE(decoded);
    EXPECT_EQ(PaletteTemplateDocumentError::fromError(decoded.error()), PaletteTemplateDocumentError::invalidArchive())
        << decoded.error().debugDescription();
}

// Builds the fields a single-image record needs. The record of an icon package has a file list and
// renderings as well.
PlistValue record(const Uuid& id, const std::string& format, const std::string& path) {
    return PlistDictionary{
        {"id", PlistValue(id.uuidString())}, {"format", PlistValue(format)}, {"path", PlistValue(path)}};
}

INSTANTIATE_TEST_SUITE_P(
    PaletteTemplateArchiveFormat, PaletteTemplateArchiveDamage,
    ::testing::Values(
        DamagedManifest{"unusedAsset",
                        [](PlistDictionary& manifest, PaletteTemplateZIP::Entries& entries) {
                            // Record, path and entry all agree here; the defect is that no item
                            // refers to the asset. The reader is stricter on this point than
                            // PaletteTemplateArchive::validate, which accepts an unused asset.
                            const Uuid id = Uuid::random();
                            const std::string path = "icons/" + lowercased(id.uuidString()) + "/icon.png";
                            manifest.find("iconAssets")->asArray()->push_back(record(id, "png", path));
                            entries[path] = smallPNG(3);
                        }},
        DamagedManifest{"pathOfAnotherFormat",
                        [](PlistDictionary& manifest, auto&) { assetRecord(manifest, 0).set("format", "icns"); }},
        DamagedManifest{"missingEntry",
                        [](auto&, PaletteTemplateZIP::Entries& entries) {
                            // The manifest still names this path, so the record points to an entry
                            // that is no longer in the ZIP.
                            entries.erase("icons/" + lowercased(kPNGAsset.uuidString()) + "/icon.png");
                        }},
        DamagedManifest{"nineteenImages", [](PlistDictionary& manifest, auto&) { images(manifest).pop_back(); }},
        DamagedManifest{"sameVariantTwice",
                        [](PlistDictionary& manifest, auto&) { images(manifest)[1] = images(manifest)[0]; }},
        DamagedManifest{"tintedDefault", [](PlistDictionary& manifest,
                                            auto&) { images(manifest)[0].asDictionary()->set("tint", "Blue"); }},
        DamagedManifest{"packageFileClimbingOut",
                        [](PlistDictionary& manifest, PaletteTemplateZIP::Entries&) {
                            // A package's file names are relative to its own folder, and this one
                            // would lead out of it.
                            assetRecord(manifest, 1).find("files")->asArray()->push_back(PlistValue("../x"));
                        }},
        DamagedManifest{"iconDataInTheManifest",
                        [](PlistDictionary& manifest, auto&) {
                            // Artwork belongs in entries of its own, which the manifest refers to
                            // by id, so image data placed directly in an item makes the archive
                            // invalid.
                            firstItem(manifest).set("shortcut", PlistDictionary{{"iconData", PlistValue("AA==")}});
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteTemplateArchiveFormat, ATiffAssetCannotBeACustomIcon) {
    const auto data = edited(customIconArchive(), [](PlistDictionary& manifest, PaletteTemplateZIP::Entries& entries) {
        const std::string path = "icons/" + lowercased(kPNGAsset.uuidString()) + "/icon.tiff";
        // The whole record is replaced so that its format, its path and the added entry agree.
        // Changing the format alone would leave a path that ends in icon.png, which is the
        // pathOfAnotherFormat case.
        assetRecord(manifest, 0) = *record(kPNGAsset, "tiff", path).asDictionary();
        entries[path] = smallPNG(1);
    });

    const auto decoded = PaletteTemplateZIP::decode(data, codec());

    ASSERT_FALSE(decoded);
    EXPECT_EQ(PaletteTemplateDocumentError::fromError(decoded.error()), PaletteTemplateDocumentError::invalidArchive());
}

TEST(PaletteTemplateArchiveFormat, IdenticalArtworkIsStoredOnceAndComesBack) {
    const auto archive = shortcutArchive({smallPNG(5), smallPNG(5), smallPNG(6)});

    const auto data = PaletteTemplateZIP::encode(archive, codec());

    ASSERT_TRUE(data) << data.error().debugDescription();
    const auto entries = entriesOf(*data);
    // Three shortcuts share two different images, 5 twice and 6 once, so the ZIP holds the
    // manifest and two image files.
    EXPECT_EQ(entries.size(), 3U);
    const auto manifestText = text(entries.at("manifest.json"));
    EXPECT_EQ(manifestText.find("iconData"), std::string::npos);
    // Equality also covers the asset list, which is empty in the original. Decoding must therefore
    // put the bytes back into all three shortcuts and not report the stored images as custom icon
    // assets.
    EXPECT_EQ(PaletteTemplateZIP::decode(*data, codec()), archive);
}

TEST(PaletteTemplateArchiveFormat, ArtworkThatIsNoImageIsLeftOutWithALogLine) {
    // The capture has to exist before encoding starts, or the message would be missed.
    LogCapture logs;
    const auto data = PaletteTemplateZIP::encode(shortcutArchive({Bytes{1, 2, 3}}), codec());

    ASSERT_TRUE(data) << data.error().debugDescription();
    ASSERT_EQ(logs.messages().size(), 1U);
    EXPECT_TRUE(logs.messages()[0].starts_with(
        "Omitting unreadable cached artwork from palette export for template Shortcuts ("))
        << logs.messages()[0];
    const auto decoded = PaletteTemplateZIP::decode(*data, codec());
    ASSERT_TRUE(decoded) << decoded.error().debugDescription();
    // Only the artwork is lost: the export succeeds and the shortcut itself is still there, with
    // no icon data.
    EXPECT_FALSE(decoded->templates[0].settings.decoded()->items[0].shortcut->iconData);
}

// Artwork is read as the icon decoder reads an icon: one larger than its bound is refused from its
// header, as no image, both when it is written and when it is read.
TEST(PaletteTemplateArchiveFormat, ArtworkOverTheIconBoundIsNoImage) {
    // The image is one pixel high, so both its width and its total pixel count are exactly one
    // over the limit. It is a real PNG, which leaves size as the reason for refusing it.
    const Bytes tooLarge = test_support::oneBitPNGOfZeros(platform::kMaxIconSourcePixels + 1, 1);
    LogCapture logs;
    const auto written = PaletteTemplateZIP::encode(shortcutArchive({tooLarge}), codec());
    ASSERT_TRUE(written) << written.error().debugDescription();
    ASSERT_EQ(logs.messages().size(), 1U);
    EXPECT_TRUE(logs.messages()[0].starts_with("Omitting unreadable cached artwork from palette export"));

    // The writer would leave this image out, so a small one is encoded first and its bytes are
    // then swapped under the path the manifest names. Unlike the writer, which drops the image and
    // goes on, the reader refuses the whole document.
    const auto data = edited(shortcutArchive({smallPNG(5)}), [&](PlistDictionary& manifest, auto& entries) {
        entries[*assetRecord(manifest, 0).find("path")->asString()] = tooLarge;
    });
    const auto decoded = PaletteTemplateZIP::decode(data, codec());
    ASSERT_FALSE(decoded);
    EXPECT_EQ(PaletteTemplateDocumentError::fromError(decoded.error()), PaletteTemplateDocumentError::invalidArchive());
}

TEST(PaletteTemplateArchiveFormat, ADanglingArtworkReferenceIsInvalid) {
    auto archive = shortcutArchive({std::nullopt});
    const auto data = edited(archive, [](PlistDictionary& manifest, auto&) {
        // The shortcut was written without artwork, so the asset list is empty and this random id
        // cannot match a record.
        firstItem(manifest).find("shortcut")->asDictionary()->set("iconAssetID", Uuid::random().uuidString());
    });

    const auto decoded = PaletteTemplateZIP::decode(data, codec());

    ASSERT_FALSE(decoded);
    EXPECT_EQ(PaletteTemplateDocumentError::fromError(decoded.error()), PaletteTemplateDocumentError::invalidArchive());
}

TEST(PaletteTemplateArchiveFormat, AnIconComposerAssetWithoutRenderingsCannotBeWritten) {
    auto archive = customIconArchive();
    // Asset 1 is the icon package. Encoding reports invalidRenderings and produces no data,
    // whereas unreadable shortcut artwork is merely left out.
    archive.iconAssets[1].renderings.reset();

    const auto data = PaletteTemplateZIP::encode(archive, codec());

    ASSERT_FALSE(data);
    EXPECT_EQ(PaletteTemplateDocumentError::fromError(data.error()), PaletteTemplateDocumentError::invalidRenderings());
}

} // namespace
} // namespace zelmar
