#include "docktile/shared/dock_tile_plug_in_locator.h"

#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelmar {
namespace {

namespace fs = std::filesystem;

class DockTilePlugInLocatorTest : public ::testing::Test {
protected:
    fs::path makeApplication(const std::string& name, std::optional<PlistValue> plugIn) {
        const fs::path bundle = fs::weakly_canonical(folder_.path()) / name;
        fs::create_directories(bundle / "Contents");
        PlistValue info = PlistValue::dictionary({});
        if (plugIn) {
            info.set("NSDockTilePlugIn", *plugIn);
        }
        EXPECT_TRUE(writePlistFile(bundle / "Contents" / "Info.plist", info, PlistFormat::binary));
        return bundle;
    }

    test_support::TemporaryFolder folder_;
};

TEST_F(DockTilePlugInLocatorTest, TheBuiltInPlugInsFolderWinsOverTheResources) {
    const fs::path app = makeApplication("Tiles.app", PlistValue(std::string("Tile.docktileplugin")));
    fs::create_directories(app / "Contents/Resources/Tile.docktileplugin");
    EXPECT_EQ(locateDockTilePlugIn(Url::fileURL(app.string())),
              Url::fileURL((app / "Contents/Resources/Tile.docktileplugin").string(), DirectoryHint::isDirectory));
    fs::create_directories(app / "Contents/PlugIns/Tile.docktileplugin");
    EXPECT_EQ(locateDockTilePlugIn(Url::fileURL(app.string() + "/")),
              Url::fileURL((app / "Contents/PlugIns/Tile.docktileplugin").string(), DirectoryHint::isDirectory));
}

TEST_F(DockTilePlugInLocatorTest, BadNamesGiveNoPlugInAndLogNothing) {
    LogCapture logs;
    const std::vector<PlistValue> names{PlistValue(std::string("")),
                                        PlistValue(std::string(".")),
                                        PlistValue(std::string("..")),
                                        PlistValue(std::string("a/b")),
                                        PlistValue(std::string(std::string("a\0b", 3))),
                                        PlistValue(3)};
    for (std::size_t index = 0; index < names.size(); ++index) {
        const fs::path app = makeApplication("App" + std::to_string(index) + ".app", names[index]);
        fs::create_directories(app / "Contents/PlugIns/a");
        fs::create_directories(app / "Contents/Resources");
        EXPECT_EQ(locateDockTilePlugIn(Url::fileURL(app.string())), std::nullopt) << index;
    }
    EXPECT_EQ(locateDockTilePlugIn(Url::fileURL((folder_ / "Missing.app").string())), std::nullopt);
    EXPECT_TRUE(logs.messages().empty());
}

TEST_F(DockTilePlugInLocatorTest, APlugInThatEscapesTheBundleIsRefusedAndTheNextFolderTried) {
    LogCapture logs;
    const fs::path app = makeApplication("Tiles.app", PlistValue(std::string("Tile.docktileplugin")));
    const fs::path sibling = fs::weakly_canonical(folder_.path()) / "Tiles.app2" / "Tile.docktileplugin";
    fs::create_directories(sibling);
    fs::create_directories(app / "Contents/PlugIns");
    fs::create_symlink(sibling, app / "Contents/PlugIns/Tile.docktileplugin");
    EXPECT_EQ(locateDockTilePlugIn(Url::fileURL(app.string())), std::nullopt);
    EXPECT_EQ(logs.messages(),
              std::vector<std::string>{"Dock tile plug-in escapes its application bundle: " + sibling.string()});

    fs::create_directories(app / "Contents/Resources/Tile.docktileplugin");
    EXPECT_EQ(locateDockTilePlugIn(Url::fileURL(app.string())),
              Url::fileURL((app / "Contents/Resources/Tile.docktileplugin").string(), DirectoryHint::isDirectory));
}

} // namespace
} // namespace zelmar
