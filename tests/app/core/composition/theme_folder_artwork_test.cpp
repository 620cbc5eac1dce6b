/*
 * Joins a lookup in the bundle and a lookup in the theme into one, then checks which of them
 * answers for each file name. Each case fills the bundle differently and records the icons the
 * theme is asked for.
 */
#include "app/core/composition/theme_folder_artwork.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace zelmar::app {
namespace {

// The theme stands in for bundle files that are missing, and only for the folder images.
TEST(ThemeFolderArtwork, TheThemeServesOnlyTheFolderImagesTheBundleLacks) {
    // The bytes differ from each other, so comparing them shows which source answered.
    const Bytes bundledFolder{1};
    const Bytes themeFolder{2};
    const Bytes themeOpen{3};
    struct Case {
        const char* name;
        std::map<std::string, Bytes> bundle;
        std::map<std::string, Bytes> expected;
    };
    const std::vector<Case> cases = {
        {"a whole bundle",
         {{"folder.png", bundledFolder}, {"folder-full.png", bundledFolder}},
         {{"folder.png", bundledFolder}, {"folder-full.png", bundledFolder}}},
        {"no folder images", {}, {{"folder.png", themeFolder}, {"folder-full.png", themeOpen}}},
        {"no full folder",
         {{"folder.png", bundledFolder}},
         {{"folder.png", bundledFolder}, {"folder-full.png", themeOpen}}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        std::set<std::string> asked;
        const ArtworkFiles files = withThemeFolderArtwork(
            [bundle = item.bundle](const std::string& name) -> std::optional<Bytes> {
                const auto found = bundle.find(name);
                return found == bundle.end() ? std::nullopt : std::optional(found->second);
            },
            [&](const std::string& icon) -> std::optional<Bytes> {
                asked.insert(icon);
                return icon == "folder" ? themeFolder : themeOpen;
            });
        for (const auto& [name, bytes] : item.expected) {
            EXPECT_EQ(files(name), bytes) << name;
        }
        EXPECT_EQ(files("trash-full.png"), std::nullopt) << "the theme never stands in for other artwork";
        // A bundle that holds one of the two images leaves 2 - 1 = 1 icon to ask for. This comes
        // after the trash lookup, so a request to the theme for that file would be counted too.
        EXPECT_EQ(asked.size(), 2 - item.bundle.size()) << "the theme is asked only for what is missing";
    }
    // A null bundle lookup counts as a bundle without files, and the theme has nothing to add
    // here.
    const ArtworkFiles bare = withThemeFolderArtwork(nullptr, [](const std::string&) { return std::nullopt; });
    EXPECT_EQ(bare("folder.png"), std::nullopt);
}

} // namespace
} // namespace zelmar::app
