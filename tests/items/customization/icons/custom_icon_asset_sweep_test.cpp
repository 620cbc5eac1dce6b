/*
 * Checks how the store deletes: a sweep given the references still in use, and the removal of a
 * single asset. The tests lay out the root folder by hand with the fixture's small helpers, run
 * the store, and compare the whole listing with what should survive. Injected faults then show
 * which failures the sweep passes over and which stop it. Sweeps judge entries by name and by
 * whether they are a file or a folder, so the contents written here don't matter.
 */
#include "items/customization/icons/custom_icon_asset_store.h"

#include "support/items/custom_icon_asset_fixture.h"

#include <set>

namespace zelmar {
namespace {

using Format = CustomIconAssetFormat;

// The ids for the PNG and the Icon Composer asset contain letters, so their upper-case spellings
// are different file names; the case test below depends on that.
const char* const kPNG = "aaaaaaaa-1111-4111-8111-111111111111";
const char* const kICNS = "22222222-2222-4222-8222-222222222222";
const char* const kIcon = "cccccccc-3333-4333-8333-333333333333";
const char* const kLoose = "44444444-4444-4444-8444-444444444444";
const char* const kOther = "55555555-5555-4555-8555-555555555555";

// The id is parsed and dereferenced without a check, so it must be a valid UUID string.
CustomIconAssetReference reference(const char* id, Format format) {
    return {*Uuid::fromString(id), format, false};
}

class CustomIconAssetSweepTest : public testing::CustomIconAssetTest {
protected:
    void file(const std::string& name) { writeFile(rootPath() / name, Bytes{1}); }
    void folder(const std::string& name) { std::filesystem::create_directories(rootPath() / name); }
    bool present(const std::string& name) const { return std::filesystem::exists(rootPath() / name); }
};

TEST_F(CustomIconAssetSweepTest, WithoutReferencesRemovesStagingAssetsAndRenderingsAndLeavesTheRest) {
    const std::string png = std::string(kPNG) + ".png";
    file(".import-" + std::string(kOther));
    folder(".import-ABC/inner");
    file(".transfer-1");
    file(png);
    file(std::string(kICNS) + ".ICNS");
    folder(std::string(kIcon) + ".icon/Assets");
    folder(std::string(kIcon) + "/macOS26");
    folder(std::string(kLoose) + "/portable");
    folder(std::string(kLoose) + "/macOS25");
    file("notes.txt");
    // These stay: a folder under a PNG's name isn't an image asset, an id folder holding something
    // besides renderings is kept whole, "macOS26" included, and an empty id folder with no package
    // beside it can't be shown to belong to the store.
    folder(std::string(kOther) + ".png");
    folder(std::string(kOther) + "/Extras");
    folder(std::string(kOther) + "/macOS26");
    folder("66666666-6666-4666-8666-666666666666");

    ASSERT_TRUE(run(store->cleanUpAssets({})));

    EXPECT_EQ(rootEntries(), (std::set<std::string>{"notes.txt", std::string(kOther) + ".png", kOther,
                                                    "66666666-6666-4666-8666-666666666666"}));
    EXPECT_TRUE(logLines().empty());
}

// Differs from the empty folder kept above in one point: here the package of the same id is swept
// too, which marks the folder as its rendering folder.
TEST_F(CustomIconAssetSweepTest, AnEmptyRenderingFolderGoesWithItsUnreferencedPackage) {
    folder(std::string(kIcon) + ".icon");
    folder(kIcon);

    ASSERT_TRUE(run(store->cleanUpAssets({})));

    EXPECT_TRUE(rootEntries().empty());
}

// References compare by id and format, not by the spelling on disk, so the upper-case names match
// the lower-case references.
TEST_F(CustomIconAssetSweepTest, ReferencedAssetsAndTheirRenderingsStayWhateverTheCaseOfTheirNames) {
    const std::string upperPNG = "AAAAAAAA-1111-4111-8111-111111111111.PNG";
    const std::string upperRenderings = "CCCCCCCC-3333-4333-8333-333333333333";
    file(upperPNG);
    folder(std::string(kIcon) + ".icon");
    folder(upperRenderings + "/macOS26");
    // A plain file where a package belongs.
    file(std::string(kLoose) + ".icon");
    // The one asset without a reference; its removal proves that the sweep really ran.
    file(std::string(kICNS) + ".icns");

    ASSERT_TRUE(run(store->cleanUpAssets(
        {reference(kPNG, Format::png), reference(kIcon, Format::icon), reference(kLoose, Format::icon)})));

    EXPECT_EQ(rootEntries(), (std::set<std::string>{upperPNG, std::string(kIcon) + ".icon", upperRenderings,
                                                    std::string(kLoose) + ".icon"}));
}

// A missing root simply means there is nothing to sweep, and the sweep must not create it.
TEST_F(CustomIconAssetSweepTest, WithoutARootFolderEverySweepSucceeds) {
    ASSERT_TRUE(run(store->cleanUpAssets({})));
    EXPECT_FALSE(std::filesystem::exists(rootPath()));
    EXPECT_TRUE(logLines().empty());
}

TEST_F(CustomIconAssetSweepTest, AnUnlistableRootFailsTheSweepWithALogLine) {
    // An empty name makes the root itself, which has to exist so that the listing fails with the
    // injected error and not because the folder is missing.
    folder("");
    faultyFiles.fail("listDirectory", rootPath().string(), EACCES);

    auto result = run(store->cleanUpAssets({}));

    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(ErrorDomain::posix, EACCES));
    ASSERT_EQ(logLines().size(), 1U);
    EXPECT_TRUE(logLines()[0].starts_with("Could not enumerate custom-icon asset directory " + rootPath().string()));
}

TEST_F(CustomIconAssetSweepTest, AnEntryThatCannotBeInspectedStaysAndTheSweepGoesOn) {
    file(std::string(kPNG) + ".png");
    file(std::string(kICNS) + ".icns");
    // The fault's path is a prefix, so it hits the PNG's entry and not the ICNS one. The first is
    // kept and logged, the second still swept: an entry of unknown type is not deleted on a guess.
    faultyFiles.fail("stat", (rootPath() / kPNG).string(), EIO);

    ASSERT_TRUE(run(store->cleanUpAssets({})));

    EXPECT_EQ(rootEntries(), std::set<std::string>{std::string(kPNG) + ".png"});
    ASSERT_EQ(logLines().size(), 1U);
    EXPECT_TRUE(logLines()[0].starts_with("Could not inspect custom-icon cleanup candidate"));
}

// In contrast to an entry that can't be inspected, one that can't be removed makes the whole sweep
// fail.
TEST_F(CustomIconAssetSweepTest, AFailedRemovalStopsTheSweep) {
    file(std::string(kPNG) + ".png");
    faultyFiles.fail("removeItem", rootPath().string(), EPERM);

    auto result = run(store->cleanUpAssets({}));

    ASSERT_FALSE(result);
    EXPECT_TRUE(present(std::string(kPNG) + ".png"));
    ASSERT_EQ(logLines().size(), 1U);
    EXPECT_TRUE(logLines()[0].starts_with("Could not remove unreferenced custom-icon asset"));
}

// Whether the folder holds just renderings can't be told without listing it, so the sweep fails
// and deletes nothing on a guess.
TEST_F(CustomIconAssetSweepTest, AnUnlistableUUIDFolderStopsTheSweep) {
    folder(kOther);
    faultyFiles.fail("listDirectory", (rootPath() / kOther).string(), EACCES);

    ASSERT_FALSE(run(store->cleanUpAssets({})));
    ASSERT_EQ(logLines().size(), 1U);
    EXPECT_TRUE(logLines()[0].starts_with("Could not inspect custom-icon render cleanup directory"));
}

TEST_F(CustomIconAssetSweepTest, RemovingAnIconComposerAssetTakesItsRenderingsAndMissingFilesAreFine) {
    folder(std::string(kIcon) + ".icon/Assets");
    folder(std::string(kIcon) + "/portable");
    file(std::string(kPNG) + ".png");

    ASSERT_TRUE(run(store->removeAsset(reference(kIcon, Format::icon))));
    // The second call finds neither package nor renderings and succeeds all the same, as does the
    // next for an asset that never existed. Callers may therefore repeat a removal.
    ASSERT_TRUE(run(store->removeAsset(reference(kIcon, Format::icon))));
    ASSERT_TRUE(run(store->removeAsset(reference(kICNS, Format::icns))));

    EXPECT_EQ(rootEntries(), std::set<std::string>{std::string(kPNG) + ".png"});
    EXPECT_TRUE(logLines().empty());
}

TEST_F(CustomIconAssetSweepTest, AFailedRemovalIsLoggedAndLeavesTheRenderingsAlone) {
    folder(std::string(kIcon) + ".icon");
    folder(std::string(kIcon) + "/portable");
    // The ".icon" suffix keeps the fault off the rendering folder. That folder survives because
    // the package goes first and a failure there ends the removal.
    faultyFiles.fail("removeItem", (rootPath() / kIcon).string() + ".icon", EBUSY);

    auto result = run(store->removeAsset(reference(kIcon, Format::icon)));

    ASSERT_FALSE(result);
    EXPECT_TRUE(present(kIcon));
    ASSERT_EQ(logLines().size(), 1U);
    EXPECT_TRUE(logLines()[0].starts_with("Could not remove custom-icon asset " + (rootPath() / kIcon).string()));
}

TEST_F(CustomIconAssetSweepTest, RenderingFoldersAreNamedByTheAssetsLowerCaseId) {
    const auto icon = reference(kIcon, Format::icon);
    EXPECT_EQ(store->renderingDirectoryURL(icon, 26).path(), (rootPath() / kIcon / "macOS26").string());
    EXPECT_EQ(store->portableRenderingDirectoryURL(icon).path(), (rootPath() / kIcon / "portable").string());
}

} // namespace
} // namespace zelmar
