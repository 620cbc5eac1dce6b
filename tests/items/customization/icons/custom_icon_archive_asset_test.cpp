/*
 * Checks hasValidFileLayout on assets built from a format and a list of file names. An image must
 * hold exactly one file under the empty name, while a package needs named files whose relative
 * paths stay inside it and don't clash.
 */
#include "items/customization/icons/custom_icon_archive_asset.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

struct LayoutCase {
    const char* name;
    CustomIconAssetFormat format;
    std::vector<std::string> paths;
    bool valid;
};

class ArchiveAssetLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ArchiveAssetLayoutTest, ImagesAreOneUnnamedFileAndPackagesStayInsideThemselves) {
    const LayoutCase& c = GetParam();
    CustomIconArchiveAsset asset;
    asset.format = c.format;
    for (const auto& path : c.paths) {
        // The content is the same single byte throughout, so only the names and their number can
        // decide the result.
        asset.files[path] = Bytes{1};
    }
    EXPECT_EQ(asset.hasValidFileLayout(), c.valid);
}

using Format = CustomIconAssetFormat;

INSTANTIATE_TEST_SUITE_P(
    CustomIconArchiveAsset, ArchiveAssetLayoutTest,
    ::testing::Values(LayoutCase{"png", Format::png, {""}, true}, LayoutCase{"icns", Format::icns, {""}, true},
                      LayoutCase{"imageWithoutFiles", Format::png, {}, false},
                      LayoutCase{"imageWithANamedFile", Format::png, {"icon.png"}, false},
                      LayoutCase{"imageWithTwoFiles", Format::icns, {"", "extra"}, false},
                      LayoutCase{"package", Format::icon, {"icon.json", "Assets/layer.png"}, true},
                      LayoutCase{"emptyPackage", Format::icon, {}, false},
                      LayoutCase{"packageWithUnnamedFile", Format::icon, {""}, false},
                      LayoutCase{"climbingOut", Format::icon, {"icon.json", "../escape"}, false},
                      LayoutCase{"absolute", Format::icon, {"/etc/passwd"}, false},
                      LayoutCase{"caseTwins", Format::icon, {"icon.json", "ICON.json"}, false},
                      LayoutCase{"fileAndFolder", Format::icon, {"Assets", "Assets/layer.png"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelmar
