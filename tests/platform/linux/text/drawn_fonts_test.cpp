#include "platform/linux/text/drawn_fonts.h"

#include "support/temporary_folder.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// A family kept whole, so that a face added to it is shown wherever the choice is made anew.
const DrawnFonts kSansAndSerif = {{"sans-serif", "DejaVu Serif"}, {}};
const std::set<std::string> kSansAndSerifFiles = {"DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",
                                                  "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                                                  "DejaVuSerif.ttf",    "SecondSerif.ttf"};

class KeptFontChoiceTest : public DrawnFontsTest {
protected:
    std::optional<std::size_t> choose() {
        useConfiguration(FcInitLoadConfigAndFonts());
        return showOnlyFontsDrawn(kSansAndSerif, kept_);
    }
    std::uintmax_t keptIdentity() const { return fileIdentity(kept_); }
    static std::uintmax_t fileIdentity(const std::filesystem::path& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
    }
    std::string keptContents() const {
        std::ifstream in(kept_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void keep(const std::string& contents) const {
        std::ofstream(kept_, std::ios::binary | std::ios::trunc) << contents;
    }

    const std::filesystem::path kept_ = folder_.path() / "private" / "drawn-fonts";
};

TEST_F(KeptFontChoiceTest, AChoiceKeptForTheSameFontsIsUsedWithoutBeingWrittenAgain) {
    EXPECT_EQ(choose(), kSansAndSerifFiles.size());
    const std::uintmax_t written = keptIdentity();
    ASSERT_NE(written, 0u);

    EXPECT_EQ(choose(), kSansAndSerifFiles.size());
    EXPECT_EQ(names(shownFonts()), kSansAndSerifFiles);
    EXPECT_EQ(keptIdentity(), written);
}

TEST_F(KeptFontChoiceTest, AChoiceKeptForFontsInFoldersBelowTheConfiguredOneIsUsed) {
    // As installed fonts lie, a folder for each kind and family below the configured one.
    std::filesystem::create_directories(folder_.path() / "fonts" / "truetype" / "dejavu");
    std::filesystem::create_directories(folder_.path() / "fonts" / "opentype");
    for (const auto& [name, file] : kFontFiles) {
        std::filesystem::rename(folder_.path() / "fonts" / name,
                                folder_.path() / "fonts" / "truetype" / "dejavu" / name);
    }
    EXPECT_EQ(choose(), kSansAndSerifFiles.size());
    const std::uintmax_t written = keptIdentity();
    ASSERT_NE(written, 0u);

    EXPECT_EQ(choose(), kSansAndSerifFiles.size());
    EXPECT_EQ(names(shownFonts()), kSansAndSerifFiles);
    EXPECT_EQ(keptIdentity(), written) << "the kept choice was made anew";
}

TEST_F(KeptFontChoiceTest, AChoiceKeptForOtherFontsIsMadeAnewAndKeptAgain) {
    ASSERT_TRUE(choose());
    // A face added to a family kept whole: the kept choice does not name it.
    std::filesystem::copy_file(folder_.path() / "fonts" / "DejaVuSerif.ttf",
                               folder_.path() / "fonts" / "ThirdSerif.ttf");
    std::set<std::string> withThird = kSansAndSerifFiles;
    withThird.insert("ThirdSerif.ttf");

    EXPECT_EQ(choose(), withThird.size());
    EXPECT_EQ(names(shownFonts()), withThird);
    const std::uintmax_t rewritten = keptIdentity();
    EXPECT_EQ(choose(), withThird.size());
    EXPECT_EQ(keptIdentity(), rewritten) << "the choice made anew was kept";
}

TEST_F(KeptFontChoiceTest, ADamagedKeptChoiceIsIgnoredAndWrittenAgain) {
    ASSERT_TRUE(choose());
    const std::string whole = keptContents();
    const std::size_t sansLine = whole.find("/DejaVuSans.ttf\n");
    ASSERT_NE(sansLine, std::string::npos);
    const std::size_t lineStart = whole.rfind('\n', sansLine) + 1;
    const std::size_t lineEnd = sansLine + std::string("/DejaVuSans.ttf\n").size();
    const std::pair<const char*, std::string> cases[] = {
        // Each, if trusted, would leave the sans-serif face out.
        {"a file left out", whole.substr(0, lineStart) + whole.substr(lineEnd)},
        {"cut short", whole.substr(0, lineStart)},
        {"a file's name changed", whole.substr(0, sansLine) + "/DejaVuSanz.ttf\n" + whole.substr(lineEnd)},
        {"empty", ""},
        {"not a choice", "<?xml version=\"1.0\"?>\n"},
    };
    for (const auto& [name, damaged] : cases) {
        SCOPED_TRACE(name);
        keep(damaged);
        EXPECT_EQ(choose(), kSansAndSerifFiles.size());
        EXPECT_EQ(names(shownFonts()), kSansAndSerifFiles);
        EXPECT_EQ(keptContents(), whole);
    }
}

} // namespace
} // namespace zelmar::platform::linux_host
