/*
 * Checks how a PaletteItem is read from and written to property-list values, how its makers fill
 * it, where template import moves its path, and which customization identifier it resolves to.
 * Most decoding tests start from one small valid dictionary, change or add keys, run it through
 * decodePlist and often encodePlist, and compare fields, key order and log lines. A LogCapture has
 * to exist before the call whose lines it checks. Damaged optional fields cost a log line and fall
 * back to a default, whereas damaged required fields throw DecodingError and log nothing.
 */
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "model/items/palette_item.h"
#include "support/files/disk_link_reads.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

using test_support::uuidNumber;

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The result is dereferenced unchecked before any test runs, so this text must stay a valid UUID.
// One bad-id case below uses the same text with its last digit cut off.
const Uuid kItemID = *Uuid::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF");

// Fields other than id, kind and path keep what makeBareItem gives them. With no path argument the
// path is empty, which the identity tests use for an app without a location.
PaletteItem item(std::string_view kind, int n = 1, std::string path = {}) {
    PaletteItem made = PaletteItem::makeBareItem(uuidNumber(n), kind);
    made.path = std::move(path);
    return made;
}

// The position is 2 because 1 is what a new item starts with, so a test can tell a value that was
// read from one that was merely left at its default.
PlistValue minimalItem(PlistValue kind = "folder") {
    return PlistValue::dictionary(
        {{"id", kItemID.uuidString()}, {"kind", std::move(kind)}, {"path", "/Users/me/Work"}, {"savedPosition", 2}});
}

// Takes the dictionary by value, so the caller's copy stays as it was. An existing key is
// replaced: with(minimalItem(), "savedPosition", 0) stores 0 in place of 2.
PlistValue with(PlistValue stored, std::string key, PlistValue value) {
    stored.set(std::move(key), std::move(value));
    return stored;
}

// Uses the same path for the identifier and the source, and writes just these two keys. Comparing
// re-encoded output with this value therefore also shows that no further key is added for an unset
// field.
PlistValue migrationSource(std::string path) {
    return PlistValue::dictionary(
        {{"identifier", PlistValue::dictionary({{"kind", "filePath"}, {"value", path}})}, {"path", path}});
}

TEST(PaletteItem, MinimalItemTakesDefaultsAndWritesTheAlwaysPresentKeys) {
    LogCapture capture;
    const PaletteItem item = decodePlist<PaletteItem>(minimalItem());

    // The fields not named here keep their in-class defaults, so the comparison checks those
    // defaults as well as the four stored values.
    PaletteItem expected{kItemID, PaletteItemKind::folder, "/Users/me/Work"};
    expected.savedPosition = 2;
    EXPECT_EQ(item, expected);

    const PlistValue encoded = encodePlist(item);
    // ElementsAre checks order as well as content. Empty optionals such as bookmark and volume
    // leave no key behind, while a false flag, an empty list and an empty settings dictionary are
    // still written.
    EXPECT_THAT(encoded.asDictionary()->keys(),
                ElementsAre("id", "kind", "path", "hideWhenNotMounted", "folderContentsSettings", "folderIconStyle",
                            "allowsTemplateImportFallbacks", "applicationCustomizationMigrationSources",
                            "savedPosition"));
    EXPECT_EQ(*encoded.find("folderIconStyle"), PlistValue("automatic"));
    EXPECT_EQ(*encoded.find("folderContentsSettings"), PlistValue::dictionary());
    EXPECT_EQ(*encoded.find("applicationCustomizationMigrationSources"), PlistValue::array());
    // An absent optional key is not a failure, so it must not produce a log line.
    EXPECT_THAT(capture.messages(), IsEmpty());
}

