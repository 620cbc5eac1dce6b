// A new palette made from the simulated Mac's Dock through the composed application: the central
// model reads the Dock's own preference domain.

#include "support/app/app_core_fixture.h"
#include "support/model/palette_item_descriptions.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/preferences/world_prefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmar::app {
namespace {

using DockImportCompositionTest = AppCoreTest;

using test_support::pathsOrKinds;

TEST_F(DockImportCompositionTest, ACopyOfTheMacOSDockHoldsTheDocksApplicationsAndFolders) {
    // The user keeps a folder and a spacer beside the Trash, on a Dock on the left that hides itself,
    // so that it reserves no strip from which to guess its icon size.
    PlistValue downloads = PlistValue::dictionary(
        {{"tile-type", "directory-tile"},
         {"tile-data",
          PlistValue::dictionary({{"file-data", PlistValue::dictionary({{"_CFURLString", "/Users/alex/Downloads"},
                                                                        {"_CFURLStringType", 0}})}})}});
    world->prefs().setExternal(
        "com.apple.dock",
        {{"persistent-others",
          PlistValue(PlistArray{std::move(downloads), PlistValue::dictionary({{"tile-type", "small-spacer-tile"}})})},
         {"orientation", PlistValue("left")},
         {"tilesize", PlistValue(40)},
         {"autohide", PlistValue(true)}});
    world->dock().relaunch();
    launch();
    const DisplayDirectory::AttachedDisplay display = settleOnTheWorldsDisplays();

    const PaletteConfiguration created =
        components().central.zelmarModel->makeNewPalette("Dock", display.id(), PalettePreset::dockCopyFromMacOS());
    const std::optional<PaletteConfiguration> stored = controller().store().palette(created.id);
    ASSERT_TRUE(stored);
    // The Dock names the system's own paths; the copy holds them where this host has them.
    const auto here = [this](std::string_view macPath) { return host.systemInfo->systemPath(macPath).string(); };
    EXPECT_EQ(pathsOrKinds(stored->items),
              (std::vector<std::string>{
                  here("/System/Library/CoreServices/Finder.app"), here("/Applications/Browser.app"),
                  here("/Applications/Mail.app"), here("/Applications/Notes.app"), here("/Applications/Music.app"),
                  here("/Applications/Photos.app"), "divider", here("/Users/alex/Downloads"), "smallSpacer", "trash"}));
    EXPECT_EQ(stored->items[7].kind, PaletteItemKind::folder);
    EXPECT_EQ(stored->edge, PaletteEdge::left);
    EXPECT_EQ(stored->appearance.iconSize, PaletteAppearance::dockPreset(40).iconSize);
    EXPECT_FALSE(controller().store().global().hideMacOSDock) << "a copy leaves the macOS Dock as it is";
}

} // namespace
} // namespace zelmar::app
