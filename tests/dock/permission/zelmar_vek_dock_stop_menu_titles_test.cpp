// The Dock's titles of its stop command, read from the localizations of a Dock bundle on disk.

#include "dock/permission/zelmar_vek_dock_stop_menu_titles.h"

#include "platform/linux/linux_file_system.h"

#include "foundation/logging/log_sink.h"

#include "support/file_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zelmar {
namespace {

class DockStopMenuTitlesTest : public test_support::FileFixture {
protected:
    // Only the property list is written here. A test that never calls localize() therefore has a
    // bundle that loads but holds no localization folder, which the second test relies on.
    void SetUp() override { write("Dock.app/Contents/Info.plist", kInfo); }

    void localize(const std::string& localization, const std::string& contents) const {
        write("Dock.app/Contents/Resources/" + localization + ".lproj/DockMenus.strings", contents);
    }

    // Goes through the static function, which reads the folder anew on every call, unlike titles()
    // on an instance.
    std::set<std::string> read() const { return ZelmarVekDockStopMenuTitles::read(files, path("Dock.app")); }

    static constexpr const char* kInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.apple.dock</string></dict></plist>)";
    platform::linux_host::LinuxFileSystem files;
};

TEST_F(DockStopMenuTitlesTest, EveryLocalizationAddsItsTextOnceAndOnlyDamagedFilesAreLogged) {
    // The result must leave out the QUIT text and hold this title once, although en_GB gives the
    // same words.
    localize("en", "\"STOP_RUNNING_IN_BACKGROUND\" = \"Stop Running in Background\";\n\"QUIT\" = \"Quit\";");
    // An unquoted key and a leading comment are also legal in a strings file, so the parser has to
    // accept both forms.
    localize("en_GB", "/* The same words. */ STOP_RUNNING_IN_BACKGROUND = \"Stop Running in Background\";");
    // UTF-16 with a byte order mark: "STOP_RUNNING_IN_BACKGROUND" = "Arrêter";
    std::string utf16 = "\xFF\xFE";
    // The byte EA is the code of "ê" in Latin-1 and also its UTF-16 code unit, so adding a zero
    // byte to each character gives valid little-endian text. The title must come back as UTF-8, C3
    // AA.
    for (const char c : std::string("\"STOP_RUNNING_IN_BACKGROUND\" = \"Arr\xEAter\";")) {
        utf16 += c;
        utf16 += '\0';
    }
    localize("fr", utf16);
    // A file without the key, an empty title (es) and a folder without a file (ja) are skipped
    // silently. Only the unterminated string (it) counts as damage.
    localize("de", "\"QUIT\" = \"Beenden\";");
    localize("es", "\"STOP_RUNNING_IN_BACKGROUND\" = \"\";");
    localize("it", "\"STOP_RUNNING_IN_BACKGROUND\" = \"Interrompi");
    makeFolder("Dock.app/Contents/Resources/ja.lproj");
    const LogCapture capture;
    EXPECT_EQ(read(), (std::set<std::string>{"Stop Running in Background", "Arr\xC3\xAAter"}));
    const std::vector<std::string> lines = capture.messages("items");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_TRUE(lines[0].starts_with("Could not read Dock localization " + path("Dock.app") +
                                     "/Contents/Resources/it.lproj/DockMenus.strings: "))
        << lines[0];
}

TEST_F(DockStopMenuTitlesTest, AMissingBundleIsLoggedAndABundleWithoutLocalizationsIsNot) {
    {
        const LogCapture capture;
        EXPECT_TRUE(read().empty());
        EXPECT_TRUE(capture.messages("items").empty());
    }
    const LogCapture capture;
    EXPECT_TRUE(ZelmarVekDockStopMenuTitles::read(files, path("Missing.app")).empty());
    EXPECT_EQ(capture.messages("items"),
              (std::vector<std::string>{"Could not load the Dock bundle for background-stop localization"}));
}

TEST_F(DockStopMenuTitlesTest, TheTitlesAreReadOnceForTheRun) {
    localize("en", "\"STOP_RUNNING_IN_BACKGROUND\" = \"Stop Running in Background\";");
    ZelmarVekDockStopMenuTitles titles(std::make_shared<platform::linux_host::LinuxFileSystem>(), path("Dock.app"));
    EXPECT_EQ(titles.titles(), (std::set<std::string>{"Stop Running in Background"}));
    // The file now says something else, so a second read would show in the next expectation.
    localize("en", "\"STOP_RUNNING_IN_BACKGROUND\" = \"Something Else\";");
    EXPECT_EQ(titles.titles(), (std::set<std::string>{"Stop Running in Background"}));
}

} // namespace
} // namespace zelmar