// Each field gets a value that differs from its default. A field forgotten in either encoding or
// decoding would then come back as its default and break the final equality.
TEST(PaletteItem, EveryFieldRoundTripsInFieldOrder) {
    PaletteItem item{kItemID, PaletteItemKind::app, "/Applications/Editor.app"};
    item.bookmark = Bytes{1, 2, 3};
    item.shortcut = ShortcutReference{"S1", "Run"};
    item.volume = VolumeReference{"Disk", "U1"};
    item.hideWhenNotMounted = true;
    item.folderContentsSettings.setViewSettings({{FolderContentsSortField::size, true}}, FolderContentsStyle::list);
    item.folderContentsStyle = FolderContentsStyle::icons;
    item.folderIconStyle = FolderIconStyle::full;
    item.allowsTemplateImportFallbacks = true;
    item.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("com.editor");
    item.applicationCustomizationFileIdentity = ApplicationCustomizationFileIdentity{"VOL", 77};
    item.applicationCustomizationSigningIdentity = ApplicationCustomizationSigningIdentity{"TEAM", "com.editor"};
    // The third member is filled here, unlike in migrationSource, so that its round trip is
    // covered too.
    item.applicationCustomizationMigrationSources = {
        {ApplicationCustomizationIdentifier::filePath("/Old/Editor.app"), "/Old/Editor.app", "/New"}};
    item.aliasTargetBookmark = Bytes{9};
    item.savedPosition = -3;
    item.aliasTargetRemountURLString = "smb://host/share";

    const PlistValue encoded = encodePlist(item);

    // The written order is fixed, and savedPosition is not last: it sits between the alias
    // bookmark and the alias remount text. A new field needs its place in this list.
    EXPECT_THAT(encoded.asDictionary()->keys(),
                ElementsAre("id", "kind", "path", "bookmark", "shortcut", "volume", "hideWhenNotMounted",
                            "folderContentsSettings", "folderContentsStyle", "folderIconStyle",
                            "allowsTemplateImportFallbacks", "applicationCustomizationIdentifier",
                            "applicationCustomizationFileIdentity", "applicationCustomizationSigningIdentity",
                            "applicationCustomizationMigrationSources", "aliasTargetBookmark", "savedPosition",
                            "aliasTargetRemountURLString"));
    EXPECT_EQ(decodePlist<PaletteItem>(encoded), item);
}

TEST(PaletteItem, SavedPositionZeroReadsAsOneAndOtherValuesStay) {
    // Only the stored 0 is changed, to 1; negative positions such as -7 pass through. The first
    // pair spells out its type so that the other braces can be read as the same type.
    for (const auto& [stored, read] : {std::pair{0, 1}, {1, 1}, {-1, -1}, {-7, -7}, {12, 12}}) {
        EXPECT_EQ(decodePlist<PaletteItem>(with(minimalItem(), "savedPosition", stored)).savedPosition, read) << stored;
    }
    PaletteItem item{kItemID, PaletteItemKind::file};
    // Encoding applies the same rule as decoding, so a 0 assigned in memory is written as 1.
    item.savedPosition = 0;
    EXPECT_EQ(*encodePlist(item).find("savedPosition"), PlistValue(1));
}

// The kind is held as raw text, so a word this code does not know survives a read and a write.
// Such an item counts as a file system item.
TEST(PaletteItem, UnknownKindsAreKeptAndKindsAreCaseSensitive) {
    const PaletteItem widget = decodePlist<PaletteItem>(minimalItem("widget"));
    EXPECT_EQ(widget.kind.rawValue, "widget");
    EXPECT_TRUE(widget.isFileSystemItem());
    EXPECT_EQ(*encodePlist(widget).find("kind"), PlistValue("widget"));

    // "Divider" is simply another unknown kind. It does not match "divider" and therefore gets the
    // answer for unknown kinds, true, and not the divider's false.
    const PaletteItem capitalDivider = decodePlist<PaletteItem>(minimalItem("Divider"));
    EXPECT_NE(capitalDivider.kind, PaletteItemKind::divider);
    EXPECT_TRUE(capitalDivider.isFileSystemItem());
}

TEST(PaletteItem, OnlyItemsWithoutAFileAreNoFileSystemItems) {
    for (const std::string_view kind :
         {PaletteItemKind::app, PaletteItemKind::file, PaletteItemKind::folder, PaletteItemKind::volume}) {
        // The extra parentheses are needed because the macro would otherwise split its argument at
        // the comma inside the braces.
        EXPECT_TRUE((PaletteItem{kItemID, kind}.isFileSystemItem())) << kind;
    }
    // These six kinds are the ones that answer false. A new kind without a file has to be excluded
    // explicitly, because unlisted kinds answer true.
    for (const std::string_view kind :
         {PaletteItemKind::divider, PaletteItemKind::spacer, PaletteItemKind::smallSpacer,
          PaletteItemKind::flexibleSpacer, PaletteItemKind::shortcut, PaletteItemKind::trash}) {
        EXPECT_FALSE((PaletteItem{kItemID, kind}.isFileSystemItem())) << kind;
    }
}

