/*
 * Covers the way custom icon assets leave the store as CustomIconArchiveAsset values and come back
 * under new IDs. Export tests import sources, call archiveAssets and inspect the sorted result;
 * restore tests hand archive values to importArchivedAssets and look at the custom icon folder
 * afterwards. A restore is all or nothing: after a refusal, a cancellation or a file failure,
 * neither assets nor .import- staging folders may remain. The fixture's faultyFiles injects
 * failures at chosen file operations, and the log lines are checked along with the returned error.
 */
#include "items/customization/icons/custom_icon_asset_archiver.h"

#include "support/items/custom_icon_asset_fixture.h"
#include "support/uuids.h"

#include "items/customization/templates/palette_template_document_error.h"
#include "model/customization/icon_composer_variant.h"

#include <algorithm>

namespace zelmar {
namespace {

using Format = CustomIconAssetFormat;
using StoreErrorKind = CustomIconAssetStoreError::Kind;

class CustomIconAssetArchiveTest : public testing::CustomIconAssetTest {
protected:
    // Gives every variant the same green 1024 by 1024 image, encoded once because the bytes are
    // static. The version 26 in the metadata matches the folder importPackage writes to, so a set
    // read back from there can be compared with this one as a whole.
    static IconComposerRenderSet renderSet() {
        static const Bytes rendering = *platform::linux_host::LinuxImageCodec().encodePNG(
            *ImageRepresentation::filled(1024, 1024, {0, 128, 0, 255}));
        IconComposerRenderSet set;
        set.metadata.macOSMajorVersion = 26;
        for (const auto& variant : IconComposerVariant::allVariants()) {
            set.files[variant.renderingFileName()] = rendering;
        }
        return set;
    }

    CustomIconAssetReference importImage(const std::string& name, const Bytes& bytes) {
        auto reference = store->importAssetOnContext(writeSource(name, bytes), true);
        EXPECT_TRUE(reference) << reference.error().debugDescription();
        return *reference;
    }

    // A stored Icon Composer asset with a layer image and, when asked, the renderings of macOS 26.
    CustomIconAssetReference importPackage(const std::string& name, bool rendered) {
        const Url source = writePackage(name, "{}");
        // The layer goes into the source package before the import, so the stored asset holds two
        // files, icon.json and Assets/a.png.
        writeFile(std::filesystem::path(source.path()) / "Assets" / "a.png", pngBytes());
        auto reference = store->importAssetOnContext(source, true);
        EXPECT_TRUE(reference) << reference.error().debugDescription();
        if (rendered) {
            // The renderer's manifest form, as the Icon Composer support leaves it.
            const std::filesystem::path folder = store->renderingDirectoryURL(*reference, 26).path();
            // Renderings are placed in the store's own folder for version 26 after the import,
            // since that folder is found through the new reference.
            for (const auto& [name, bytes] : renderSet().files) {
                writeFile(folder / name, bytes);
            }
            writeFile(folder / std::string(IconComposerRenderSet::kManifestFileName),
                      IconComposerRenderSet::manifestMarker());
        }
        return *reference;
    }

    // Puts the bytes under the empty name, the only layout an image asset may have, and leaves the
    // renderings unset.
    static CustomIconArchiveAsset imageAsset(const std::string& id, Format format, Bytes bytes) {
        return CustomIconArchiveAsset{test_support::uuidFromString(id), format, {{"", std::move(bytes)}}, std::nullopt};
    }

    // Passing no render set gives a package that a restore has to refuse; a complete one makes it
    // restorable.
    static CustomIconArchiveAsset packageAsset(const std::string& id, std::optional<IconComposerRenderSet> renders) {
        return CustomIconArchiveAsset{test_support::uuidFromString(id),
                                      Format::icon,
                                      {{"icon.json", toBytes("{}")}, {"Assets/a.png", pngBytes()}},
                                      std::move(renders)};
    }

    // What the custom icon folder holds besides staging leftovers, which must not be there either.
    std::set<std::string> storedNames() const {
        // A refused restore may end before the folder is created, so a missing folder counts as
        // empty.
        return std::filesystem::exists(rootPath()) ? rootEntries() : std::set<std::string>{};
    }

    // The returned map goes from the ID in the archive to the reference of the newly stored asset.
    Expected<std::map<Uuid, CustomIconAssetReference>, Error>
    restore(const std::vector<CustomIconArchiveAsset>& assets) {
        return run(store->importArchivedAssets(assets));
    }

