/*
 * Checks a template's palette settings as a stored property list and as the source or result of a
 * palette. Most cases encode the sample with stored(), alter single keys through with() or
 * without(), and decode again with read(). A bad value then has one of three results: the whole
 * record throws DecodingError, the field falls back to a default, or a number is brought into
 * range. Where log lines matter, a LogCapture must be alive before the read. The later cases cover
 * capturing from a palette, making a palette and preparing an import.
 */
#include "model/templates/palette_template_settings.h"

#include <limits>

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "model/applications/fixed_application_positions.h"

namespace zelmar {
namespace {

// The path stays empty unless one is given; the identifier is new on each call.
PaletteItem item(PaletteItemKind kind, std::string path = {}) {
    PaletteItem made = PaletteItem::makeBareItem(Uuid::random(), std::move(kind));
    made.path = std::move(path);
    return made;
}

// Builds settings with non-default values in the fields the cases look at. Item identifiers are
// random, so a case that compares against the sample has to keep the one it encoded.
PaletteTemplateSettings sampleSettings() {
    PaletteTemplateSettings settings;
    // Five items with two dividers make three sections, the upper limit that the section cases
    // count on.
    settings.items = {item(PaletteItemKind::app, "/Applications/Mail.app"), PaletteItem::makeDivider(Uuid::random()),
                      item(PaletteItemKind::folder, "/Users/alice/Documents"), PaletteItem::makeDivider(Uuid::random()),
                      PaletteItem::makeTrash(Uuid::random())};
    settings.minimizedWindowAnimation = MinimizedWindowAnimation::genie;
    settings.minimizedWindowSection = 2;
    // The position and both claim entries use the same application key, so the claim data belongs
    // to an application that has a position.
    settings.runningApplicationPositions = {{"com.example.mail", 2}};
    settings.runningApplicationClaimMetadata = {{"com.example.mail", {"com.example.mail", "Mail", std::nullopt}}};
    settings.deferredRunningApplicationClaimExclusions = {{"com.example.mail", {"a"}}};
    settings.dockConflictBehavior = PaletteDockConflictBehavior::autoHide;
    settings.autoHideDelayMilliseconds = 250;
    return settings;
}

// Without an argument a new sample is encoded, which suits cases that look at a single field and
// not at the items.
PlistValue stored(const PaletteTemplateSettings& settings = sampleSettings()) {
    return encodePlist(settings);
}

// Takes the value by copy or move and returns it, so calls can be chained while the original stays
// usable when it was not moved.
PlistValue with(PlistValue value, std::string key, PlistValue field) {
    value.set(std::move(key), std::move(field));
    return value;
}

// Removing the key is different from storing a bad value: many fields have a default for the first
// and reject the second.
PlistValue without(PlistValue value, std::string_view key) {
    value.asDictionary()->erase(key);
    return value;
}

PaletteTemplateSettings read(const PlistValue& value) {
    return decodePlist<PaletteTemplateSettings>(value);
}

// The same object is encoded and compared. Calling stored() with no argument would encode other
// random identifiers and the equality would fail.
TEST(PaletteTemplateSettings, WritesAndReadsBackEveryField) {
    const PaletteTemplateSettings settings = sampleSettings();
    EXPECT_EQ(read(stored(settings)), settings);
    // The round trip alone would pass with any spelling used both ways, so the stored text is
    // checked as well.
    EXPECT_EQ(*stored(settings).asDictionary()->find("dockConflictBehavior")->asString(), "auto-hide");
}

// An empty optional is written by leaving out its key, not by a placeholder value, and the missing
// key reads back as empty.
TEST(PaletteTemplateSettings, AbsentOptionalValuesAreLeftOutAndReadBackAbsent) {
    PaletteTemplateSettings settings = sampleSettings();
    settings.minimizedWindowAnimation.reset();
    settings.minimizedWindowSection.reset();
    const PlistValue value = stored(settings);
    EXPECT_FALSE(value.asDictionary()->contains("minimizedWindowAnimation"));
    EXPECT_FALSE(value.asDictionary()->contains("minimizedWindowSection"));
    EXPECT_EQ(read(value), settings);
}

TEST(PaletteTemplateSettings, MissingDefaultedKeysTakeTheirDefaults) {
    PlistValue value = stored();
    // All the keys are removed from one value, so the record must stay readable with every one of
    // them absent together. Each turn moves the value into without() and takes back the result.
    for (const char* key :
         {"reserveSpaceInMacOS", "showsMinimizedWindows", "animatesMinimizedWindows", "minimizedWindowAnimation",
          "minimizedWindowSection", "folderClickAction", "folderRightClickAction", "folderShiftClickAction",
          "folderOptionClickAction", "folderCommandClickAction", "folderCommandOptionClickAction"}) {
        value = without(std::move(value), key);
    }
    const PaletteTemplateSettings settings = read(value);
    EXPECT_FALSE(settings.reserveSpaceInMacOS);
    EXPECT_FALSE(settings.showsMinimizedWindows);
    // The defaults are not simply false or the first choice: animation is on, and the folder
    // clicks differ by modifier. Records without these keys depend on exactly these values.
    EXPECT_TRUE(settings.animatesMinimizedWindows);
    EXPECT_FALSE(settings.minimizedWindowAnimation);
    EXPECT_FALSE(settings.minimizedWindowSection);
    EXPECT_EQ(settings.folderClickAction, FolderClickAction::showContents);
    EXPECT_EQ(settings.folderRightClickAction, FolderClickAction::contextMenu);
    EXPECT_EQ(settings.folderShiftClickAction, FolderClickAction::doNothing);
    EXPECT_EQ(settings.folderOptionClickAction, FolderClickAction::doNothing);
    EXPECT_EQ(settings.folderCommandClickAction, FolderClickAction::revealInFinder);
    EXPECT_EQ(settings.folderCommandOptionClickAction, FolderClickAction::openInFinder);
}

TEST(PaletteTemplateSettings, RequiredOrBadValuesMakeTheRecordUnreadable) {
    // An empty value means that the key is removed; otherwise it replaces the sample's good value.
    struct Case {
        const char* key;
        std::optional<PlistValue> value;
    };
    // Only varyByDisplay, appearance and items are tested by absence. Others in the list, such as
    // folderClickAction and reserveSpaceInMacOS, have a default when missing yet still fail here,
    // because a default covers absence and not a bad value. The 1.5 shows that a section must be a
    // whole number.
    const Case cases[] = {
        {"varyByDisplay", std::nullopt},
        {"anchor", PlistValue("middle")},
        {"appearance", std::nullopt},
        {"runningApplicationSection", PlistValue("two")},
        {"runningApplicationClickAction", PlistValue("Activate")},
        {"runningApplicationSortOrder", PlistValue("launch order")},
        {"items", std::nullopt},
        {"folderClickAction", PlistValue("open")},
        {"reserveSpaceInMacOS", PlistValue("yes")},
        {"minimizedWindowSection", PlistValue(1.5)},
        {"dockConflictTrigger", PlistValue("sameDisplayEdge")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        const PlistValue value = test.value ? with(stored(), test.key, *test.value) : without(stored(), test.key);
        EXPECT_THROW(read(value), DecodingError);
    }
}

TEST(PaletteTemplateSettings, AutoHideTimingsRepairToZero) {
    // The logs flag tells a silent repair from a reported one.
    struct Case {
        std::optional<PlistValue> value;
        std::int64_t expected;
        bool logs;
    };
    // A negative delay becomes 0 and a missing one reads as 0, both silently. Text cannot be read
    // as a number, so it gives 0 with a log line. A valid 400 passes through. None of them fails
    // the record.
    const Case cases[] = {{PlistValue(std::int64_t{-5}), 0, false},
                          {PlistValue(std::int64_t{0}), 0, false},
                          {PlistValue("soon"), 0, true},
                          {std::nullopt, 0, false},
                          {PlistValue(std::int64_t{400}), 400, false}};
    for (const Case& test : cases) {
        // Made anew for each case, so the count of one message cannot include lines from an
        // earlier case.
        LogCapture capture;
        const PlistValue value = test.value ? with(stored(), "autoHideDelayMilliseconds", *test.value)
                                            : without(stored(), "autoHideDelayMilliseconds");
        EXPECT_EQ(read(value).autoHideDelayMilliseconds, test.expected);
        if (test.logs) {
            // This stops the case when the count is wrong, since the next check reads the first
            // message.
            ASSERT_EQ(capture.messages("storage").size(), 1u);
            EXPECT_TRUE(capture.messages("storage")[0].starts_with(
                "Could not decode auto-hide timing at autoHideDelayMilliseconds: "));
        } else {
            EXPECT_TRUE(capture.messages("storage").empty());
        }
    }
}

TEST(PaletteTemplateSettings, SectionsAreClampedOnlyWhereTheyMustBe) {
    // The sample holds two dividers, so three sections.
    EXPECT_EQ(read(with(stored(), "minimizedWindowSection", PlistValue(std::int64_t{0}))).minimizedWindowSection, 1);
    // The stored number is held between 1 and the section count: 0 rises to 1 and 7 drops to 3.
    // The items must therefore be known when the limit is worked out.
    EXPECT_EQ(read(with(stored(), "minimizedWindowSection", PlistValue(std::int64_t{7}))).minimizedWindowSection, 3);

    const PaletteTemplateSettings settings =
        read(with(stored(), "runningApplicationSection", PlistValue(std::int64_t{7})));
    // This section keeps its 7 on reading and is only limited to 3 when a palette is made, so code
    // that uses the settings directly cannot assume it is in range.
    EXPECT_EQ(settings.runningApplicationSection, 7);
    EXPECT_EQ(settings.makeConfiguration("Work", Uuid::random()).runningApplicationSection, 3);
}

TEST(PaletteTemplateSettings, HugeAndNonFiniteNumbers) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kSmallest = std::numeric_limits<std::int64_t>::min();
    LogCapture capture;
    // Each extreme goes to a field that repairs it, and all are read in one go, so one huge number
    // must not spoil the others.
    PlistValue value = with(stored(), "minimizedWindowSection", PlistValue(kLargest));
    value = with(std::move(value), "runningApplicationLayoutStartPosition", PlistValue(kSmallest));
    value = with(std::move(value), "autoHideAnimationMilliseconds", PlistValue(1e300));
    value = with(std::move(value), "runningApplicationPositions",
                 PlistValue(PlistDictionary{{"com.example.far", PlistValue(kLargest)}}));
    const PaletteTemplateSettings settings = read(value);
    // The results follow each field's own rule: the section drops to the last of three, the
    // direction keeps only its sign, the timing that does not fit an integer falls to 0, and the
    // position stops at its maximum.
    EXPECT_EQ(settings.minimizedWindowSection, 3);
    EXPECT_EQ(settings.runningApplicationLayoutStartPosition, -1);
    EXPECT_EQ(settings.autoHideAnimationMilliseconds, 0);
    EXPECT_EQ(settings.runningApplicationPositions.at("com.example.far"), kMaximumApplicationPosition);
    EXPECT_FALSE(capture.messages("storage").empty());

    // The same kind of number in a strict field fails the record. Not-a-number and infinity have
    // no integer value, and 1e300 is far beyond the 64-bit range.
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
        EXPECT_THROW(read(with(stored(), "runningApplicationSection", PlistValue(bad))), DecodingError);
    }
}

TEST(PaletteTemplateSettings, LayoutDirectionIsNormalizedWithALogLine) {
    LogCapture capture;
    // Only 1 and -1 come out as directions here: 0 counts as forward and gives 1, while -3 gives
    // -1.
    EXPECT_EQ(read(with(stored(), "runningApplicationLayoutStartPosition", PlistValue(std::int64_t{0})))
                  .runningApplicationLayoutStartPosition,
              1);
    // Checked before the second read, because the capture stays active and would take in lines
    // from that one too.
    EXPECT_EQ(capture.messages("storage"),
              std::vector<std::string>{"Normalized application layout direction from 0 to 1"});
    EXPECT_EQ(read(with(stored(), "runningApplicationLayoutStartPosition", PlistValue(std::int64_t{-3})))
                  .runningApplicationLayoutStartPosition,
              -1);
}

TEST(PaletteTemplateSettings, LenientFieldsAreLoggedAndDefaulted) {
    LogCapture capture;
    // Three fields are damaged in one record, to show that each is dropped on its own and the rest
    // is still read.
    PlistValue value = with(stored(), "folderContentsStyle", PlistValue("tiles"));
    value = with(std::move(value), "runningApplicationClaimMetadata", PlistValue("broken"));
    value = with(std::move(value), "deferredRunningApplicationClaimExclusions", PlistValue(std::int64_t{3}));
    const PaletteTemplateSettings settings = read(value);
    EXPECT_EQ(settings.folderContentsStyle, FolderContentsStyle::list);
    EXPECT_TRUE(settings.runningApplicationClaimMetadata.empty());
    EXPECT_TRUE(settings.deferredRunningApplicationClaimExclusions.empty());
    // The messages come in the order the fields are read and not the order they were damaged: the
    // folder style was changed first but is reported last.
    const auto messages = capture.messages("storage");
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(messages[0].starts_with("Could not decode optional "
                                        "PaletteTemplateSettings.runningApplicationClaimMetadata at "
                                        "runningApplicationClaimMetadata: "));
    EXPECT_TRUE(messages[0].ends_with(". Ignoring that field."));
    EXPECT_TRUE(messages[1].starts_with(
        "Could not decode optional PaletteTemplateSettings.deferredRunningApplicationClaimExclusions at "));
    EXPECT_TRUE(messages[2].starts_with("Could not decode optional PaletteTemplateSettings.folderContentsStyle at "
                                        "folderContentsStyle: "));
}

TEST(PaletteTemplateSettings, CapturingKeepsClaimDataOnlyForPositionedApplications) {
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Work", Uuid::random());
    // The three maps spell the mail application in different letter cases on purpose. Matching
    // ignores case, so its claim data is kept, while the notes application has no position and
    // loses its entries.
    palette.runningApplicationPositions = {{"com.example.Mail", 1}};
    palette.runningApplicationClaimMetadata = {{"com.example.mail", {"com.example.mail", "Mail", std::nullopt}},
                                               {"com.example.notes", {"com.example.notes", "Notes", std::nullopt}}};
    palette.deferredRunningApplicationClaimExclusions = {{"COM.EXAMPLE.MAIL", {"x"}}, {"com.example.notes", {"y"}}};
    const PaletteTemplateSettings settings = PaletteTemplateSettings::fromConfiguration(palette);
    EXPECT_EQ(settings.runningApplicationClaimMetadata.size(), 1u);
    EXPECT_TRUE(settings.runningApplicationClaimMetadata.contains("com.example.mail"));
    EXPECT_EQ(settings.deferredRunningApplicationClaimExclusions.size(), 1u);
    // The kept entry has the spelling it had in the palette; the key is not rewritten to match the
    // position's.
    EXPECT_TRUE(settings.deferredRunningApplicationClaimExclusions.contains("COM.EXAMPLE.MAIL"));
    EXPECT_EQ(settings.runningApplicationPositions, palette.runningApplicationPositions);
}

TEST(PaletteTemplateSettings, MakingAPaletteGivesFreshItemIdentifiersInOrder) {
    PaletteTemplateSettings settings = sampleSettings();
    // Zero is put in to see it corrected: the palette made below holds 1. Items are changed
    // through edit() and not through the plain index.
    settings.items.edit()[2].savedPosition = 0;
    const Uuid display = Uuid::random();
    const PaletteConfiguration palette = settings.makeConfiguration("Work", display);
    ASSERT_EQ(palette.items.size(), 5u);
    // Items are compared by index, so this fixes the order as well as the new identifiers. Code
    // that links old items to new ones can rely on the same index.
    for (std::size_t index = 0; index < palette.items.size(); ++index) {
        EXPECT_NE(palette.items[index].id, settings.items[index].id);
        EXPECT_EQ(palette.items[index].kind, settings.items[index].kind);
        EXPECT_EQ(palette.items[index].path, settings.items[index].path);
    }
    EXPECT_EQ(palette.items[2].savedPosition, 1);
    EXPECT_EQ(palette.name, "Work");
    EXPECT_EQ(palette.singleDisplayRecordID, display);
    // Of the three sections the sample's second is valid, so it passes through without being
    // limited.
    EXPECT_EQ(palette.minimizedWindowSection, 2);
    EXPECT_EQ(palette.dockConflictBehavior, PaletteDockConflictBehavior::autoHide);
    EXPECT_EQ(palette.autoHideDelayMilliseconds, 250);
    EXPECT_EQ(palette.runningApplicationClaimMetadata, settings.runningApplicationClaimMetadata);
    // Capturing the palette again keeps the dividers and the trash, so a template can be made from
    // a palette that came from one.
    EXPECT_EQ(PaletteTemplateSettings::fromConfiguration(palette).items.size(), 5u);
}

TEST(PaletteTemplateSettings, ImportMovesHomeFolderPathsAndMarksFileBackedItems) {
    PaletteTemplateSettings settings;
    // One item below a user's home folder, one with no file path, and one with a path outside any
    // home folder.
    settings.items = {item(PaletteItemKind::folder, "/Users/alice/Documents"),
                      PaletteItem::makeShortcut(Uuid::random(), ShortcutReference{}),
                      item(PaletteItemKind::file, "/Library/notes.txt")};
    // Set to true beforehand, so that the import must actively clear it for a shortcut and not
    // just leave it alone.
    settings.items.edit()[1].allowsTemplateImportFallbacks = true;
    // The map keys are plain labels here; what matters is the bundle address, which lies in a home
    // folder, outside one, or is absent.
    settings.runningApplicationClaimMetadata = {
        {"moved", {"com.example.tool", "Tool", Url::fileURL("/Users/alice/Applications/Tool.app")}},
        {"system", {"com.example.mail", "Mail", Url::fileURL("/Applications/Mail.app")}},
        {"bare", {"com.example.bare", "Bare", std::nullopt}}};
    // The result is a new value, and the original settings stay available for the comparisons
    // below.
    const auto prepared = settings.preparedForImport(Url::fileURL("/home/me", DirectoryHint::isDirectory));

    // The old home folder is swapped for the new one and the rest of the path is kept:
    // /Users/alice/Documents becomes /home/me/Documents.
    EXPECT_EQ(prepared.items[0].path, "/home/me/Documents");
    EXPECT_TRUE(prepared.items[0].allowsTemplateImportFallbacks);
    EXPECT_FALSE(prepared.items[1].allowsTemplateImportFallbacks);
    // The fallback mark depends on the item being a file or folder and not on its path having
    // moved: this path stays the same and is still marked.
    EXPECT_TRUE(prepared.items[2].allowsTemplateImportFallbacks);
    EXPECT_EQ(prepared.items[2].path, "/Library/notes.txt");
    EXPECT_EQ(prepared.runningApplicationClaimMetadata.at("moved").bundleURL->path(), "/home/me/Applications/Tool.app");
    EXPECT_EQ(prepared.runningApplicationClaimMetadata.at("system"),
              settings.runningApplicationClaimMetadata.at("system"));
    EXPECT_EQ(prepared.runningApplicationClaimMetadata.at("bare"), settings.runningApplicationClaimMetadata.at("bare"));
}

} // namespace
} // namespace zelmar
