/*
 * Pins how stored global settings are repaired on reading: a missing key gives its default, and a
 * bad value is clamped or replaced without failing the whole read. Each test feeds a small
 * dictionary through read() and compares the resulting field, mostly with a LogCapture in place to
 * check the warnings too. Writing does no repair, so an out-of-range value in memory reaches the
 * property list unchanged. The last tests cover the bundle identifier normalization, which drops
 * empty and repeated entries.
 */
#include "model/palettes/global_settings.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "model/applications/bundle_identifiers.h"

namespace zelmar {
namespace {

using Strings = std::vector<std::string>;

// Builds a dictionary from just the given entries, so every field not named in a test falls back
// to its default.
GlobalSettings read(std::initializer_list<PlistDictionary::Entry> entries) {
    return decodePlist<GlobalSettings>(PlistValue::dictionary(entries));
}

TEST(GlobalSettings, EmptyDictionaryGivesTheDefaultsSilently) {
    LogCapture capture;
    // The equality covers the fields together, so a decoding default that drifts from the member's
    // initial value shows up here.
    EXPECT_EQ(read({}), GlobalSettings{});
    EXPECT_TRUE(capture.messages().empty());
    // Repair works per field; a root that is not a dictionary still throws.
    EXPECT_THROW(decodePlist<GlobalSettings>(PlistValue::array()), DecodingError);
}

TEST(GlobalSettings, FullScreenBehaviorNeedsTheHyphenatedText) {
    LogCapture capture;
    EXPECT_EQ(read({{"fullScreenBehavior", "hide"}}).fullScreenBehavior, GlobalSettings::FullScreenBehavior::hide);
    EXPECT_TRUE(capture.messages().empty());
    // The enumerator's spelling "autoHide" is not the stored spelling "auto-hide". The result is
    // still autoHide because that is the fallback, so the log line is what proves the text was
    // rejected.
    EXPECT_EQ(read({{"fullScreenBehavior", "autoHide"}}).fullScreenBehavior,
              GlobalSettings::FullScreenBehavior::autoHide);
    // The count also shows that reading "hide" logged nothing. ASSERT ends the test here on a
    // mismatch, which keeps the index below from running past an empty list.
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_TRUE(capture.messages()[0].starts_with("Invalid global.fullScreenBehavior, using auto-hide: "));
    EXPECT_EQ(*encodePlist(GlobalSettings{}).find("fullScreenBehavior"), PlistValue("auto-hide"));
}

// One stored entry with the outcome expected from reading it. To cover another repair, add a case
// to the list below; the test body stays the same.
struct RepairCase {
    const char* name;
    PlistDictionary::Entry stored;
    // A predicate instead of an expected value, because equality cannot tell -0.0 from 0 and the
    // gap case has to check the sign bit.
    std::function<bool(const GlobalSettings&)> holds;
    // An empty list means the repair must be silent, as the sizes are compared too.
    std::vector<std::string> logs; // prefixes of the expected lines
};

class GlobalSettingsRepairs : public testing::TestWithParam<RepairCase> {};

TEST_P(GlobalSettingsRepairs, RepairAndLogAsSpecified) {
    LogCapture capture;
    const GlobalSettings settings = read({GetParam().stored});
    EXPECT_TRUE(GetParam().holds(settings));
    const auto messages = capture.messages();
    // Must stop on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(messages.size(), GetParam().logs.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        // Compares the beginning alone, so the error detail that follows a "Failed to decode"
        // prefix may change freely. The streamed message shows the full line on failure.
        EXPECT_TRUE(messages[i].starts_with(GetParam().logs[i])) << messages[i];
    }
}

// Clamping and falling back are different repairs. A minimized-window interval of 61 is clamped to
// 60 and logged as out of range, while 1e300 also ends at 60 but by way of the default, with a
// decoding message. Dock polling clamps 600 to 60 without a message, and the text "often" gives
// 10, equally silent. NaN and infinity take the default instead of a range end: an infinite delay
// becomes 999, not 99999. The closing lambda names the cases, so each name must be unique and made
// of characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlobalSettingsRepairs,
    testing::Values(
        RepairCase{"dockPollingLow",
                   {"dockPollingIntervalSeconds", 0},
                   [](const auto& s) { return s.dockPollingIntervalSeconds == 1; },
                   {}},
        RepairCase{"dockPollingHigh",
                   {"dockPollingIntervalSeconds", 600},
                   [](const auto& s) { return s.dockPollingIntervalSeconds == 60; },
                   {}},
        RepairCase{"dockPollingText",
                   {"dockPollingIntervalSeconds", "often"},
                   [](const auto& s) { return s.dockPollingIntervalSeconds == 10; },
                   {}},
        RepairCase{"minimizedNegative",
                   {"minimizedWindowPollingIntervalSeconds", -5},
                   [](const auto& s) { return s.minimizedWindowPollingIntervalSeconds == 0; },
                   {"Minimized window polling interval -5 is outside 0...60, clamping"}},
        RepairCase{"minimizedHigh",
                   {"minimizedWindowPollingIntervalSeconds", 61},
                   [](const auto& s) { return s.minimizedWindowPollingIntervalSeconds == 60; },
                   {"Minimized window polling interval 61 is outside 0...60, clamping"}},
        RepairCase{"minimizedZero",
                   {"minimizedWindowPollingIntervalSeconds", 0},
                   [](const auto& s) { return s.minimizedWindowPollingIntervalSeconds == 0; },
                   {}},
        RepairCase{"minimizedHuge",
                   {"minimizedWindowPollingIntervalSeconds", 1e300},
                   [](const auto& s) { return s.minimizedWindowPollingIntervalSeconds == 60; },
                   {"Failed to decode minimized window polling interval, using default 60: "}},
        RepairCase{"windowPollingLow",
                   {"runningApplicationWindowPollingInterval", 0.25},
                   [](const auto& s) { return s.runningApplicationWindowPollingInterval == 1; },
                   {"Running-application window polling interval 0.250000 is outside 1.000000...86400.000000, "
                    "clamping to 1.000000"}},
        RepairCase{"windowPollingNaN",
                   {"runningApplicationWindowPollingInterval", std::nan("")},
                   [](const auto& s) { return s.runningApplicationWindowPollingInterval == 10; },
                   {"Invalid running-application window polling interval nan, using default 10.000000"}},
        RepairCase{"delayNegative",
                   {"macOSDockAutoHideDelay", -1},
                   [](const auto& s) { return s.macOSDockAutoHideDelay == 0; },
                   {"macOS Dock auto-hide delay -1.000000 is outside 0...99999, clamping"}},
        RepairCase{"delayHigh",
                   {"macOSDockAutoHideDelay", 100000},
                   [](const auto& s) { return s.macOSDockAutoHideDelay == 99999; },
                   {"macOS Dock auto-hide delay 100000.000000 is outside 0...99999, clamping"}},
        RepairCase{"delayInfinite",
                   {"macOSDockAutoHideDelay", std::numeric_limits<double>::infinity()},
                   [](const auto& s) { return s.macOSDockAutoHideDelay == 999; },
                   {"Invalid macOS Dock auto-hide delay inf, using default 999.000000"}},
        RepairCase{"delayText",
                   {"macOSDockAutoHideDelay", "soon"},
                   [](const auto& s) { return s.macOSDockAutoHideDelay == 999; },
                   {"Failed to decode macOS Dock auto-hide delay, using default: "}},
        RepairCase{"gapNegativeZero",
                   {"palettesEditorPaletteGap", -0.0},
                   [](const auto& s) { return std::signbit(s.palettesEditorPaletteGap); },
                   {}},
        RepairCase{"gapNegative",
                   {"palettesEditorPaletteGap", -1},
                   [](const auto& s) { return s.palettesEditorPaletteGap == 10; },
                   {"Invalid Palettes window palette gap -1.000000, using default 10.000000"}},
        RepairCase{"heightLow",
                   {"folderContentsListMaxHeightPercent", 5},
                   [](const auto& s) { return s.folderContentsListMaxHeightPercent == 15; },
                   {}},
        RepairCase{"heightWrongKind",
                   {"folderContentsListMaxHeightPercent", true},
                   [](const auto& s) { return s.folderContentsListMaxHeightPercent == 100; },
                   {"Failed to decode folder contents list maximum height percentage, using default 100.000000: "}},
        RepairCase{"caseSensitiveText",
                   {"folderContentsFilterCaseSensitive", "yes"},
                   [](const auto& s) { return !s.folderContentsFilterCaseSensitive; },
                   {"Failed to decode folder contents filter case sensitivity, using default false: "}},
        RepairCase{"diagnosticsNumber",
                   {"iconSizingDiagnostics", 1},
                   [](const auto& s) { return !s.iconSizingDiagnostics; },
                   {"Invalid global.iconSizingDiagnostics, disabling diagnostics: "}},
        RepairCase{"neverShowFullFolderText",
                   {"neverShowFullFolder", "no"},
                   [](const auto& s) { return !s.neverShowFullFolder; },
                   {"Could not decode optional GlobalSettings.neverShowFullFolder at neverShowFullFolder: "}},
        RepairCase{"excludedWrongKind",
                   {"excludedRunningApplicationBundleIdentifiers", 3},
                   [](const auto& s) { return s.excludedRunningApplicationBundleIdentifiers.empty(); },
                   {}},
        RepairCase{"hideDockText",
                   {"hideMacOSDock", "true"},
                   [](const auto& s) { return !s.hideMacOSDock; },
                   {"Failed to decode Hide the macOS Dock, using false: "}}),
    [](const testing::TestParamInfo<RepairCase>& info) { return std::string(info.param.name); });