    // Answers nullopt for an error that is not a store error, which lets a table row expect
    // exactly that.
    static std::optional<StoreErrorKind> storeErrorKind(const Error& error) {
        const auto storeError = CustomIconAssetStoreError::from(error);
        return storeError ? std::optional(storeError->kind) : std::nullopt;
    }
};

const char* const kFirstID = "11111111-1111-4111-8111-111111111111";
const char* const kSecondID = "22222222-2222-4222-8222-222222222222";

TEST_F(CustomIconAssetArchiveTest, AnEmptySetArchivesToNothingWithoutALogLine) {
    auto archived = run(store->archiveAssets({}, 26));

    ASSERT_TRUE(archived);
    EXPECT_TRUE(archived->empty());
    EXPECT_TRUE(logLines().empty());
}

TEST_F(CustomIconAssetArchiveTest, AssetsRoundTripThroughAnArchiveUnderNewIDs) {
    const auto png = importImage("photo.png", pngBytes());
    const auto icns = importImage("family.icns", icnsBytes());
    const auto icon = importPackage("logo.icon", true);

    // The fourth reference repeats the PNG's ID and format and differs only in its squircle flag.
    // Three archived assets are expected, so the two must merge into one.
    auto archived =
        run(store->archiveAssets({png, icns, icon, CustomIconAssetReference{png.id, png.format, true}}, 26));

    ASSERT_TRUE(archived) << archived.error().debugDescription();
    ASSERT_EQ(archived->size(), 3U);
    // The order follows the UUID text, which makes the archive independent of the order of the
    // references.
    EXPECT_TRUE(std::is_sorted(archived->begin(), archived->end(), [](const auto& left, const auto& right) {
        return left.id.uuidString() < right.id.uuidString();
    }));
    for (const auto& asset : *archived) {
        if (asset.format == Format::icon) {
            EXPECT_EQ(asset.files,
                      (std::map<std::string, Bytes>{{"Assets/a.png", pngBytes()}, {"icon.json", toBytes("{}")}}));
            EXPECT_EQ(asset.renderings, renderSet());
        } else {
            EXPECT_EQ(asset.files.at(""), asset.format == Format::png ? pngBytes() : icnsBytes());
            EXPECT_FALSE(asset.renderings);
        }
    }

    auto restored = restore(*archived);

    ASSERT_TRUE(restored) << restored.error().debugDescription();
    ASSERT_EQ(restored->size(), 3U);
    CustomIconAssetStore::References fresh;
    // Restoring never reuses the archived ID, and the squircle flag comes back as false because
    // the archive value doesn't carry it.
    for (const auto& asset : *archived) {
        const auto& reference = restored->at(asset.id);
        EXPECT_NE(reference.id, asset.id);
        EXPECT_EQ(reference.format, asset.format);
        EXPECT_FALSE(reference.squircleScale);
        fresh.insert(reference);
    }
    const auto& newIcon = restored->at(icon.id);
    // Restored renderings live in the portable folder with a metadata.json, unlike the manifest
    // form that importPackage wrote.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(store->portableRenderingDirectoryURL(newIcon).path()) /
                                        "metadata.json"));
    const auto entries = rootEntries();
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(),
                             [](const std::string& name) { return name.starts_with(".import-"); }));

    // Asks for version 27 although the set was rendered for 26. The comparison below includes the
    // metadata, so the portable set must be found and must still say 26.
    auto again = run(store->archiveAssets(fresh, 27));
    ASSERT_TRUE(again) << again.error().debugDescription();
    for (const auto& asset : *again) {
        // IDs changed in the restore, so the first archive's entry is looked up through the map
        // from old to new. Positions can't be compared, as the new IDs may sort differently.
        const auto original = std::find_if(archived->begin(), archived->end(), [&](const auto& candidate) {
            return restored->at(candidate.id).id == asset.id;
        });
        ASSERT_NE(original, archived->end());
        EXPECT_EQ(asset.files, original->files);
        EXPECT_EQ(asset.renderings, original->renderings);
    }
}

