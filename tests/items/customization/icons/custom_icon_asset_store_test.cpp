/*
 * Runs imports through a custom-icon store on a test fixture and checks what the root folder, the
 * security-scoped access record and the log hold afterwards. Sources are written to disk first,
 * run() then carries an import to its result, and the tests compare whole directory listings so
 * that a forgotten staging entry fails them. Rejections and injected file-system faults are table
 * driven, with one row for a way an import can fail. The last tests cover the plain functions that
 * turn ids into file names and back, and that choose the storage folder.
 */
#include "items/customization/icons/custom_icon_asset_store.h"

#include "support/images/png_files.h"
#include "support/items/custom_icon_asset_fixture.h"

#include <set>

namespace zelmar {
namespace {

using Kind = CustomIconAssetStoreError::Kind;
using Format = CustomIconAssetFormat;

// One pixel over the icon decoder's bound, a side.
constexpr int kOverIconBound = platform::kMaxIconSourcePixels + 1;

// Adds nothing to the shared fixture; it gives the import tests a suite name of their own.
class CustomIconAssetImportTest : public testing::CustomIconAssetTest {};

TEST_F(CustomIconAssetImportTest, APNGBecomesAnAssetNamedByAFreshLowerCaseIdWithTheSourceBalancedAccess) {
    const Url source = writeSource("photo.png", pngBytes());

    auto reference = run(store->importAsset(source, false));

    ASSERT_TRUE(reference) << reference.error().debugDescription();
    EXPECT_EQ(reference->format, Format::png);
    EXPECT_FALSE(reference->squircleScale);
    // Comparing the whole listing, not just looking for the expected name, also proves that the
    // staging entry is gone after a successful import.
    EXPECT_EQ(rootEntries(), std::set<std::string>{customIconAssetFileStem(reference->id) + ".png"});
    EXPECT_EQ(readFile(store->assetURL(*reference)), pngBytes());
    // The exact list shows that access is started once and stopped once, in that order, on the
    // source's own path.
    EXPECT_EQ(accessCalls, (std::vector<std::string>{"start " + source.path(), "stop " + source.path()}));
    EXPECT_TRUE(logLines().empty());
}

// Stops the import halfway: start() launches it, and running the main loop until idle takes it as
// far as its hop to the store's queue, where it waits as the one pending job.
TEST_F(CustomIconAssetImportTest, TheStoreMayGoAwayWhileAnImportWaitsOnItsContext) {
    const Url source = writeSource("photo.png", pngBytes());
    auto imported = start(store->importAsset(source, false));
    main.runUntilIdle();
    ASSERT_EQ(queue.pendingCount(), 1u) << "the import waits on the store's context";
    // Taken while the store still exists, so the check after the reset needs nothing from it.
    const std::filesystem::path folder = rootPath();

    // The order matters here. The queued work runs in drive(), after the fixture has let go of the
    // store, so the import itself has to keep alive whatever it still uses.
    store.reset();
    drive();

    // There are two layers to unwrap: the outer value says that the import finished at all, the
    // inner one that it succeeded.
    ASSERT_TRUE(imported->has_value() && (*imported)->has_value());
    EXPECT_TRUE(std::filesystem::exists(folder / (customIconAssetFileStem((**imported)->id) + ".png")));
}

// The extension is matched without regard to case, and the format follows from it: "ICNS" gives
// Format::icns.
TEST_F(CustomIconAssetImportTest, AnICNSSourceWithAnUpperCaseExtensionIsAccepted) {
    auto reference = run(store->importAsset(writeSource("App.ICNS", icnsBytes()), false));

    ASSERT_TRUE(reference) << reference.error().debugDescription();
    EXPECT_EQ(reference->format, Format::icns);
    EXPECT_TRUE(std::filesystem::is_regular_file(store->assetURL(*reference).path()));
}

// An id belongs to an import and not to a file: the same path with the same bytes yields a second
// asset, and nothing is shared or deduplicated. Removing one of the two therefore can't take the
// other's file.
TEST_F(CustomIconAssetImportTest, TwoImportsOfOneFileGiveTwoAssets) {
    const Url source = writeSource("photo.png", pngBytes());

    auto first = run(store->importAsset(source, false));
    auto second = run(store->importAsset(source, false));

    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(rootEntries().size(), 2U);
}

// A refused start is not an error, since the source may be readable anyway. The record must then
// hold the start alone, because a stop is owed just for a start that succeeded.
TEST_F(CustomIconAssetImportTest, AccessThatDoesNotStartIsNeitherRequiredNorStopped) {
    grantsAccess = false;
    const Url source = writeSource("photo.png", pngBytes());

    EXPECT_TRUE(run(store->importAsset(source, false)));
    EXPECT_EQ(accessCalls, std::vector<std::string>{"start " + source.path()});
}

// One row of the rejection table: a source to write, whether Icon Composer packages are allowed,
// and the failure expected. Name and content are set separately so that a row can make them
// disagree, as with JPEG bytes under "photo.png".
struct RejectedImport {
    const char* name;
    const char* fileName;
    enum class Content {
        jpeg,
        icnsBytes,
        emptyFile,
        jsonArray,
        malformedJSON,
        noDocument,
        link,
        plainFile,
        tooWidePNG,
        tooHighPNG,
        tooLargeICNS
    } content;
    // The defaults from here on describe a package refused for its contents, so the ".icon" rows
    // can leave them out. The image rows override both the permission and the kind.
    bool allowIconComposer = true;
    Kind kind = Kind::invalidIconPackage;
    // Set for a document that isn't parseable JSON, which logs a line of its own before the
    // import's failure line. JSON of the wrong shape, such as an array, doesn't log one.
    bool logsDecodeFailure = false;
};
using Content = RejectedImport::Content;

class RejectedImportTest : public testing::CustomIconAssetTest, public ::testing::WithParamInterface<RejectedImport> {
protected:
    // Writes the source a row describes and returns its URL. Every case but plainFile returns from
    // inside the switch; plainFile breaks out to the last line.
    Url writeRejectedSource(const RejectedImport& c) const {
        switch (c.content) {
        case Content::jpeg:
            // The opening of a JPEG: the start-of-image marker, then a JFIF segment of length 16.
            // That is enough to show that the bytes aren't a PNG, whatever the file is called.
            return writeSource(c.fileName, Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'});
        case Content::icnsBytes:
            return writeSource(c.fileName, icnsBytes());
        case Content::emptyFile:
            return writeSource(c.fileName, {});
        case Content::jsonArray:
            return writePackage(c.fileName, "[1, 2]");
        case Content::malformedJSON:
            return writePackage(c.fileName, "{\"layers\": ");
        case Content::noDocument:
            return writePackage(c.fileName, std::nullopt);
        case Content::link: {
            const Url package = writePackage(c.fileName, "{}");
            // The document itself is an acceptable empty object, so the link is the one reason
            // left for refusing this package. The link is made with the throwing overload, so a
            // missing Assets folder would end the test here and not pass for a rejection.
            std::filesystem::create_symlink("/etc/passwd", package.path() + "/Assets/layer.png");
            return package;
        }
        case Content::plainFile:
            break;
        case Content::tooWidePNG:
            // Only one side is over the bound and the other is a single pixel, which keeps the
            // file small and, together with the next case, proves that width and height are both
            // checked.
            return writeSource(c.fileName, test_support::oneBitPNGOfZeros(kOverIconBound, 1));
        case Content::tooHighPNG:
            return writeSource(c.fileName, test_support::oneBitPNGOfZeros(1, kOverIconBound));
        case Content::tooLargeICNS:
            // The oversized image is the family's sole member, so nothing usable remains and the
            // import fails. With a second, readable member the family is accepted, as
            // ImagesWithinTheIconBoundAreAccepted shows.
            return writeSource(c.fileName,
                               test_support::icnsFamily({{"ic10", test_support::oneBitPNGOfZeros(kOverIconBound, 1)}}));
        }
        // Reached for plainFile: a valid document's text, but written as a file where a package
        // folder is required.
        return writeSource(c.fileName, toBytes("{}"));
    }
};

// Checks two kinds of failure. An unsupported format is found before the root folder is made; the
// other kinds are found after staging, so the root exists and must be empty again.
TEST_P(RejectedImportTest, FailsWithTheSourcePathAndLeavesOnlyTheRootFolder) {
    const RejectedImport& c = GetParam();
    const Url source = writeRejectedSource(c);
    // The destination's own path is left out because it contains an id made during the import,
    // which the test can't know beforehand.
    const std::string destinationPrefix = "Could not import custom-icon asset from " + source.path() + " to ";

    auto result = run(store->importAsset(source, c.allowIconComposer));

    ASSERT_FALSE(result);
    // The error must carry the path the caller passed, not that of the staged copy the store was
    // looking at when it failed.
    EXPECT_EQ(CustomIconAssetStoreError::from(result.error()), (CustomIconAssetStoreError{c.kind, source.path()}));
    if (c.kind == Kind::unsupportedFormat) {
        EXPECT_EQ(logLines(), std::vector<std::string>{
                                  "Unsupported custom-icon format at " + source.path() +
                                  ", Icon Composer imports allowed: " + (c.allowIconComposer ? "true" : "false")});
        // rootEntries() isn't used on this path, as there must be no folder to list.
        EXPECT_FALSE(std::filesystem::exists(rootPath())) << "detection fails before anything is made";
        return;
    }
    EXPECT_TRUE(rootEntries().empty()) << "the staging entry is removed";
    const auto lines = logLines();
    // With a decode failure there are two lines, otherwise one. The counts also catch a staging
    // entry that couldn't be removed, since that would add a line.
    ASSERT_EQ(lines.size(), c.logsDecodeFailure ? 2U : 1U);
    if (c.logsDecodeFailure) {
        // The logged path lies under the root and starts with the staging prefix, so the document
        // is decoded from the staged copy and not from the source, which could change between the
        // check and the copy.
        EXPECT_TRUE(
            lines.front().starts_with("Could not decode Icon Composer document " + rootPath().string() + "/.import-"))
            << lines.front();
    }
    EXPECT_TRUE(lines.back().starts_with(destinationPrefix)) << lines.back();
}

// Some rows are pairs that differ in one point. JPEG bytes pass format detection as "photo.png"
// and fail later as invalidImage, while as "photo.jpg" they stop at unsupportedFormat. The JSON
// array in "logo.icon" gives unsupportedFormat when Icon Composer is not allowed and
// invalidIconPackage when it is. A row's name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    CustomIconAssetImport, RejectedImportTest,
    ::testing::Values(
        RejectedImport{.name = "jpegNamedPNG",
                       .fileName = "photo.png",
                       .content = Content::jpeg,
                       .allowIconComposer = false,
                       .kind = Kind::invalidImage},
        RejectedImport{.name = "icnsNamedPNG",
                       .fileName = "photo.png",
                       .content = Content::icnsBytes,
                       .allowIconComposer = false,
                       .kind = Kind::invalidImage},
        RejectedImport{.name = "emptyICNS",
                       .fileName = "App.icns",
                       .content = Content::emptyFile,
                       .allowIconComposer = false,
                       .kind = Kind::invalidImage},
        RejectedImport{.name = "pngOverTheIconBoundInWidth",
                       .fileName = "wide.png",
                       .content = Content::tooWidePNG,
                       .allowIconComposer = false,
                       .kind = Kind::imageTooLarge},
        RejectedImport{.name = "pngOverTheIconBoundInHeight",
                       .fileName = "high.png",
                       .content = Content::tooHighPNG,
                       .allowIconComposer = false,
                       .kind = Kind::imageTooLarge},
        RejectedImport{.name = "icnsWithOnlyAMemberOverTheIconBound",
                       .fileName = "App.icns",
                       .content = Content::tooLargeICNS,
                       .allowIconComposer = false,
                       .kind = Kind::imageTooLarge},
        RejectedImport{.name = "unknownExtension",
                       .fileName = "photo.jpg",
                       .content = Content::jpeg,
                       .kind = Kind::unsupportedFormat},
        RejectedImport{.name = "iconNotAllowed",
                       .fileName = "logo.icon",
                       .content = Content::jsonArray,
                       .allowIconComposer = false,
                       .kind = Kind::unsupportedFormat},
        RejectedImport{.name = "documentNotAnObject", .fileName = "logo.icon", .content = Content::jsonArray},
        RejectedImport{.name = "malformedDocument",
                       .fileName = "logo.icon",
                       .content = Content::malformedJSON,
                       .logsDecodeFailure = true},
        RejectedImport{.name = "noDocument", .fileName = "logo.icon", .content = Content::noDocument},
        RejectedImport{.name = "linkInPackage", .fileName = "logo.icon", .content = Content::link},
        RejectedImport{.name = "plainFileNamedIcon", .fileName = "logo.icon", .content = Content::plainFile}),
    [](const auto& info) { return std::string(info.param.name); });

// The bound is inclusive, and an icon family's member too large to read is passed over as the
// icon decoder passes it over, so the family is used through its other members.
TEST_F(CustomIconAssetImportTest, ImagesWithinTheIconBoundAreAccepted) {
    const Bytes small = test_support::oneBitPNGOfZeros(16, 16);
    // "edge.png" is exactly as wide as the bound, one pixel less than the rejected width. The
    // family holds the same oversized member that is refused when alone, plus one of 16 by 16 that
    // can be read.
    const std::vector<std::pair<std::string, Bytes>> sources = {
        {"edge.png", test_support::oneBitPNGOfZeros(platform::kMaxIconSourcePixels, 1)},
        {"family.icns",
         test_support::icnsFamily({{"ic10", test_support::oneBitPNGOfZeros(kOverIconBound, 1)}, {"icp4", small}})},
    };
    for (const auto& [name, bytes] : sources) {
        const auto imported = run(store->importAsset(writeSource(name, bytes), false));
        ASSERT_TRUE(imported) << name << ": " << imported.error().debugDescription();
        EXPECT_TRUE(std::filesystem::exists(store->assetURL(*imported).path())) << name;
    }
}

// Every rejection carries a sentence for users, naming a file by its name only.
TEST(CustomIconAssetStoreError, EveryCaseHasASentenceForTheUser) {
    // The payload is a path for the source errors, of which the sentence shows the last component:
    // "/Users/me/huge.png" becomes “huge.png”. For invalidArchive it is an asset id, which would
    // mean nothing to a user, so the sentence leaves it out.
    const std::vector<std::pair<CustomIconAssetStoreError, std::string>> cases = {
        {{Kind::unsupportedFormat, "/Users/me/Pictures/photo.jpg"},
         "“photo.jpg” can’t be used as an icon. Choose a PNG or ICNS image, or an Icon Composer icon."},
        {{Kind::invalidImage, "/Users/me/Pictures/photo.png"},
         "The icon “photo.png” can’t be read. The file may be damaged, or it may not be the kind of image its name "
         "says."},
        {{Kind::invalidIconPackage, "/Users/me/logo.icon"},
         "The Icon Composer icon “logo.icon” can’t be used. It must be a folder of plain files with an icon.json "
         "document inside."},
        {{Kind::invalidArchive, "BBBBBBBB-1111-4111-8111-111111111111"},
         "A custom icon is damaged or incomplete, so it can’t be copied."},
        {{Kind::imageTooLarge, "/Users/me/huge.png"},
         "The icon “huge.png” is too large. An icon can be at most 4096 by 4096 pixels."},
    };
    for (const auto& [rejection, sentence] : cases) {
        const Error error = rejection.error();
        EXPECT_EQ(error.localizedDescription(), sentence);
        // Converting to the general Error must lose nothing: kind and payload are both recovered,
        // which the rejection tests above rely on when they compare errors.
        EXPECT_EQ(CustomIconAssetStoreError::from(error), rejection) << sentence;
    }
}

// The nested layer file shows that the copy is recursive, and the single root entry that neither
// staging nor a rendering folder is left beside the package.
TEST_F(CustomIconAssetImportTest, AnIconComposerPackageIsCopiedWholeUnderItsId) {
    const Url source = writePackage("logo.icon", "{\"groups\": []}");
    std::filesystem::create_directories(source.path() + "/Assets");
    writeFile(source.path() + "/Assets/layer.png", pngBytes());

    auto reference = run(store->importAsset(source, true));

    ASSERT_TRUE(reference) << reference.error().debugDescription();
    EXPECT_EQ(reference->format, Format::icon);
    const std::string package = store->assetURL(*reference).path();
    EXPECT_EQ(package, rootPath().string() + "/" + customIconAssetFileStem(reference->id) + ".icon");
    EXPECT_EQ(readFile(Url::fileURL(package + "/Assets/layer.png")), pngBytes());
    EXPECT_EQ(rootEntries().size(), 1U);
}

// An import cut short at any step leaves no entry under an asset's name and nothing at all once
// the failure path has run.
struct InterruptedImport {
    // Name of the file-system call that is made to fail, as the fault injector knows it. It also
    // becomes part of the test's name.
    const char* operation;
    // Chooses an Icon Composer package as the source in place of a PNG.
    bool icon;
};

class InterruptedImportTest : public testing::CustomIconAssetTest,
                              public ::testing::WithParamInterface<InterruptedImport> {};

TEST_P(InterruptedImportTest, LeavesNothingBehindAndReportsTheFileSystemsError) {
    const InterruptedImport& c = GetParam();
    const Url source = c.icon ? writePackage("logo.icon", "{}") : writeSource("photo.png", pngBytes());
    // The path acts as a prefix, so the fault hits calls on anything under the root and leaves the
    // source readable. That the readFile row fails at all shows that an image is checked from its
    // staged copy.
    faultyFiles.fail(c.operation, rootPath().string(), EIO);

    auto result = run(store->importAsset(source, true));

    ASSERT_FALSE(result);
    // The injected code must come through unchanged, not wrapped in one of the store's own error
    // kinds.
    EXPECT_TRUE(result.error().is(ErrorDomain::posix, EIO)) << result.error().debugDescription();
    // When makeDirectories fails there is no root to list, so its absence has to count as clean
    // before rootEntries() is asked.
    EXPECT_TRUE(!std::filesystem::exists(rootPath()) || rootEntries().empty());
    ASSERT_FALSE(logLines().empty());
    EXPECT_TRUE(logLines().back().starts_with("Could not import custom-icon asset from " + source.path()));
    // The root is made before access to the source starts, so a failure there records no calls. At
    // the later steps the import has begun access and must end it although it fails: one start and
    // one stop.
    EXPECT_EQ(accessCalls.size(), std::string_view(c.operation) == "makeDirectories" ? 0U : 2U);
}

// The rows follow the import's steps: make the root, copy to staging, check the copy, rename it
// into place. The check reads the file for an image and lists the folder for a package, hence
// readFile and listDirectory appear with one source kind each.
INSTANTIATE_TEST_SUITE_P(
    CustomIconAssetImport, InterruptedImportTest,
    ::testing::Values(InterruptedImport{"makeDirectories", false}, InterruptedImport{"copyItem", false},
                      InterruptedImport{"readFile", false}, InterruptedImport{"renameExclusive", false},
                      InterruptedImport{"copyItem", true}, InterruptedImport{"listDirectory", true},
                      InterruptedImport{"renameExclusive", true}),
    [](const auto& info) { return std::string(info.param.operation) + (info.param.icon ? "Package" : "Image"); });

TEST_F(CustomIconAssetImportTest, ALinkedImageIsStoredAsTheFileItNames) {
    const Url target = writeSource("photo.png", pngBytes());
    const auto link = root.path() / "sources" / "link.png";
    std::filesystem::create_symlink(target.path(), link);

    auto reference = run(store->importAsset(Url::fileURL(link.string(), DirectoryHint::notDirectory), false));

    ASSERT_TRUE(reference) << reference.error().debugDescription();
    // symlink_status doesn't follow links, so a stored link would be reported as a link and fail
    // here; plain status would have hidden it. A stored link would break as soon as the user moved
    // the original.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(store->assetURL(*reference).path())));
    EXPECT_EQ(readFile(store->assetURL(*reference)), pngBytes());
}

// The extension passes format detection, so the refusal comes later, once access has begun, and
// the two recorded calls show that access is also ended. EISDIR comes back as a file-system error
// and not as invalidImage.
TEST_F(CustomIconAssetImportTest, AFolderNamedLikeAnImageIsRefusedWithoutCopyingIt) {
    const Url folder = writePackage("album.png", "{}");

    auto result = run(store->importAsset(folder, false));

    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(ErrorDomain::posix, EISDIR)) << result.error().debugDescription();
    EXPECT_TRUE(rootEntries().empty());
    EXPECT_EQ(accessCalls.size(), 2U);
}

TEST_F(CustomIconAssetImportTest, AnItemThatTakesTheAssetsNameMeanwhileIsNeverReplaced) {
    const Url source = writeSource("photo.png", pngBytes());
    std::string claimed;
    // The hook runs just before the rename and receives the destination path, which is the first
    // moment the test can learn the fresh id. Putting a file there creates the race on purpose:
    // the name was free when chosen and is taken when used.
    faultyFiles.setBeforeOperation([&claimed](const std::string& operation, const std::string& path) {
        if (operation == "renameExclusiveTo") {
            claimed = path;
            writeFile(path, toBytes("theirs"));
        }
    });

    auto result = run(store->importAsset(source, false));

    ASSERT_FALSE(result);
    // An ordinary POSIX rename would overwrite the other file without an error, so the store needs
    // the exclusive form, which reports EEXIST.
    EXPECT_TRUE(result.error().is(ErrorDomain::posix, EEXIST)) << result.error().debugDescription();
    EXPECT_EQ(readFile(Url::fileURL(claimed)), toBytes("theirs"));
    // The other item is the sole survivor, so the import's own staging entry was removed after the
    // failed rename.
    EXPECT_EQ(rootEntries(), std::set<std::string>{std::filesystem::path(claimed).filename().string()});
}

TEST_F(CustomIconAssetImportTest, AStagingEntryThatCannotBeRemovedIsLoggedAndTheImportFailureStands) {
    // Three bytes that aren't an image make the import fail, and the fault on the staging prefix
    // then makes the cleanup fail too.
    const Url source = writeSource("photo.png", Bytes{1, 2, 3});
    faultyFiles.fail("removeItem", rootPath().string() + "/.import-", EACCES);

    auto result = run(store->importAsset(source, false));

    ASSERT_FALSE(result);
    // The caller learns why the import failed, not that the cleanup did; EACCES goes to the log
    // alone.
    EXPECT_EQ(CustomIconAssetStoreError::from(result.error())->kind, Kind::invalidImage);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_TRUE(lines[0].starts_with("Could not remove failed custom-icon import staging file " + rootPath().string() +
                                     "/.import-"));
    EXPECT_TRUE(lines[1].starts_with("Could not import custom-icon asset from " + source.path()));
    // The leftover keeps its staging name, so the next sweep takes it.
    faultyFiles.clearFaults();
    // The faults had to be cleared first, because the sweep removes through the same call and
    // would hit the same prefix. With no references given, anything left over is fair game.
    ASSERT_TRUE(run(store->cleanUpAssets({})));
    EXPECT_TRUE(rootEntries().empty());
}

TEST_F(CustomIconAssetImportTest, TheApplicationsStoreLivesInTheAppGroupUnderTheBundleIdentifier) {
    const auto application = CustomIconAssetStore::makeForApplication(host, nullptr);
    // Read from the same host the store was made with, so the expected path follows whatever
    // identifier that host reports.
    const std::string bundleIdentifier = host.systemInfo->mainBundle().identifierOrDevelopment();

    EXPECT_EQ(application->rootDirectoryURL().path(),
              (host.systemInfo->systemPath("~/Library/Group Containers/group.co.orvento.Zelmar/Library/Application "
                                           "Support") /
               bundleIdentifier / "Custom Item Icons" / "v1")
                  .string());
    EXPECT_FALSE(std::filesystem::exists(application->rootDirectoryURL().path())) << "nothing is made up front";
}

TEST(CustomIconAssetFiles, AssetFileNamesReadBackInEitherCase) {
    const Uuid id = *Uuid::fromString("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8");
    const Url root = Url::fileURL("/icons", DirectoryHint::isDirectory);
    // The upper-case id and ".PNG" give the same reference as the lower-case forms would, so files
    // that had their case changed are still recognised. The last field is false because a file
    // name can't tell the squircle setting.
    EXPECT_EQ(referenceForAssetFile(
                  root.appendingPathComponent("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8.PNG", DirectoryHint::notDirectory)),
              (CustomIconAssetReference{id, Format::png, false}));
    EXPECT_EQ(referenceForAssetFile(
                  root.appendingPathComponent("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8.icon", DirectoryHint::isDirectory)),
              (CustomIconAssetReference{id, Format::icon, false}));
    // Three names that must not read as assets: a valid id with an unknown extension, a known
    // extension without an id, and an id with no extension, which is the form of a rendering
    // folder.
    EXPECT_FALSE(referenceForAssetFile(root.appendingPathComponent("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8.jpg")));
    EXPECT_FALSE(referenceForAssetFile(root.appendingPathComponent("notes.png")));
    EXPECT_FALSE(referenceForAssetFile(root.appendingPathComponent("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8")));

    const CustomIconAssetReference icon{id, Format::icon, false};
    // Names are written in lower case although the id was parsed from upper case. A package is a
    // folder, so its URL ends in a slash, while an ICNS file's URL doesn't.
    EXPECT_EQ(customIconAssetURL(icon, root).absoluteString(),
              "file:///icons/6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8.icon/");
    EXPECT_EQ(customIconAssetURL({id, Format::icns, false}, root).absoluteString(),
              "file:///icons/6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8.icns");
}

TEST(CustomIconAssetFiles, RenderingFolderNamesAreCanonicalVersions) {
    EXPECT_EQ(renderingFolderVersion("macOS26"), 26);
    EXPECT_EQ(renderingFolderVersion("macOS1"), 1);
    // A number must be positive, without sign, leading zero or trailing text, and must fit the
    // integer type. If "macOS026" were read as 26, two folders would stand for one version. The
    // prefix is case-sensitive, and "portable" is a rendering folder without a version.
    for (const char* name : {"macOS", "macOS0", "macOS026", "macOS+5", "macOS-1", "macOS26a", "macos26", "portable",
                             "macOS99999999999999"}) {
        EXPECT_FALSE(renderingFolderVersion(name)) << name;
    }
}

TEST(CustomIconAssetFiles, TheStorageFolderFallsBackToTheUsersApplicationSupportWithALogLine) {
    LogCapture logs;
    // With a group folder available the third argument goes unused and nothing is logged.
    EXPECT_EQ(customIconStorageDirectory("co.orvento.ZelmarVek",
                                         std::filesystem::path("/group/Library/Application "
                                                               "Support"),
                                         "/home/u/Support")
                  .path(),
              "/group/Library/Application Support/co.orvento.ZelmarVek/Custom Item Icons/v1");
    EXPECT_TRUE(logs.messages().empty());
    // Without a group folder the user's own support directory takes its place. The tail of the
    // path is the same in both cases, and the one log line is the sign that the fallback was
    // taken.
    EXPECT_EQ(customIconStorageDirectory("co.orvento.ZelmarVek.dev", std::nullopt, "/home/u/Support").path(),
              "/home/u/Support/co.orvento.ZelmarVek.dev/Custom Item Icons/v1");
    EXPECT_EQ(logs.messages(), std::vector<std::string>{"Could not resolve App Group group.co.orvento.Zelmar for "
                                                        "custom-icon storage. Using the product's Application "
                                                        "Support directory."});
}

} // namespace
} // namespace zelmar