TEST(PaletteItem, DamagedOptionalFieldsAreDroppedWithOneLineEachInReadingOrder) {
    PlistValue stored = minimalItem();
    // The keys are set in a different order from the one in which the decoder reads the fields.
    // The expected lines start with volume although folderIconStyle was set first, so the log
    // order comes from the decoder and not from the dictionary.
    stored.set("folderIconStyle", "sparkly");
    stored.set("hideWhenNotMounted", "yes");
    stored.set("volume", "Backup");
    stored.set("folderContentsStyle", "columns");
    LogCapture capture;

    const PaletteItem item = decodePlist<PaletteItem>(stored);

    // Each damaged field falls back on its own: optionals to none, the flag to false and the icon
    // style to automatic. The item itself still decodes.
    EXPECT_EQ(item.volume, std::nullopt);
    EXPECT_FALSE(item.hideWhenNotMounted);
    EXPECT_EQ(item.folderContentsStyle, std::nullopt);
    EXPECT_EQ(item.folderIconStyle, FolderIconStyle::automatic);
    // The end of each line gives the reason for the failure and is left unchecked, so only the
    // field name and its location are fixed here.
    EXPECT_THAT(
        capture.messages("storage"),
        ElementsAre(StartsWith("Could not decode optional PaletteItem.volume at volume: "),
                    StartsWith("Could not decode optional PaletteItem.hideWhenNotMounted at hideWhenNotMounted: "),
                    StartsWith("Could not decode optional PaletteItem.folderContentsStyle at folderContentsStyle: "),
                    StartsWith("Could not decode optional PaletteItem.folderIconStyle at folderIconStyle: ")));
}

TEST(PaletteItem, LocationsOfItemsInsideAListCarryTheListPath) {
    // The shortcut has an id but no name. A required key is missing inside it, so the whole
    // shortcut is dropped while the item survives.
    const PlistValue stored = with(minimalItem(), "shortcut", PlistValue::dictionary({{"id", "S"}}));
    LogCapture capture;

    // The second argument is the path that leads to this item. The decoder puts it before the
    // field's own key, so index 3 of "items" is reported as "items.Index 3.shortcut".
    KeyedDecoder decoder(*stored.asDictionary(), {CodingKey("items"), CodingKey::index(3)});
    EXPECT_EQ(PaletteItem::decode(decoder).shortcut, std::nullopt);
    EXPECT_THAT(capture.messages(),
                ElementsAre(StartsWith("Could not decode optional PaletteItem.shortcut at items.Index 3.shortcut: ")));
}

// One unreadable migration source must not cost the item its other sources, and the unreadable
// one, perhaps written by a newer version, must survive the next write.
TEST(PaletteItem, UnreadableMigrationSourceIsSkippedAloneAndWrittenBackInPlace) {
    // The dictionary has the right shape and only its identifier kind is unknown, so the element
    // fails because of its content and not because of a wrong type.
    const PlistValue future = PlistValue::dictionary(
        {{"identifier", PlistValue::dictionary({{"kind", "notarizedHash"}, {"value", "abc"}})}, {"path", "/F.app"}});
    // The unreadable source stands between two readable ones, so a write that appended it at the
    // end, or moved it to the front, would be noticed.
    const PlistValue stored = with(minimalItem("app"), "applicationCustomizationMigrationSources",
                                   PlistValue::array({migrationSource("/A.app"), future, migrationSource("/B.app")}));
    LogCapture capture;

    const PaletteItem item = decodePlist<PaletteItem>(stored);

    // This has to be an ASSERT, because the next line indexes the list and must not run when it is
    // too short. "/B.app" is at stored index 2 but at index 1 here, since the skipped source takes
    // no place in the readable list.
    ASSERT_EQ(item.applicationCustomizationMigrationSources.size(), 2u);
    EXPECT_EQ(item.applicationCustomizationMigrationSources[1].path, "/B.app");
    // The line names the stored index, 1, as a plain number, and says "element of" to set it apart
    // from the failure of a whole field.
    EXPECT_THAT(capture.messages("storage"),
                ElementsAre(StartsWith("Could not decode element of optional "
                                       "PaletteItem.applicationCustomizationMigrationSources at "
                                       "applicationCustomizationMigrationSources.1: ")));
    // The output must equal the stored list in order and content. Encoding therefore has to put
    // the kept raw value back at index 1, between the two decoded sources.
    EXPECT_EQ(*encodePlist(item).find("applicationCustomizationMigrationSources"),
              PlistValue::array({migrationSource("/A.app"), future, migrationSource("/B.app")}));
}