TEST_F(CustomIconAssetArchiveTest, OneIDUnderTwoFormatsIsRefused) {
    const auto png = importImage("photo.png", pngBytes());

    // Unlike a differing squircle flag, a second format for the same ID is a contradiction, and
    // the error names that ID.
    auto archived = run(store->archiveAssets({png, CustomIconAssetReference{png.id, Format::icns, false}}, 26));

    ASSERT_FALSE(archived);
    EXPECT_EQ(CustomIconAssetStoreError::from(archived.error()),
              (CustomIconAssetStoreError{StoreErrorKind::invalidArchive, png.id.uuidString()}));
    EXPECT_TRUE(logLines().back().starts_with("Could not archive custom-icon assets: "));
}

TEST_F(CustomIconAssetArchiveTest, AnIconComposerAssetNeedsACompleteRenderSet) {
    const auto icon = importPackage("logo.icon", false);
    const auto incomplete = std::filesystem::path(store->renderingDirectoryURL(icon, 26).path());
    // One rendering out of the whole set, and no manifest, makes the folder exist but be
    // incomplete.
    writeFile(incomplete / "Default.png", pngBytes());

    auto archived = run(store->archiveAssets({icon}, 26));

    ASSERT_FALSE(archived);
    EXPECT_EQ(PaletteTemplateDocumentError::fromError(archived.error()),
              PaletteTemplateDocumentError::invalidRenderings());
    const auto lines = logLines();
    // The first line comes from passing over the folder, the second from the archive call that
    // then has no renderings to use.
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_TRUE(lines[0].starts_with("Ignoring incomplete icon renderings at " + incomplete.string()));
    EXPECT_TRUE(lines[1].starts_with("Could not archive custom-icon assets: "));
}

TEST_F(CustomIconAssetArchiveTest, ADeletedImagePassesTheFileSystemsFailureOn) {
    const auto kept = importImage("kept.png", pngBytes());
    const auto png = importImage("photo.png", pngBytes());
    // The file is removed behind the store's back, so the reference is still well formed and the
    // failure shows up only on reading. ENOENT must reach the caller as a posix error, not wrapped
    // in a store error.
    std::filesystem::remove(store->assetURL(png).path());

    auto archived = run(store->archiveAssets({kept, png}, 26));

    ASSERT_FALSE(archived);
    EXPECT_FALSE(CustomIconAssetStoreError::from(archived.error()));
    EXPECT_TRUE(archived.error().is(ErrorDomain::posix, ENOENT)) << archived.error().debugDescription();
    EXPECT_TRUE(logLines().back().starts_with("Could not archive custom-icon assets: "));
}

TEST_F(CustomIconAssetArchiveTest, PackageFilesRefusesAnythingButFilesAndFolders) {
    const Url package = writePackage("logo.icon", "{}");
    writeFile(std::filesystem::path(package.path()) / "Assets" / "deep" / "a.png", pngBytes());
    const auto link = std::filesystem::path(package.path()) / "Assets" / "link.png";

    // The two entries are icon.json and Assets/deep/a.png. Folders are walked but not listed
    // themselves, and keys are paths relative to the package.
    auto files = CustomIconAssetArchiver(*store).packageFiles(package);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->size(), 2U);
    EXPECT_TRUE(files->contains("Assets/deep/a.png"));

    // One symbolic link makes the whole call fail, even beside valid files, and the error carries
    // the link's full path.
    std::filesystem::create_symlink("/etc/hostname", link);
    files = CustomIconAssetArchiver(*store).packageFiles(package);
    ASSERT_FALSE(files);
    EXPECT_EQ(CustomIconAssetStoreError::from(files.error()),
              (CustomIconAssetStoreError{StoreErrorKind::invalidArchive, link.string()}));
}

TEST_F(CustomIconAssetArchiveTest, APackageIsWrittenFileByFileBeforeItIsChecked) {
    // The archive holds only file paths, so the Assets folder has to be made from the path
    // "Assets/a.png".
    auto restored = restore({packageAsset(kFirstID, renderSet())});

    ASSERT_TRUE(restored) << restored.error().debugDescription();
    const auto package = std::filesystem::path(store->assetURL(restored->begin()->second).path());
    EXPECT_TRUE(std::filesystem::is_directory(package / "Assets"));
    EXPECT_EQ(readFile(Url::fileURL((package / "Assets" / "a.png").string(), DirectoryHint::notDirectory)), pngBytes());
    EXPECT_EQ(readFile(Url::fileURL((package / "icon.json").string(), DirectoryHint::notDirectory)), toBytes("{}"));
}

