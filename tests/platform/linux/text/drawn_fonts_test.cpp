#include "platform/linux/text/drawn_fonts.h"

#include "support/temporary_folder.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace zelmar::platform::linux_host {
namespace {

// Faces of the DejaVu core set, which the build installs, each of which draws a character the
// others lack, and a second copy of one (a family of its own name, "DejaVu Serif"): beside the
// first, it draws nothing more.
constexpr const char* kFontsFolder = "/usr/share/fonts/truetype/dejavu";
const std::map<std::string, std::string> kFontFiles = {
    {"DejaVuSans.ttf", "DejaVuSans.ttf"},         {"DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf"},
    {"DejaVuSansMono.ttf", "DejaVuSansMono.ttf"}, {"DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Bold.ttf"},
    {"DejaVuSerif.ttf", "DejaVuSerif.ttf"},       {"SecondSerif.ttf", "DejaVuSerif.ttf"},
};

// A fontconfig set-up of its own: those fonts in a folder of the test's, sans-serif and monospace
// resolving to the DejaVu families, read through FONTCONFIG_FILE. The process's configuration
// before and after the test is the one its environment gives.
class DrawnFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [name, file] : kFontFiles) {
            if (!std::filesystem::exists(std::filesystem::path(kFontsFolder) / file)) {
                GTEST_SKIP() << "the DejaVu core fonts are not installed";
            }
        }
        std::filesystem::create_directories(folder_ / "fonts");
        for (const auto& [name, file] : kFontFiles) {
            std::filesystem::copy_file(std::filesystem::path(kFontsFolder) / file, folder_ / "fonts" / name);
        }
        writeConfiguration((folder_ / "fonts").string());
        if (const char* before = std::getenv("FONTCONFIG_FILE")) {
            configurationBefore_ = before;
        }
        ::setenv("FONTCONFIG_FILE", (folder_ / "fonts.conf").c_str(), 1);
        useConfiguration(FcInitLoadConfigAndFonts());
    }

    void TearDown() override {
        if (configurationBefore_) {
            ::setenv("FONTCONFIG_FILE", configurationBefore_->c_str(), 1);
        } else {
            ::unsetenv("FONTCONFIG_FILE");
        }
        useConfiguration(FcInitLoadConfigAndFonts());
    }

    void writeConfiguration(const std::string& fontsFolder) {
        std::ofstream(folder_ / "fonts.conf")
            << "<?xml version=\"1.0\"?><fontconfig><dir>" << fontsFolder << "</dir><cachedir>"
            << (folder_ / "cache").string() << "</cachedir>"
            << "<alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>"
            << "<alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>"
            << "</fontconfig>";
    }

    static void useConfiguration(FcConfig* config) {
        FcConfigSetCurrent(config);
        FcConfigDestroy(config);
    }

    // The current configuration's fonts: file name -> what they draw.
    static std::map<std::string, FcCharSet*> shownFonts() {
        std::map<std::string, FcCharSet*> fonts;
        const FcFontSet* set = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
        for (int index = 0; set && index < set->nfont; ++index) {
            FcChar8* file = nullptr;
            FcCharSet* characters = nullptr;
            if (FcPatternGetString(set->fonts[index], FC_FILE, 0, &file) == FcResultMatch &&
                FcPatternGetCharSet(set->fonts[index], FC_CHARSET, 0, &characters) == FcResultMatch) {
                fonts[std::filesystem::path(reinterpret_cast<const char*>(file)).filename().string()] = characters;
            }
        }
        return fonts;
    }

    static std::size_t charactersDrawn(const std::map<std::string, FcCharSet*>& fonts) {
        FcCharSet* all = FcCharSetCreate();
        for (const auto& [file, characters] : fonts) {
            FcCharSetMerge(all, characters, nullptr);
        }
        const std::size_t count = FcCharSetCount(all);
        FcCharSetDestroy(all);
        return count;
    }

    static std::set<std::string> names(const std::map<std::string, FcCharSet*>& fonts) {
        std::set<std::string> files;
        for (const auto& [file, characters] : fonts) {
            files.insert(file);
        }
        return files;
    }

    test_support::TemporaryFolder folder_;
    std::optional<std::string> configurationBefore_;
};

TEST_F(DrawnFontsTest, ShowsTheDrawnFamiliesWholeAndOnlyTheFallbacksThatAddCharacters) {
    const std::map<std::string, FcCharSet*> installed = shownFonts();
    ASSERT_EQ(names(installed).size(), kFontFiles.size());
    const std::size_t drawnBefore = charactersDrawn(installed);

    const std::set<std::string> unique = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                          "DejaVuSansMono-Bold.ttf"};
    struct Case {
        DrawnFonts drawn;
        // Besides the faces that each draw something of their own, the copies of the serif face kept.
        std::size_t serifCopies;
    };
    const Case cases[] = {
        // Kinds resolve to their families, kept whole; of the serif face's copies, the fallback
        // search keeps only the first it finds.
        {{{"monospace"}, {}}, 1},
        {{{"DejaVu Sans", "sans-serif"}, {}}, 1},
        // A family drawn with keeps every face, however little it adds.
        {{{"sans-serif", "DejaVu Serif"}, {}}, 2},
        // So does one whose name holds a word given, in any case.
        {{{"sans-serif"}, {"SERIF"}}, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.drawn.families.front() + (test.drawn.familiesNamed.empty() ? "" : " and named"));
        useConfiguration(FcInitLoadConfigAndFonts());
        const std::optional<std::size_t> count = showOnlyFontsDrawn(test.drawn);
        const std::map<std::string, FcCharSet*> shown = shownFonts();
        for (const std::string& file : unique) {
            EXPECT_TRUE(shown.contains(file)) << file;
        }
        EXPECT_EQ(shown.contains("DejaVuSerif.ttf") + shown.contains("SecondSerif.ttf"), test.serifCopies);
        EXPECT_EQ(shown.size(), unique.size() + test.serifCopies);
        EXPECT_EQ(count, shown.size());
        // Every character some installed font draws is still drawn.
        EXPECT_EQ(charactersDrawn(shown), drawnBefore);
    }
}

TEST_F(DrawnFontsTest, LeavesTheFontsAsTheyWereWhereNoneIsFound) {
    writeConfiguration((folder_ / "empty").string());
    std::filesystem::create_directories(folder_ / "empty");
    useConfiguration(FcInitLoadConfigAndFonts());
    FcConfig* before = FcConfigGetCurrent();

    EXPECT_EQ(showOnlyFontsDrawn({{"sans-serif"}, {}}), std::nullopt);
    EXPECT_EQ(FcConfigGetCurrent(), before);
}

} // namespace
} // namespace zelmar::platform::linux_host
