/*
 * Checks how folder kinds convert to and from their raw strings, and how a resolver maps a folder
 * path to a kind. One resolver is built from hand-written entries, which pins the rules on
 * duplicates and path spelling. The other comes from the simulated host's system information, so
 * its expected paths are asked of that same host. In both cases a path without an entry resolves
 * to the generic kind.
 */
#include "icons/sources/folders/folder_icon_type.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zelmar {
namespace {

TEST(FolderIconType, RawValuesNameEachKindOnceAndNothingElse) {
    std::set<std::string_view> seen;
    // Walks the values from zero up to utilities, so a kind declared after utilities goes
    // unchecked until this bound moves.
    for (int index = 0; index <= static_cast<int>(FolderIconType::utilities); ++index) {
        const auto type = static_cast<FolderIconType>(index);
        EXPECT_EQ(fromRawValue<FolderIconType>(rawValue(type)), type);
        // Insertion fails on a repeated string, which catches two kinds sharing one raw value.
        EXPECT_TRUE(seen.insert(rawValue(type)).second) << rawValue(type);
        EXPECT_EQ(folderTypeGlyph(type).has_value(), type != FolderIconType::generic);
    }
    EXPECT_EQ(rawValue(FolderIconType::movies), "com.apple.movie-folder");
    // Matching is exact: the trailing space and the upper-case spelling are both rejected, so
    // input is neither trimmed nor case-folded.
    for (const char* other : {"", "public.directory", "com.apple.downloads-folder ", "COM.APPLE.HOME-FOLDER"}) {
        EXPECT_FALSE(fromRawValue<FolderIconType>(other).has_value()) << other;
    }
}

TEST(FolderIconTypeResolver, LaterEntriesWinAndPathsAreStandardized) {
    // The first two entries standardize to the same path and the later one, downloads, wins. In
    // the third, "." drops out and "Other/.." cancels, leaving /home/u/Sites.
    const FolderIconTypeResolver resolver({{"/home/u/Stuff/", FolderIconType::documents},
                                           {"/home/u/Stuff", FolderIconType::downloads},
                                           {"/home/u/./Other/../Sites", FolderIconType::sites}});
    const auto type = [&resolver](const std::string& path) {
        return resolver.resolve(FolderIconRequest::forFolder(path, std::nullopt, FolderIconStyle::automatic));
    };
    EXPECT_EQ(type("/home/u/Stuff"), FolderIconType::downloads);
    EXPECT_EQ(type("/home/u/Stuff/"), FolderIconType::downloads);
    EXPECT_EQ(type("/home/u/Sites"), FolderIconType::sites);
    // An entry covers its own folder and is not inherited by folders inside it.
    EXPECT_EQ(type("/home/u/Stuff/Inner"), FolderIconType::generic);
    EXPECT_EQ(resolver.resolve(FolderIconRequest::generic(std::nullopt, FolderIconStyle::automatic)),
              FolderIconType::generic);
}

class StandardFolderIconTypes : public platform::sim::SimWorldTest {};

TEST_F(StandardFolderIconTypes, ComeFromTheHomeFolderAndTheSystemsFolders) {
    const FolderIconTypeResolver resolver = FolderIconTypeResolver::standard(*host.systemInfo);
    const std::filesystem::path home = *host.systemInfo->homeDirectory();
    const auto type = [&resolver](const std::filesystem::path& path) {
        return resolver.resolve(FolderIconRequest::forFolder(path.string(), std::nullopt, FolderIconStyle::automatic));
    };
    EXPECT_EQ(type(home), FolderIconType::home);
    EXPECT_EQ(type(home / "Downloads"), FolderIconType::downloads);
    EXPECT_EQ(type(home / "Public"), FolderIconType::publicFolder);
    EXPECT_EQ(type(home / "Library"), FolderIconType::library);
    EXPECT_EQ(type(host.systemInfo->systemPath("/Applications")), FolderIconType::applications);
    EXPECT_EQ(type(host.systemInfo->systemPath("/Applications/Utilities")), FolderIconType::utilities);
    EXPECT_EQ(type(host.systemInfo->systemPath("/Users")), FolderIconType::users);
    EXPECT_EQ(type(home / "Projects"), FolderIconType::generic);
}

} // namespace
} // namespace zelmar