// Archives that must be refused whole, with nothing left in the custom icon folder.
struct RefusedArchive {
    const char* name;
    std::vector<CustomIconArchiveAsset> assets;
    // Stays nullopt when the refusal is not a store error, as for missing renderings, where
    // invalidRenderings is true instead.
    std::optional<StoreErrorKind> storeError;
    bool invalidRenderings;
};

class RefusedArchiveTest : public CustomIconAssetArchiveTest, public ::testing::WithParamInterface<RefusedArchive> {};

TEST_P(RefusedArchiveTest, LeavesNoAssetBehind) {
    const RefusedArchive& c = GetParam();

    auto restored = restore(c.assets);

    ASSERT_FALSE(restored);
    EXPECT_EQ(storeErrorKind(restored.error()), c.storeError) << restored.error().debugDescription();
    // Compares two truth values, so rows with false also prove that the error is not the
    // renderings one.
    EXPECT_EQ(PaletteTemplateDocumentError::fromError(restored.error()) ==
                  PaletteTemplateDocumentError::invalidRenderings(),
              c.invalidRenderings);
    EXPECT_EQ(storedNames(), std::set<std::string>{});
    EXPECT_TRUE(logLines().back().starts_with("Could not import archived custom-icon assets: "));
    // The packageClimbingOut row names a file "../../escape"; nothing called that may turn up
    // above the custom icon folder.
    EXPECT_FALSE(std::filesystem::exists(root.path() / "Support" / "escape"));
}

// Replaces the whole file map and keeps the ID, format and renderings.
CustomIconArchiveAsset withFiles(CustomIconArchiveAsset asset, std::map<std::string, Bytes> files) {
    asset.files = std::move(files);
    return asset;
}

// The parameter rows are built outside any fixture object, so they take their image from a
// namespace constant.
const Bytes kPNG =
    *platform::linux_host::LinuxImageCodec().encodePNG(*ImageRepresentation::filled(4, 4, {0, 0, 255, 255}));