TEST(GlobalSettings, PassthroughListDropsBuiltInEmptyAndRepeatedEntries) {
    // Photoshop's identifier is dropped as built in, the empty text as empty, and the upper-case
    // entry as a repeat of the second one. The spelling met first survives.
    const auto settings =
        read({{"commandMPassthroughApps",
               PlistValue::array({"com.adobe.photoshop", "org.Example.Tool", "", "ORG.EXAMPLE.TOOL"})}});
    EXPECT_EQ(settings.commandMPassthroughApps, Strings{"org.Example.Tool"});
}

TEST(GlobalSettings, DirectMoveDirectoriesAreStandardizedAndUnique) {
    LogCapture capture;
    // The trailing slash and the "./" step are removed before duplicates are compared, which is
    // why the first two entries become one directory.
    const auto settings =
        read({{"directMoveDirectories",
               PlistValue::array({"/Users/me/Inbox/", "/Users/me/Inbox", "relative/path", "/Users/me/./Drop"})}});
    EXPECT_EQ(settings.directMoveDirectories, (Strings{"/Users/me/Inbox", "/Users/me/Drop"}));
    // Exactly one line is expected: the relative path is reported, while the dropped duplicate is
    // not.
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{"Ignoring invalid direct-move directory path relative/path"}));
}

