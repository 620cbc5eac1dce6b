/*
 * Checks how findRenderings picks a complete render set from the folders beside an asset. The
 * order is the folder of the requested version, then portable, then the other versions from newest
 * to oldest, and unusable folders are logged and passed over. The tests lay out folders directly
 * on disk without importing an asset, and use the log lines to see which folders were tried and in
 * what order.
 */
#include "items/customization/icons/custom_icon_asset_store.h"

#include "support/items/custom_icon_asset_fixture.h"

#include "model/customization/icon_composer_variant.h"

namespace zelmar {
namespace {

const CustomIconAssetReference kAsset{*Uuid::fromString("cccccccc-3333-4333-8333-333333333333"),
                                      CustomIconAssetFormat::icon, false};

class CustomIconAssetRenderingsTest : public testing::CustomIconAssetTest {
protected:
    std::filesystem::path renderingFolder() const { return rootPath() / customIconAssetFileStem(kAsset.id); }

    // Encoded once and shared, since a complete set writes the same large image twenty times.
    static const Bytes& renderingBytes() {
        static const Bytes bytes = *platform::linux_host::LinuxImageCodec().encodePNG(
            *ImageRepresentation::filled(1024, 1024, {0, 128, 0, 255}));
        return bytes;
    }

    // A complete set in the renderer's manifest form, as the Icon Composer support leaves it.
    void writeManifestSet(const std::string& name) const {
        const auto folder = renderingFolder() / name;
        for (const auto& variant : IconComposerVariant::allVariants()) {
            writeFile(folder / variant.renderingFileName(), renderingBytes());
        }
        writeFile(folder / std::string(IconComposerRenderSet::kManifestFileName),
                  IconComposerRenderSet::manifestMarker());
    }

    std::optional<IconComposerRenderings> find(int osMajorVersion) {
        return run(store->findRenderings(kAsset, osMajorVersion));
    }

    // The folders whose reading was attempted and failed, in order, from the log lines.
    std::vector<std::string> ignoredFolders() const {
        std::vector<std::string> folders;
        const std::string prefix = "Ignoring incomplete icon renderings at " + renderingFolder().string() + "/";
        for (const auto& line : logLines()) {
            if (line.starts_with(prefix)) {
                // Cuts out the text between the prefix and the first colon of the line, so
                // "…/macOS25: reason" yields "macOS25". This relies on the root path having no
                // colon.
                folders.push_back(line.substr(prefix.size(), line.find(':') - prefix.size()));
            }
        }
        return folders;
    }
};

TEST_F(CustomIconAssetRenderingsTest, TheRunningVersionsSetIsReadFirst) {
    writeManifestSet("macOS26");
    writeManifestSet("macOS27");

    const auto found = find(26);

    ASSERT_TRUE(found);
    EXPECT_EQ(found->folder.path(), (renderingFolder() / "macOS26").string());
    EXPECT_EQ(found->renderSet.metadata.macOSMajorVersion, 26);
    EXPECT_EQ(found->renderSet.files.size(), 20U);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(CustomIconAssetRenderingsTest, ThenPortableThenNewestFirstAndNonCanonicalNamesNever) {
    // The "broken" subfolder makes each candidate unusable, so the search runs through them all
    // and logs every one it tries. macOS026, macOS0 and macOS must be missing from the log, as
    // they are not the exact form of a version folder.
    for (const char* name : {"macOS25", "macOS026", "macOS0", "macOS", "portable", "macOS26"}) {
        std::filesystem::create_directories(renderingFolder() / name / "broken");
    }
    writeFile(renderingFolder() / "macOS25" / "Default.png", renderingBytes());

    // No folder exists for 24, so the search starts at portable and goes on with 26 before 25.
    EXPECT_FALSE(find(24));

    EXPECT_EQ(ignoredFolders(), (std::vector<std::string>{"portable", "macOS26", "macOS25"}));
}

TEST_F(CustomIconAssetRenderingsTest, AnIncompleteFolderIsPassedOverForTheNextComplete) {
    writeManifestSet("macOS26");
    // With one of the twenty files gone the set is unusable, even for the very version asked for.
    std::filesystem::remove(renderingFolder() / "macOS26" / "Dark.png");
    writeManifestSet("macOS25");

    const auto found = find(26);

    ASSERT_TRUE(found);
    EXPECT_EQ(found->folder.path(), (renderingFolder() / "macOS25").string());
    // The version reported is that of the folder used, 25, not the 26 that was requested.
    EXPECT_EQ(found->renderSet.metadata.macOSMajorVersion, 25);
    EXPECT_EQ(ignoredFolders(), std::vector<std::string>{"macOS26"});
}

TEST_F(CustomIconAssetRenderingsTest, AFolderHoldingALinkIsNeverRead) {
    writeManifestSet("macOS26");
    // The set itself is complete; the additional link alone must rule the folder out.
    std::filesystem::create_symlink("/etc/passwd", renderingFolder() / "macOS26" / "extra");

    EXPECT_FALSE(find(26));
    EXPECT_EQ(ignoredFolders(), std::vector<std::string>{"macOS26"});
}

TEST_F(CustomIconAssetRenderingsTest, AnAssetWithoutRenderingsAnswersNothingQuietly) {
    // Nothing was written, so the asset's rendering folder doesn't exist, which is a normal state
    // and not worth a log line.
    EXPECT_FALSE(find(26));
    EXPECT_TRUE(logLines().empty());
}

TEST_F(CustomIconAssetRenderingsTest, AnUnlistableRenderingFolderIsLogged) {
    // The folder has to exist here, or the search would end in the quiet case above instead of
    // failing to list it.
    std::filesystem::create_directories(renderingFolder());
    faultyFiles.fail("listDirectory", renderingFolder().string(), EACCES);

    EXPECT_FALSE(find(26));
    ASSERT_EQ(logLines().size(), 1U);
    EXPECT_TRUE(logLines()[0].starts_with("Could not inspect icon renderings at " + renderingFolder().string()));
}

} // namespace
} // namespace zelmar
