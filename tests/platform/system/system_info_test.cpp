/*
 * Checks three small pieces of system information: mapping Mac-style paths into a root directory,
 * reading bundle facts from a property list, and comparing and printing system versions. Paths
 * that cannot be mapped give an empty path, and bundle facts that are absent or of the wrong kind
 * give fixed defaults, so neither needs error handling by the caller.
 */
#include "platform/system/system_info.h"

#include <gtest/gtest.h>

namespace zelmar::platform {
namespace {

TEST(SystemInfo, MacPathsMapUnderTheRootOrTheHome) {
    const std::filesystem::path root = "/world";
    const std::filesystem::path home = "/world/Users/alex";
    // Single dots, doubled slashes and trailing slashes are dropped. A ".." component is refused
    // even where the result would stay below the root, as in "/Applications/Mail.app/..", while
    // "..app" is an ordinary name. Only a bare "~" stands for the home, so "~alex" is refused.
    const std::vector<std::pair<std::string_view, std::filesystem::path>> cases = {
        {"/Applications", "/world/Applications"},
        {"/System/Library/CoreServices/Dock.app", "/world/System/Library/CoreServices/Dock.app"},
        {"~/Library/Preferences", "/world/Users/alex/Library/Preferences"},
        {"~", "/world/Users/alex"},
        {"/", "/world"},
        {"/Applications/./Mail.app", "/world/Applications/Mail.app"},
        {"/Applications/../../etc", ""},
        {"relative/path", ""},
        {"//Applications//Mail.app/", "/world/Applications/Mail.app"},
        {"~/", "/world/Users/alex"},
        {"~alex/Library", ""},
        {"/Applications/Mail.app/..", ""},
        {"/Applications/..app", "/world/Applications/..app"},
    };
    for (const auto& [macPath, expected] : cases) {
        EXPECT_EQ(mapMacPath(macPath, root, home), expected) << macPath;
    }
}

TEST(SystemInfo, BundleFactsFallBackWhenMissingOrNotText) {
    const BundleInfo empty = BundleInfo::fromInfoDictionary("/A.app", PlistValue());
    EXPECT_EQ(empty.identifier, std::nullopt);
    EXPECT_EQ(empty.identifierOrDevelopment(), "co.orvento.ZelmarVek.dev");
    EXPECT_EQ(empty.shortVersion, "1.0");
    EXPECT_EQ(empty.build, "1");
    EXPECT_EQ(empty.displayName, "Zelmar Vek Dev");

    const BundleInfo release =
        BundleInfo::fromInfoDictionary("/A.app", PlistValue::dictionary({{"CFBundleIdentifier", "co.orvento.ZelmarVek"},
                                                                         {"CFBundleShortVersionString", 2},
                                                                         {"CFBundleVersion", "417"}}));
    EXPECT_EQ(release.displayName, "Zelmar Vek");
    // The dictionary holds the number 2 here, not text, so the default is used.
    EXPECT_EQ(release.shortVersion, "1.0");
    EXPECT_EQ(release.build, "417");
}

TEST(SystemInfo, VersionsCompareAndPrint) {
    EXPECT_EQ(kDefaultOSVersion.text(), "26.6");
    EXPECT_EQ((OSVersion{26, 6, 1}).text(), "26.6.1");
    // The first part decides: 27 beats 26 although 6 is greater than 0.
    EXPECT_LT((OSVersion{26, 6, 0}), (OSVersion{27, 0, 0}));
}

} // namespace
} // namespace zelmar::platform