TEST(PaletteItem, MigrationSourcesThatAreNoListReadAsEmptyWithTheFieldLine) {
    LogCapture capture;
    const PaletteItem item =
        decodePlist<PaletteItem>(with(minimalItem("app"), "applicationCustomizationMigrationSources", "none"));

    // A value that is no list has no elements to keep, so the text "none" does not land in
    // unreadableMigrationSources either. The log shows the line for the field, not the one for an
    // element.
    EXPECT_THAT(item.applicationCustomizationMigrationSources, IsEmpty());
    EXPECT_THAT(item.unreadableMigrationSources, IsEmpty());
    EXPECT_THAT(capture.messages(),
                ElementsAre(StartsWith("Could not decode optional PaletteItem.applicationCustomizationMigrationSources "
                                       "at applicationCustomizationMigrationSources: ")));
}

TEST(PaletteItem, EqualityComparesEveryField) {
    const PaletteItem first{kItemID, PaletteItemKind::file, "/a"};
    // Each copy differs from the first item in a single field, so one difference alone has to be
    // enough to make two items unequal.
    PaletteItem moved = first;
    moved.savedPosition = 2;
    PaletteItem elsewhere = first;
    elsewhere.path = "/b";

    EXPECT_EQ(first, (PaletteItem{kItemID, PaletteItemKind::file, "/a"}));
    EXPECT_NE(first, moved);
    EXPECT_NE(first, elsewhere);
}

// The name becomes part of the test's name, so it must be unique within the table and hold only
// letters, digits and underscores.
struct BadItemCase {
    const char* name;
    PlistValue stored;
};

class BadPaletteItem : public ::testing::TestWithParam<BadItemCase> {};

// A failed required field ends the decoding with an exception and writes no line, so reporting the
// loss of the item is left to whoever catches it.
TEST_P(BadPaletteItem, FailsCleanlyWithoutALine) {
    LogCapture capture;
    EXPECT_THROW(decodePlist<PaletteItem>(GetParam().stored), DecodingError);
    EXPECT_THAT(capture.messages(), IsEmpty());
}

// Values are not converted to fit. Sixteen bytes have the size of a UUID but the id must be text,
// and the text "1" is no position. Numbers must be whole and in range, so 1.5, NaN, infinity and
// the largest unsigned 64-bit value all fail. An array around a valid item fails as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPaletteItem,
    ::testing::Values(BadItemCase{"notADictionary", PlistValue::array({minimalItem()})},
                      BadItemCase{"missingId",
                                  [] {
                                      // A lambda is used because the helper above can set keys but
                                      // not remove them. The erase goes through the dictionary
                                      // inside v, so v itself changes.
                                      PlistValue v = minimalItem();
                                      v.asDictionary()->erase("id");
                                      return v;
                                  }()},
                      BadItemCase{"invalidUuidText", with(minimalItem(), "id", "6F9619FF-8B86-D011-B42D-00C04FC964F")},
                      BadItemCase{"emptyUuidText", with(minimalItem(), "id", "")},
                      BadItemCase{"uuidAsData", with(minimalItem(), "id", Bytes(16, 0xAB))},
                      BadItemCase{"kindNumber", with(minimalItem(), "kind", 3)},
                      BadItemCase{"pathBoolean", with(minimalItem(), "path", true)},
                      BadItemCase{"missingSavedPosition",
                                  [] {
                                      // A position of 1 is the in-memory default, yet a missing
                                      // key does not fall back to it: savedPosition is required
                                      // when reading.
                                      PlistValue v = minimalItem();
                                      v.asDictionary()->erase("savedPosition");
                                      return v;
                                  }()},
                      BadItemCase{"savedPositionNaN", with(minimalItem(), "savedPosition", std::nan(""))},
                      BadItemCase{"savedPositionInfinite",
                                  with(minimalItem(), "savedPosition", -std::numeric_limits<double>::infinity())},
                      BadItemCase{"savedPositionFraction", with(minimalItem(), "savedPosition", 1.5)},
                      BadItemCase{"savedPositionHuge",
                                  with(minimalItem(), "savedPosition", std::numeric_limits<std::uint64_t>::max())},
                      BadItemCase{"savedPositionText", with(minimalItem(), "savedPosition", "1")}),
    [](const ::testing::TestParamInfo<BadItemCase>& info) { return std::string(info.param.name); });