// Rows with two assets put a valid PNG first, so the refusal caused by the second must also leave
// no trace of the first. In repeatedID both assets are valid alone and only the shared ID is
// wrong.
INSTANTIATE_TEST_SUITE_P(
    CustomIconAssetRestore, RefusedArchiveTest,
    ::testing::Values(
        RefusedArchive{
            "namedImageFile",
            {withFiles(CustomIconArchiveAsset{*Uuid::fromString(kFirstID), Format::png, {}, {}}, {{"Icon.png", kPNG}})},
            StoreErrorKind::invalidArchive,
            false},
        RefusedArchive{"secondUndecodable",
                       {CustomIconArchiveAsset{*Uuid::fromString(kFirstID), Format::png, {{"", kPNG}}, {}},
                        CustomIconArchiveAsset{*Uuid::fromString(kSecondID), Format::png, {{"", Bytes{1, 2}}}, {}}},
                       StoreErrorKind::invalidImage,
                       false},
        RefusedArchive{"repeatedID",
                       {CustomIconArchiveAsset{*Uuid::fromString(kFirstID), Format::png, {{"", kPNG}}, {}},
                        CustomIconArchiveAsset{*Uuid::fromString(kFirstID), Format::png, {{"", kPNG}}, {}}},
                       StoreErrorKind::invalidArchive,
                       false},
        RefusedArchive{"packageClimbingOut",
                       {withFiles(CustomIconArchiveAsset{*Uuid::fromString(kFirstID), Format::icon, {}, {}},
                                  {{"icon.json", Bytes{'{', '}'}}, {"../../escape", kPNG}})},
                       StoreErrorKind::invalidArchive,
                       false},
        RefusedArchive{"packageWithoutRenderings",
                       {CustomIconArchiveAsset{*Uuid::fromString(kFirstID), Format::png, {{"", kPNG}}, {}},
                        withFiles(CustomIconArchiveAsset{*Uuid::fromString(kSecondID), Format::icon, {}, {}},
                                  {{"icon.json", Bytes{'{', '}'}}})},
                       std::nullopt,
                       true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CustomIconAssetArchiveTest, CancellationBeforeTheSecondAssetRollsTheFirstBack) {
    int checks = 0;
    // Calls the archiver directly to supply its own cancellation check. The counter makes the
    // check answer true on its second call only, so the first asset gets past it.
    auto restored = CustomIconAssetArchiver(*store).importArchivedAssets(
        {imageAsset(kFirstID, Format::png, pngBytes()), imageAsset(kSecondID, Format::icns, icnsBytes())},
        [&checks] { return ++checks == 2; });

    ASSERT_FALSE(restored);
    EXPECT_TRUE(isCancellation(restored.error()));
    EXPECT_EQ(storedNames(), std::set<std::string>{});
}

TEST_F(CustomIconAssetArchiveTest, ACancelledTaskRestoresNothing) {
    TaskHandle<void> handle;
    auto result = start(store->importArchivedAssets({imageAsset(kFirstID, Format::png, pngBytes())}), &handle);
    // Cancelling comes before drive(), so the import is already cancelled when the queued work is
    // carried out.
    handle.cancel();
    drive();

    // The outer value tells that the task finished; the inner one is its result, which must hold
    // the cancellation error.
    ASSERT_TRUE(result->has_value());
    ASSERT_FALSE(**result);
    EXPECT_TRUE(isCancellation((**result).error()));
    EXPECT_EQ(storedNames(), std::set<std::string>{});
}

// The second asset of a list fails at one step; the first, already in place, goes again.
class InterruptedRestoreTest : public CustomIconAssetArchiveTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InterruptedRestoreTest, RemovesTheAssetsAlreadyRestored) {
    const std::string operation = GetParam();
    const std::string staging = rootPath().string() + "/.import-";
    bool armed = false;
    // The first removal of an .import- path serves as the sign that the first asset is done, and
    // only then is the fault set, for one use. Setting it at the start would hit the first asset
    // instead. The armed flag keeps later staging removals, including those of the cleanup, from
    // setting it again.
    faultyFiles.setBeforeOperation([&](const std::string& op, const std::string& path) {
        if (!armed && op == "removeItem" && path.starts_with(staging)) {
            armed = true;
            faultyFiles.fail(operation, rootPath().string(), EIO, 1);
        }
    });

    // The second asset is a package with renderings, because a plain image would not need steps
    // such as copying or listing folders.
    auto restored = restore({imageAsset(kFirstID, Format::png, pngBytes()), packageAsset(kSecondID, renderSet())});

    ASSERT_FALSE(restored);
    EXPECT_TRUE(restored.error().is(ErrorDomain::posix, EIO)) << restored.error().debugDescription();
    EXPECT_EQ(storedNames(), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(CustomIconAssetRestore, InterruptedRestoreTest,
                         ::testing::Values("makeDirectories", "writeAtomically", "copyItem", "listDirectory",
                                           "renameExclusive"));

TEST_F(CustomIconAssetArchiveTest, APortableSetThatCannotMoveTakesItsPackageAlong) {
    // A rename whose path doesn't end in "/portable" sets up one EXDEV failure for renameExclusive
    // under the custom icon folder. The error must come back unchanged, with neither the package
    // nor its renderings left in place.
    faultyFiles.setBeforeOperation([&](const std::string& op, const std::string& path) {
        if (op == "renameExclusive" && !path.ends_with("/portable")) {
            faultyFiles.fail("renameExclusive", rootPath().string(), EXDEV, 1);
        }
    });

    auto restored = restore({packageAsset(kFirstID, renderSet())});

    ASSERT_FALSE(restored);
    EXPECT_TRUE(restored.error().is(ErrorDomain::posix, EXDEV)) << restored.error().debugDescription();
    EXPECT_EQ(storedNames(), std::set<std::string>{});
}

TEST_F(CustomIconAssetArchiveTest, AStagingFolderThatStaysIsLoggedAndTheImportStands) {
    // Fails one removal, matched by the start of the staging folder's name. Cleanup trouble after
    // a successful import is only logged, since returning an error would disown an asset that is
    // already stored.
    faultyFiles.fail("removeItem", rootPath().string() + "/.import-", EACCES, 1);

    auto restored = restore({imageAsset(kFirstID, Format::png, pngBytes())});

    ASSERT_TRUE(restored) << restored.error().debugDescription();
    ASSERT_EQ(logLines().size(), 1U);
    EXPECT_TRUE(
        logLines()[0].starts_with("Could not remove icon archive staging " + rootPath().string() + "/.import-"));
    EXPECT_TRUE(std::filesystem::exists(store->assetURL(restored->begin()->second).path()));
}

} // namespace
} // namespace zelmar
