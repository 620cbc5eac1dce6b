#include "icons/folder_contents/folder_contents_folder_appearance.h"

#include "icons/sources/drawing/icon_drawing.h"

#include "foundation/logging/log_sink.h"

#include "support/icons/folder_metadata_reader.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace zelmar {
namespace {

using Appearance = FolderContentsFolderAppearance;
using Hints = FolderContentsAppearanceHints;

class FolderContentsFolderAppearanceTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        reader = test_support::folderMetadataReader(host);
        std::filesystem::create_directories(folder("Probe"));
        if (::setxattr(folder("Probe").c_str(), "user.probe", "1", 1, 0) != 0) {
            GTEST_SKIP() << "the test folder's file system keeps no extended attributes";
        }
    }

    std::filesystem::path folder(const std::string& name) const { return world->hostPath("/Users/Shared/" + name); }
    Url url(const std::string& name) const { return Url::fileURL(folder(name).string(), DirectoryHint::isDirectory); }

    // A folder with this Finder information and folder symbol record (none: no attribute).
    void make(const std::string& name, bool customIcon, std::uint8_t label, const char* symbol, bool resourceFork) {
        const std::filesystem::path path = folder(name);
        std::filesystem::create_directories(path);
        std::uint8_t info[32] = {};
        info[8] = customIcon ? 0x04 : 0;
        info[9] = static_cast<std::uint8_t>(label << 1);
        ASSERT_EQ(::setxattr(path.c_str(), "user.com.apple.FinderInfo", info, sizeof info, 0), 0);
        if (symbol != nullptr) {
            ASSERT_EQ(::setxattr(path.c_str(), "user.com.apple.icon.folder#S", symbol, std::strlen(symbol), 0), 0);
        }
        if (resourceFork) {
            const std::filesystem::path icon = path / "Icon\r";
            std::ofstream(icon) << "";
            ASSERT_EQ(::setxattr(icon.c_str(), "user.com.apple.ResourceFork", "fork", 4, 0), 0);
        }
    }

    std::optional<Appearance> read(const std::string& name, Hints hints, bool force = false) {
        Expected<Appearance, FolderIconMetadataError> read =
            readFolderContentsFolderAppearance(url(name), hints, force, *reader);
        return read ? std::optional(*read) : std::nullopt;
    }

    std::unique_ptr<FolderIconMetadataReader> reader;
};

TEST_F(FolderContentsFolderAppearanceTest, TheHintsSpareReadsAndWhatTheyLeaveOpenIsRead) {
    make("Labelled", false, 6, R"({"sym":"star"})", false);
    make("Pasted", true, 0, R"({"sym":"star"})", true);
    make("Decorated", true, 0, R"({"emoji":"🙂"})", false);
    const Hints unknown{};
    const Hints plain{0, false, std::nullopt};
    struct Case {
        const char* name;
        std::string folder;
        Hints hints;
        std::optional<Appearance> appearance;
    };
    const Case cases[] = {
        {"plain hints touch nothing, not even a missing folder", "Missing", plain, Appearance{}},
        {"a missing folder otherwise fails", "Missing", unknown, std::nullopt},
        {"unknown hints read label and symbol", "Labelled", unknown, Appearance{6, false, "star", std::nullopt}},
        {"a known label is not read again", "Labelled", Hints{2, true, std::nullopt},
         Appearance{2, false, "star", std::nullopt}},
        {"without attributes no symbol is asked for", "Labelled", Hints{3, false, std::nullopt},
         Appearance{3, false, std::nullopt, std::nullopt}},
        {"a pasted icon wins over the symbol", "Pasted", unknown, Appearance{0, true, std::nullopt, std::nullopt}},
        {"a custom-icon flag without an icon file keeps its emoji", "Decorated", unknown,
         Appearance{0, true, std::nullopt, "🙂"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.folder, c.hints), c.appearance) << c.name;
    }
}

Image filled(int side, PremultipliedPixel color) {
    return Image({static_cast<double>(side), static_cast<double>(side)},
                 {*ImageRepresentation::filled(side, side, color)});
}

TEST(FolderContentsIconDecorationTest, OnlyPlainFoldersWithALabelOrASymbolAreDecorated) {
    LogCapture logs;
    const Image icon = filled(32, {60, 120, 200, 255});
    const Image generic = filled(32, {100, 100, 100, 255});
    FolderContentsDecoration decoration;
    decoration.genericArtwork = generic;
    decoration.symbolImage = [](const std::string& name, double size, Color) -> std::optional<Image> {
        if (name != "star") {
            return std::nullopt;
        }
        return filled(static_cast<int>(size), {0, 255, 0, 255});
    };
    const auto decorate = [&](Appearance appearance, const FolderContentsDecoration& with) {
        return decorateFolderContentsIcon(icon, "/Folder", 32, appearance, with);
    };
    const auto centre = [](const Image& image) { return rasterized(image, 32, 32)->pixel(16, 14); };
    const PremultipliedPixel green{0, 255, 0, 255};

    EXPECT_TRUE(decorate(Appearance{}, decoration).isSameImage(icon)) << "nothing to decorate";
    EXPECT_TRUE(decorate(Appearance{6, false, "star", "🙂"}, decoration).isSameImage(icon)) << "an emoji";
    EXPECT_TRUE(decorate(Appearance{6, true, "star", std::nullopt}, decoration).isSameImage(icon)) << "a pasted icon";

    const Image tinted = decorate(Appearance{6, false, std::nullopt, std::nullopt}, decoration);
    EXPECT_GT(centre(tinted).red, centre(tinted).blue) << "the red label's tint";
    EXPECT_EQ(centre(decorate(Appearance{0, false, "star", std::nullopt},
                              [&] {
                                  FolderContentsDecoration withDefault = decoration;
                                  withDefault.defaultSymbolColor = Color{0, 0, 1, 1};
                                  return withDefault;
                              }())),
              green)
        << "the symbol on the generic artwork";

    logs.clear();
    EXPECT_TRUE(decorate(Appearance{0, false, "star", std::nullopt}, decoration).isSameImage(icon));
    EXPECT_EQ(logs.messages(), std::vector<std::string>{"No resolved default color is available for Finder folder "
                                                        "symbol star at /Folder"});

    FolderContentsDecoration labelOnly = decoration;
    labelOnly.labelOnly = true;
    const Image onlyTinted = decorate(Appearance{6, false, "star", std::nullopt}, labelOnly);
    EXPECT_NE(centre(onlyTinted), green) << "the tint alone";
    EXPECT_GT(centre(onlyTinted).red, centre(onlyTinted).blue);

    const Image unknownSymbol = decorate(Appearance{6, false, "no.such", std::nullopt}, decoration);
    EXPECT_FALSE(unknownSymbol.isSameImage(icon)) << "a symbol that cannot be drawn keeps the tint";
    EXPECT_GT(centre(unknownSymbol).red, centre(unknownSymbol).blue);
}

} // namespace
} // namespace zelmar