TEST(PaletteItem, LongAndEmptyTextsRoundTripUnchanged) {
    PaletteItem item{kItemID, PaletteItemKind(std::string(10'000, 'k')), "/" + std::string(10'000, 'p')};
    // An empty id is still a value. The shortcut must come back as present with empty text, not as
    // none, and the same holds for the volume below.
    item.shortcut = ShortcutReference{"", std::string(10'000, 'n')};
    item.volume = VolumeReference{""};

    EXPECT_EQ(decodePlist<PaletteItem>(encodePlist(item)), item);
}

// Makers ----------------------------------------------------------------------------------------

TEST(PaletteItemMakers, MakeItemsWithoutFilesAndDefaults) {
    // The divider is compared as a whole, so this also shows that its maker leaves the other
    // fields at their defaults.
    EXPECT_EQ(PaletteItem::makeDivider(uuidNumber(1)), (PaletteItem{uuidNumber(1), PaletteItemKind::divider}));
    EXPECT_EQ(PaletteItem::makeTrash(uuidNumber(2)).kind, PaletteItemKind::trash);
    EXPECT_EQ(PaletteItem::makeSpacer(PaletteSpacerKind::regular, uuidNumber(3)).kind, PaletteItemKind::spacer);
    EXPECT_EQ(PaletteItem::makeSpacer(PaletteSpacerKind::small, uuidNumber(3)).kind, PaletteItemKind::smallSpacer);
    EXPECT_EQ(PaletteItem::makeSpacer(PaletteSpacerKind::flexible, uuidNumber(3)).kind,
              PaletteItemKind::flexibleSpacer);

    const PaletteItem shortcut = PaletteItem::makeShortcut(uuidNumber(4), ShortcutReference{"S1", "Backup"});
    EXPECT_EQ(shortcut.kind, PaletteItemKind::shortcut);
    EXPECT_EQ(shortcut.path, "");
    EXPECT_EQ(shortcut.shortcut, (ShortcutReference{"S1", "Backup"}));
    // New items start at 1, the same value that a stored 0 is turned into.
    EXPECT_EQ(shortcut.savedPosition, 1);
}

TEST(PaletteItemMakers, ReplacingIdentifierKeepsEverythingElse) {
    PaletteItem source = item(PaletteItemKind::folder, 1, "/Work");
    source.bookmark = Bytes{4};
    // The zero is deliberate: the copy below comes back with 1, so copying corrects an invalid
    // position. This is the one exception to keeping the other fields.
    source.savedPosition = 0;

    const PaletteItem copy = PaletteItem::replacingIdentifier(source, uuidNumber(9));

    EXPECT_EQ(copy.id, uuidNumber(9));
    EXPECT_EQ(copy.bookmark, source.bookmark);
    EXPECT_EQ(copy.path, "/Work");
    EXPECT_EQ(copy.savedPosition, 1);
}

// The raw text differs from the enumerator's name, as small is stored as "smallSpacer". The lookup
// is case-sensitive and answers none for unknown text.
TEST(PaletteSpacerKind, RawValuesTitlesAndLabels) {
    EXPECT_EQ(fromRawValue<PaletteSpacerKind>("smallSpacer"), PaletteSpacerKind::small);
    EXPECT_EQ(fromRawValue<PaletteSpacerKind>("SmallSpacer"), std::nullopt);
    EXPECT_EQ(title(PaletteSpacerKind::small), "Spacer (Small)");
    EXPECT_EQ(shortLabel(PaletteSpacerKind::small), "sm");
    EXPECT_EQ(title(PaletteSpacerKind::flexible), "Spacer (Flexible)");
}

// Template import ----------------------------------------------------------------------------

const std::optional<Url> kHome = Url::fileURL("/Users/me", DirectoryHint::isDirectory);

// Allows relocation and fills the three fields that refer to a location, so that a test can see
// whether they were cleared or kept.
PaletteItem templateItem(std::string_view kind, std::string path) {
    PaletteItem made = item(kind, 1, std::move(path));
    made.allowsTemplateImportFallbacks = true;
    made.bookmark = Bytes{1};
    made.aliasTargetBookmark = Bytes{2};
    made.aliasTargetRemountURLString = "smb://h/s";
    return made;
}

// The kind is only a view, so it needs text that outlives the case, such as a string literal.
struct RelocationCase {
    const char* name;
    std::string_view kind;
    std::string path;
    std::string expectedPath; // the path unchanged when not relocated
};

class TemplateImport : public ::testing::TestWithParam<RelocationCase> {};

TEST_P(TemplateImport, RelocatesOnlyWhatTheRulesAllow) {
    LogCapture capture;
    const RelocationCase& c = GetParam();
    const PaletteItem original = templateItem(c.kind, c.path);

    const PaletteItem result = original.applyingTemplateImportFallback(kHome);

    EXPECT_EQ(result.path, c.expectedPath);
    // An unchanged path means that the whole item must be unchanged, including its bookmarks, and
    // not just its path.
    if (c.expectedPath == c.path) {
        EXPECT_EQ(result, original);
    } else {
        // The bookmarks and the remount address belong to the old location, so they must go when
        // the path moves. The permission and the id stay.
        EXPECT_EQ(result.bookmark, std::nullopt);
        EXPECT_EQ(result.aliasTargetBookmark, std::nullopt);
        EXPECT_EQ(result.aliasTargetRemountURLString, std::nullopt);
        EXPECT_TRUE(result.allowsTemplateImportFallbacks);
        EXPECT_EQ(result.id, original.id);
    }
    EXPECT_THAT(capture.messages(), IsEmpty());
}

// Relocation swaps the first two components for the current home: "/Users/other/Documents/Work"
// becomes "/Users/me/Documents/Work". Only folders and apps move, and apps only out of a home's
// Applications folder. Shared, a bare "/Users", a different letter case and a path with ".." all
// stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateImport,
    ::testing::Values(
        RelocationCase{"folderInAnotherHome", "folder", "/Users/other/Documents/Work", "/Users/me/Documents/Work"},
        RelocationCase{"theOtherHomeItself", "folder", "/Users/other", "/Users/me"},
        RelocationCase{"appInHomeApplications", "app", "/Users/other/Applications/Editor.app",
                       "/Users/me/Applications/Editor.app"},
        RelocationCase{"appInSystemApplications", "app", "/Applications/Editor.app", "/Applications/Editor.app"},
        RelocationCase{"appOnAnotherDesktop", "app", "/Users/other/Desktop/Editor.app",
                       "/Users/other/Desktop/Editor.app"},
        RelocationCase{"sharedFolder", "folder", "/Users/Shared/Work", "/Users/Shared/Work"},
        RelocationCase{"volumesFolder", "folder", "/Volumes/Disk/Work", "/Volumes/Disk/Work"},
        RelocationCase{"parentComponent", "folder", "/Users/other/../root/Work", "/Users/other/../root/Work"},
        RelocationCase{"usersAlone", "folder", "/Users", "/Users"},
        RelocationCase{"lowerCaseUsers", "folder", "/users/other/Work", "/users/other/Work"},
        RelocationCase{"fileNeverMoves", "file", "/Users/other/Documents/a.txt", "/Users/other/Documents/a.txt"},
        RelocationCase{"volumeNeverMoves", "volume", "/Users/other/Disk", "/Users/other/Disk"}),
    [](const ::testing::TestParamInfo<RelocationCase>& info) { return std::string(info.param.name); });

TEST(TemplateImportFallback, ItemsWithoutPermissionStayPut) {
    PaletteItem folder = templateItem("folder", "/Users/other/Work");
    // With permission this path would move to "/Users/me/Work", so the flag alone is what keeps it
    // in place.
    folder.allowsTemplateImportFallbacks = false;
    EXPECT_EQ(folder.applyingTemplateImportFallback(kHome), folder);
}

TEST(TemplateImportFallback, MissingHomeFolderIsReportedOncePerItem) {
    LogCapture capture;
    const PaletteItem folder = templateItem("folder", "/Users/other/Work");

    EXPECT_EQ(folder.applyingTemplateImportFallback(std::nullopt), folder);
    // This path lies in no user's home, so the missing home folder does not matter and no line is
    // written. The single expected line below therefore belongs to the first item.
    EXPECT_EQ(templateItem("folder", "/Applications").applyingTemplateImportFallback(std::nullopt).path,
              "/Applications");
    EXPECT_THAT(capture.messages("items"),
                ElementsAre("Could not find the current user's home directory to import /Users/other/Work"));
}

// Application identity ---------------------------------------------------------------------------

TEST(ResolvedApplicationIdentity, OnlyApplicationItemsHaveOne) {
    // The folder has both a stored identifier and a path ending in ".app" and still gets none, so
    // the kind is decisive before either of them is used.
    PaletteItem folder = item("folder", 1, "/Applications/Editor.app");
    folder.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("a.b");
    EXPECT_EQ(folder.resolvedApplicationCustomizationIdentifier(*test_support::diskLinkReads()), std::nullopt);

    // A stored identifier wins: the answer is the bundle identifier, not a file path identifier
    // made from the path.
    PaletteItem stored = item("app", 1, "/Applications/Editor.app");
    stored.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("a.b");
    EXPECT_EQ(stored.resolvedApplicationCustomizationIdentifier(*test_support::diskLinkReads()),
              stored.applicationCustomizationIdentifier);

    // With no stored identifier and an empty path there is nothing to build from, so the answer is
    // none and not an identifier with an empty path.
    EXPECT_EQ(item("app").resolvedApplicationCustomizationIdentifier(*test_support::diskLinkReads()), std::nullopt);
}

TEST(ResolvedApplicationIdentity, PathIsStandardizedAndSymbolicLinksResolved) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "resolved-identity";
    // Clears what an interrupted earlier run may have left, because creating the link below would
    // throw if it already existed.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Real" / "Editor.app");
    std::filesystem::create_directory_symlink(root / "Real" / "Editor.app", root / "Link.app");
    // The expected path is made canonical because the temporary folder may itself lie behind a
    // link, as it commonly does on macOS.
    const std::string real = std::filesystem::canonical(root / "Real" / "Editor.app").string();

    EXPECT_EQ(item("app", 1, (root / "Link.app").string())
                  .resolvedApplicationCustomizationIdentifier(*test_support::diskLinkReads()),
              ApplicationCustomizationIdentifier::filePath(real));
    // The detour "Real/./../Real" reduces to "Real", so this spelling must give the same
    // identifier as the direct path.
    EXPECT_EQ(item("app", 1, (root / "Real" / "." / ".." / "Real" / "Editor.app").string())
                  .resolvedApplicationCustomizationIdentifier(*test_support::diskLinkReads()),
              ApplicationCustomizationIdentifier::filePath(real));
    // Nothing exists at this path, so no link can be resolved. It is still tidied as text, losing
    // its "." component, and does not end in an error or in none.
    EXPECT_EQ(item("app", 1, "/Nowhere/./Editor.app")
                  .resolvedApplicationCustomizationIdentifier(*test_support::diskLinkReads()),
              ApplicationCustomizationIdentifier::filePath("/Nowhere/Editor.app"));
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace zelmar