TEST(GlobalSettings, WritesEveryFieldWithoutNormalizingAndReadsBack) {
    // The values chosen here already satisfy the reading rules, such as 2.5 within 1 to 86400 and
    // absolute directories without repeats. Otherwise the read would repair them and the round
    // trip could not be equal.
    GlobalSettings settings;
    settings.openAtLogin = true;
    settings.fullScreenBehavior = GlobalSettings::FullScreenBehavior::hide;
    settings.directMoveDirectories = {"/b", "/a"};
    settings.commandMPassthroughApps = {"com.example.one"};
    settings.runningApplicationWindowPollingInterval = 2.5;
    const PlistValue stored = encodePlist(settings);
    // The count and the two positions fix the written layout, so adding, removing or moving a
    // field at either end has to be reflected here.
    EXPECT_EQ(stored.asDictionary()->size(), 21u);
    EXPECT_EQ(stored.asDictionary()->entryAt(0).first, "openAtLogin");
    EXPECT_EQ(stored.asDictionary()->entryAt(20).first, "runningApplicationWindowPollingInterval");
    EXPECT_EQ(decodePlist<GlobalSettings>(stored), settings);

    // The order of the directories is part of equality, so swapping two of them makes the settings
    // differ.
    GlobalSettings reordered = settings;
    reordered.directMoveDirectories = {"/a", "/b"};
    EXPECT_NE(reordered, settings);

    // 500 is written as it stands, although reading clamps this interval to 60. Such a value
    // therefore does not survive a round trip.
    settings.dockPollingIntervalSeconds = 500;
    EXPECT_EQ(encodePlist(settings).find("dockPollingIntervalSeconds")->asInt64(), 500);
}

TEST(BundleIdentifiers, KeepFirstSpellingAndOrder) {
    // "com.example.a" goes because it matches the first entry apart from letter case; the
    // remaining entries keep their relative order.
    EXPECT_EQ(normalizedBundleIdentifiers({"Com.Example.A", "", "com.example.a", "com.example.b"}),
              (Strings{"Com.Example.A", "com.example.b"}));
}

// Only empty entries and repeats (letter case ignored) go; every other entry is kept as it is
// written, so nothing the user stored is lost, however it is spelled.
TEST(BundleIdentifiers, KeepEveryOtherEntryAsWritten) {
    // Spaces are not trimmed, so the padded Safari entry counts as a different one and stays, and
    // control characters are kept as well. In "\x01pp" the escape ends at the first p because p is
    // not a hexadecimal digit; a letter from a to f there would become part of the escape.
    const struct {
        Strings given;
        Strings kept;
    } cases[] = {
        {{"com.apple.Safari", " com.apple.Safari ", "COM.APPLE.SAFARI"}, {"com.apple.Safari", " com.apple.Safari "}},
        {{"", "com.a\x01pp", "com.b\x7f"}, {"com.a\x01pp", "com.b\x7f"}},
        {{"com.b", "com.a", "com.b"}, {"com.b", "com.a"}},
        {{"line\nbreak", "LINE\nBREAK"}, {"line\nbreak"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalizedBundleIdentifiers(c.given), c.kept);
    }
}

} // namespace
} // namespace zelmar
