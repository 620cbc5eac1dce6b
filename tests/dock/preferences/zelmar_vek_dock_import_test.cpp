// Reading the macOS Dock's tiles and settings for a new palette, and merging them into the
// configuration a preset prepared.

#include "dock/preferences/zelmar_vek_dock_import.h"

#include "platform/sim/system/preferences/world_prefs.h"
#include "support/model/palette_item_descriptions.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/logging/log_sink.h"
#include "foundation/uuid.h"
#include "model/templates/palette_preset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using test_support::pathsOrKinds;

// Without a type the "_CFURLStringType" key is left out altogether. That is a different input from
// a key holding the wrong kind of value, and the tile cases below test both.
PlistValue fileData(PlistValue location, std::optional<PlistValue> type) {
    PlistValue data = PlistValue::dictionary({{"_CFURLString", std::move(location)}});
    if (type) {
        data.set("_CFURLStringType", std::move(*type));
    }
    return data;
}

// Builds the nesting of a stored tile: "file-data" sits inside "tile-data", beside "tile-type".
// The data is taken as given, so a case can pass a broken location and still have an intact tile
// around it.
PlistValue tileWith(std::string_view tileType, PlistValue data) {
    return PlistValue::dictionary({{"tile-type", std::string(tileType)},
                                   {"tile-data", PlistValue::dictionary({{"file-data", std::move(data)}})}});
}

// A tile as the Dock writes it for a file or folder: a path (type 0) or a URL string (type 15).
PlistValue pathTile(std::string_view tileType, std::string path) {
    return tileWith(tileType, fileData(std::move(path), PlistValue(0)));
}
PlistValue urlTile(std::string_view tileType, std::string url) {
    return tileWith(tileType, fileData(std::move(url), PlistValue(15)));
}

// Works on its own copy of the tile and hands that back, so calls can be wrapped around pathTile.
// Both lookups are dereferenced unchecked: the tile must already have "tile-data" with "file-data"
// in it, as those from tileWith do.
PlistValue withFileData(PlistValue tile, std::string key, PlistValue value) {
    tile.find("tile-data")->find("file-data")->set(std::move(key), std::move(value));
    return tile;
}

// Builds an expected item with a default Uuid. It can't equal an imported item as it stands;
// sameIdentity first gives it the identifier that was read.
PaletteItem fileItem(std::string_view kind, std::string path, std::optional<Bytes> bookmark = std::nullopt) {
    PaletteItem item = PaletteItem::makeBareItem(Uuid(), kind);
    item.path = std::move(path);
    item.bookmark = std::move(bookmark);
    return item;
}

// The item with the identifier it was given, which is always fresh.
std::optional<PaletteItem> sameIdentity(std::optional<PaletteItem> expected, const std::optional<PaletteItem>& read) {
    // The identifier is copied only when both sides hold an item. If just one does, the expected
    // value goes back unchanged and the comparison fails on presence.
    if (expected && read) {
        expected->id = read->id;
    }
    return expected;
}

// One row of the tile table. An empty expected item means that the tile is skipped, and an empty
// log means that nothing may be written, so an accepted tile with a stray message fails too.
struct TileCase {
    const char* name;
    PlistValue tile;
    // Passed to readTile as its last argument. When true, even a plain folder such as
    // "/Users/alex/Downloads/" is read as an "app" item; when false, the kind follows from the
    // extension, the tile type and "file-type".
    bool holdsApplications;
    std::optional<PaletteItem> expected;
    std::vector<std::string> log;
};

// Calls readTile directly, one tile at a time, so that every outcome can be tied to its exact log
// line. The parse tests further down cover how whole lists are put together.
TEST(ZelmarVekDockImportTest, EachTileBecomesTheItemItDescribesOrIsSkippedWithItsReason) {
    // Has to agree with the index 3 and the list name passed to readTile in the loop below, since
    // the expected messages end with it.
    const std::string at = " at persistent-others[3]";
    // These bytes only have to come back unchanged in the item's bookmark.
    const Bytes bookmark = {0x62, 0x6f, 0x6f, 0x6b};
    const std::vector<TileCase> cases = {
        {"application folder URL",
         urlTile("file-tile", "file:///Applications/Mail.app/"),
         true,
         fileItem("app", "/Applications/Mail.app"),
         {}},
        {"application path",
         pathTile("file-tile", "/Applications/Notes.app"),
         true,
         fileItem("app", "/Applications/Notes.app"),
         {}},
        {"folder in the application list",
         pathTile("directory-tile", "/Users/alex/Downloads/"),
         true,
         fileItem("app", "/Users/alex/Downloads"),
         {}},
        {"upper-case APP extension",
         pathTile("file-tile", "/Applications/Utilities/TOOL.APP"),
         false,
         fileItem("app", "/Applications/Utilities/TOOL.APP"),
         {}},
        {"directory tile",
         urlTile("directory-tile", "file:///Users/alex/My%20Files/"),
         false,
         fileItem("folder", "/Users/alex/My Files"),
         {}},
        {"file type 3",
         withFileData(pathTile("file-tile", "/Users/alex/Documents"), "file-type", 3),
         false,
         fileItem("folder", "/Users/alex/Documents"),
         {}},
        {"file type 41",
         withFileData(pathTile("file-tile", "/Users/alex/Notes.txt"), "file-type", 41),
         false,
         fileItem("file", "/Users/alex/Notes.txt"),
         {}},
        {"bookmark",
         withFileData(pathTile("file-tile", "/Users/alex/Plan.pdf"), "book", bookmark),
         false,
         fileItem("file", "/Users/alex/Plan.pdf", bookmark),
         {}},
        {"bookmark that is not data",
         withFileData(pathTile("file-tile", "/Users/alex/Plan.pdf"), "book", "/Users/alex/Plan.pdf"),
         false,
         fileItem("file", "/Users/alex/Plan.pdf"),
         {"Could not import malformed macOS Dock bookmark" + at + ". Using the stored path."}},
        {"spacer",
         PlistValue::dictionary({{"tile-type", "spacer-tile"}}),
         false,
         PaletteItem::makeSpacer(PaletteSpacerKind::regular, Uuid()),
         {}},
        {"small spacer",
         PlistValue::dictionary({{"tile-type", "small-spacer-tile"}, {"tile-data", 1}}),
         true,
         PaletteItem::makeSpacer(PaletteSpacerKind::small, Uuid()),
         {}},
        {"flexible spacer",
         PlistValue::dictionary({{"tile-type", "flex-spacer-tile"}}),
         false,
         PaletteItem::makeSpacer(PaletteSpacerKind::flexible, Uuid()),
         {}},
        {"not a dictionary",
         PlistValue("file-tile"),
         false,
         std::nullopt,
         {"Could not import malformed macOS Dock tile" + at}},
        {"empty dictionary",
         PlistValue::dictionary(),
         false,
         std::nullopt,
         {"Could not import malformed macOS Dock tile" + at}},
        {"no tile type",
         PlistValue::dictionary({{"tile-data", PlistValue::dictionary({{"a", 1}})}}),
         false,
         std::nullopt,
         {"Could not import malformed macOS Dock tile" + at}},
        {"tile type not text",
         PlistValue::dictionary({{"tile-type", 3}}),
         false,
         std::nullopt,
         {"Could not import malformed macOS Dock tile" + at}},
        {"unknown tile type",
         pathTile("recents-tile", "/Users/alex/Recents"),
         false,
         std::nullopt,
         {"Could not import unsupported or malformed macOS Dock tile" + at}},
        {"no tile data",
         PlistValue::dictionary({{"tile-type", "file-tile"}}),
         false,
         std::nullopt,
         {"Could not import unsupported or malformed macOS Dock tile" + at}},
        {"empty tile data",
         PlistValue::dictionary({{"tile-type", "file-tile"}, {"tile-data", PlistValue::dictionary()}}),
         false,
         std::nullopt,
         {"Could not import unsupported or malformed macOS Dock tile" + at}},
        {"no file data",
         PlistValue::dictionary({{"tile-type", "file-tile"}, {"tile-data", PlistValue::dictionary({{"label", "x"}})}}),
         false,
         std::nullopt,
         {"Could not import unsupported or malformed macOS Dock tile" + at}},
        {"location not text",
         tileWith("file-tile", fileData(PlistValue(7), PlistValue(0))),
         false,
         std::nullopt,
         {"Could not import unsupported or malformed macOS Dock tile" + at}},
        {"no location type",
         tileWith("file-tile", fileData("/Applications/Mail.app", std::nullopt)),
         false,
         std::nullopt,
         {"Could not import macOS Dock URL /Applications/Mail.app" + at}},
        {"location type a Boolean",
         tileWith("file-tile", fileData("/Applications/Mail.app", PlistValue(false))),
         false,
         std::nullopt,
         {"Could not import macOS Dock URL /Applications/Mail.app" + at}},
        {"unsupported location type",
         tileWith("file-tile", fileData("/Applications/Mail.app", PlistValue(7))),
         false,
         std::nullopt,
         {"Could not import macOS Dock URL /Applications/Mail.app" + at}},
        {"relative path",
         pathTile("file-tile", "Applications/Mail.app"),
         false,
         std::nullopt,
         {"Could not import macOS Dock URL Applications/Mail.app" + at}},
        {"web URL",
         urlTile("file-tile", "https://example.com/"),
         false,
         std::nullopt,
         {"Could not import macOS Dock URL https://example.com/" + at}},
        {"file URL without a path",
         urlTile("file-tile", "file://"),
         false,
         std::nullopt,
         {"Could not import macOS Dock URL file://" + at}},
    };
    for (const TileCase& test : cases) {
        // A new capture for each case, so that a message from one row can't count for the next.
        LogCapture capture;
        const std::optional<PaletteItem> read =
            ZelmarVekDockImport::readTile(3, test.tile, "persistent-others", test.holdsApplications);
        // The read item is passed to sameIdentity as well, which takes the identifier out of the
        // comparison and leaves kind, path and bookmark to decide.
        EXPECT_EQ(read, sameIdentity(test.expected, read)) << test.name;
        EXPECT_EQ(capture.messages("dock"), test.log) << test.name;
        if (read) {
            // The comparison above copies the identifier over and so can't notice a default one;
            // this check does.
            EXPECT_NE(read->id, Uuid()) << test.name;
        }
    }
}

// Each path becomes a "file-tile" in the order given, so the order of an import can be compared
// with the order of the arguments.
PlistArray tiles(std::initializer_list<std::string> paths) {
    PlistArray list;
    for (const std::string& path : paths) {
        list.push_back(pathTile("file-tile", path));
    }
    return list;
}

// Every path occurs in one list only, so the paths in a result show which lists were read and in
// what order. Without an argument the "static-only" key is absent rather than false.
PlistDictionary fourLists(std::optional<PlistValue> staticOnly) {
    PlistDictionary domain = PlistDictionary::fromEntries({
        {"persistent-apps", tiles({"/Applications/Mail.app", "/Applications/Notes.app"})},
        {"static-apps", tiles({"/Applications/Browser.app"})},
        {"persistent-others", tiles({"/Users/alex/Downloads.txt"})},
        {"static-others", tiles({"/Users/alex/Plan.pdf"})},
    });
    if (staticOnly) {
        domain.set("static-only", std::move(*staticOnly));
    }
    return domain;
}

TEST(ZelmarVekDockImportTest, TheStaticListsComeFirstAndAloneWhenTheDockShowsOnlyThem) {
    // With no "static-only" key all four lists count, and each static list is placed ahead of its
    // persistent one: Browser.app comes before Mail.app and Notes.app.
    const ZelmarVekDockImport all = ZelmarVekDockImport::parse(fourLists(std::nullopt));
    EXPECT_EQ(
        pathsOrKinds(all.applications),
        (std::vector<std::string>{"/Applications/Browser.app", "/Applications/Mail.app", "/Applications/Notes.app"}));
    EXPECT_EQ(pathsOrKinds(all.otherItems),
              (std::vector<std::string>{"/Users/alex/Plan.pdf", "/Users/alex/Downloads.txt"}));
    // Only a Boolean true restricts the import. The number 1 and the text "YES" act like false, so
    // the result has to match the one without the key.
    for (const PlistValue& notTrue : {PlistValue(false), PlistValue(1), PlistValue("YES")}) {
        EXPECT_EQ(pathsOrKinds(ZelmarVekDockImport::parse(fourLists(notTrue)).applications),
                  pathsOrKinds(all.applications))
            << notTrue.summary();
    }

    // Now the persistent lists drop out for both kinds of items, not just for applications.
    const ZelmarVekDockImport staticOnly = ZelmarVekDockImport::parse(fourLists(PlistValue(true)));
    EXPECT_EQ(pathsOrKinds(staticOnly.applications), std::vector<std::string>{"/Applications/Browser.app"});
    EXPECT_EQ(pathsOrKinds(staticOnly.otherItems), std::vector<std::string>{"/Users/alex/Plan.pdf"});
}

// Covers two degrees of damage: a bad tile costs only itself, while a value that isn't an array
// costs its whole list but leaves the other lists alone.
TEST(ZelmarVekDockImportTest, AListThatIsNotAnArrayContributesNothingAndBadTilesDoNotStopTheList) {
    PlistArray apps = tiles({"/Applications/Mail.app"});
    // The bad tile stands between two good ones. Notes.app after it shows that reading goes on,
    // and the index 1 in the message shows that tiles are counted by their stored position.
    apps.push_back(PlistValue(4));
    apps.push_back(pathTile("file-tile", "/Applications/Notes.app"));
    // "persistent-others" is present with the wrong type, which is logged. The two static lists
    // are absent altogether, and that is no error: the log below has no line for them.
    const PlistDictionary domain = PlistDictionary::fromEntries(
        {{"persistent-apps", PlistValue(std::move(apps))}, {"persistent-others", PlistValue::dictionary()}});
    LogCapture capture;
    const ZelmarVekDockImport imported = ZelmarVekDockImport::parse(domain);
    EXPECT_EQ(pathsOrKinds(imported.applications),
              (std::vector<std::string>{"/Applications/Mail.app", "/Applications/Notes.app"}));
    EXPECT_TRUE(imported.otherItems.empty());
    // The whole log is compared, so the order counts as well: the message about the applications
    // comes before the one about the other items.
    EXPECT_EQ(capture.messages("dock"),
              (std::vector<std::string>{"Could not import malformed macOS Dock tile at persistent-apps[1]",
                                        "Could not import macOS Dock items: persistent-others is not an array"}));
}

// Both limits are included: 16 and 128 are accepted, while 15.9 and 128.5 are rejected. A rejected
// size leaves tileSize empty instead of being moved to the nearest limit.
TEST(ZelmarVekDockImportTest, TheTileSizeIsANumberFrom16To128) {
    struct Case {
        // Empty means that the "tilesize" key isn't set at all, which gives no size and no
        // message.
        std::optional<PlistValue> stored;
        std::optional<double> expected;
        std::vector<std::string> log;
    };
    // Builds the single line expected for a bad size; the text is the stored value as the importer
    // prints it, such as "nan" or "true".
    const auto rejected = [](std::string text) {
        return std::vector<std::string>{"Could not import invalid macOS Dock tile size " + text};
    };
    // The type matters as well as the range: a Boolean and the text "48" are refused even though
    // both could be converted to a number. NaN has its own row because every ordered comparison
    // with it is false, so a test for "below 16 or above 128" alone would let it through.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, {}},
        {PlistValue(16), 16, {}},
        {PlistValue(128), 128, {}},
        {PlistValue(47.5), 47.5, {}},
        {PlistValue(15.9), std::nullopt, rejected("15.9")},
        {PlistValue(128.5), std::nullopt, rejected("128.5")},
        {PlistValue(true), std::nullopt, rejected("true")},
        {PlistValue("48"), std::nullopt, rejected("48")},
        {PlistValue(std::numeric_limits<double>::quiet_NaN()), std::nullopt, rejected("nan")},
    };
    for (const Case& test : cases) {
        PlistDictionary domain;
        if (test.stored) {
            domain.set("tilesize", *test.stored);
        }
        // Starts after the domain is filled, so only messages from parse are compared.
        LogCapture capture;
        EXPECT_EQ(ZelmarVekDockImport::parse(domain).tileSize, test.expected)
            << (test.stored ? test.stored->summary() : "absent");
        EXPECT_EQ(capture.messages("dock"), test.log);
    }
}

// Pinning is relative to the edge. "start" gives cornerMin on the top and bottom edges but
// cornerMax on the left and right ones, and "end" gives the opposite corner.
TEST(ZelmarVekDockImportTest, TheLocationFollowsTheDocksOrientationAndPinningAlongIt) {
    struct Case {
        std::optional<PlistValue> orientation;
        std::optional<PlistValue> pinning;
        PreferredPaletteLocation expected;
        std::vector<std::string> log;
    };
    // Each setting falls back on its own. "Left" with a capital is refused and becomes the bottom
    // edge, but the "start" beside it still counts and gives cornerMin, the start of a bottom
    // edge. "center" isn't an accepted pinning although the result is the center anyway: the
    // accepted word is "middle", and only the log tells the two apart. With both values bad, the
    // orientation is reported first.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, {PaletteEdge::bottom, PaletteAnchor::center}, {}},
        {PlistValue("left"), PlistValue("start"), {PaletteEdge::left, PaletteAnchor::cornerMax}, {}},
        {PlistValue("right"), PlistValue("end"), {PaletteEdge::right, PaletteAnchor::cornerMin}, {}},
        {PlistValue("top"), PlistValue("start"), {PaletteEdge::top, PaletteAnchor::cornerMin}, {}},
        {std::nullopt, PlistValue("end"), {PaletteEdge::bottom, PaletteAnchor::cornerMax}, {}},
        {PlistValue("left"), PlistValue("middle"), {PaletteEdge::left, PaletteAnchor::center}, {}},
        {PlistValue("bottom"),
         PlistValue("center"),
         {PaletteEdge::bottom, PaletteAnchor::center},
         {"Could not import invalid macOS Dock pinning center"}},
        {PlistValue("Left"),
         PlistValue("start"),
         {PaletteEdge::bottom, PaletteAnchor::cornerMin},
         {"Could not import invalid macOS Dock orientation Left"}},
        {PlistValue(3),
         PlistValue(1),
         {PaletteEdge::bottom, PaletteAnchor::center},
         {"Could not import invalid macOS Dock orientation 3", "Could not import invalid macOS Dock pinning 1"}},
    };
    for (const Case& test : cases) {
        PlistDictionary domain;
        // Absent settings are left out of the domain, since a missing key must give the default
        // without a message.
        if (test.orientation) {
            domain.set("orientation", *test.orientation);
        }
        if (test.pinning) {
            domain.set("pinning", *test.pinning);
        }
        LogCapture capture;
        EXPECT_EQ(ZelmarVekDockImport::parse(domain).location, test.expected)
            << (test.orientation ? test.orientation->summary() : "-") << " "
            << (test.pinning ? test.pinning->summary() : "-");
        EXPECT_EQ(capture.messages("dock"), test.log);
    }
}

// Merging ------------------------------------------------------------------------------------------

PaletteItem item(std::string_view kind, std::string path = {}) {
    // Random identifiers, unlike those of fileItem, because the merge tests have to tell an
    // identifier that was kept from one that was replaced.
    PaletteItem made = PaletteItem::makeBareItem(Uuid::random(), kind);
    made.path = std::move(path);
    return made;
}

// Collects the saved positions in list order. Dividers are left out: the numbers start again at 1
// after a divider, so a result such as 1, 2, 1, 2 shows two sections.
std::vector<std::int64_t> positionsOf(const std::vector<PaletteItem>& items) {
    std::vector<std::int64_t> positions;
    for (const PaletteItem& each : items) {
        if (each.kind != PaletteItemKind::divider) {
            positions.push_back(each.savedPosition);
        }
    }
    return positions;
}

// The two imported lists have different places to go. Here the divider and the trash stand next to
// each other, so an item put on the wrong side of either one shows at once.
TEST(ZelmarVekDockImportTest, ApplicationsGoBeforeTheFirstDividerAndOtherItemsBeforeTheLastTrash) {
    PaletteConfiguration configuration = PaletteConfiguration::makeNew("Dock", Uuid::random());
    configuration.items = {item("divider"), item("trash")};
    ZelmarVekDockImport imported;
    imported.applications = {item("app", "/Applications/A1.app"), item("app", "/Applications/A2.app")};
    imported.otherItems = {item("folder", "/Users/alex/O1")};

    // The result is a new configuration; the original is still needed below to compare
    // identifiers.
    const PaletteConfiguration merged = imported.mergeItems(configuration);
    EXPECT_EQ(pathsOrKinds(merged.items), (std::vector<std::string>{"/Applications/A1.app", "/Applications/A2.app",
                                                                    "divider", "/Users/alex/O1", "trash"}));
    // A1 and A2 are 1 and 2. After the divider O1 is 1 and the trash, which the preset already
    // had, becomes 2.
    EXPECT_EQ(positionsOf(merged.items), (std::vector<std::int64_t>{1, 2, 1, 2}));
    // The two comparisons are joined by "or" and the whole must be false, so neither imported item
    // may keep its identifier.
    EXPECT_EQ(merged.items[0].id == imported.applications[0].id || merged.items[3].id == imported.otherItems[0].id,
              false)
        << "imported items get fresh identifiers";
    // Index 2 is the divider, which was at index 0 before the two applications went in front of
    // it.
    EXPECT_EQ(merged.items[2].id, configuration.items[0].id) << "the preset's own items keep theirs";
}

TEST(ZelmarVekDockImportTest, NoPathIsImportedTwiceButEverySpacerIs) {
    PaletteConfiguration configuration = PaletteConfiguration::makeNew("Dock", Uuid::random());
    // Fills the configuration from the built-in preset. The divider and the trash in the result
    // come from there, as no imported item is either of them.
    PalettePreset::dock().configurationChanges(configuration);
    ZelmarVekDockImport imported;
    // Applications take a path before the other items do: Mail.app is kept once in front of the
    // divider, and both its repeat and the "file" item with the same path are dropped. Spacers
    // have no path to compare, so both of them stay.
    imported.applications = {item("app", "/System/Library/CoreServices/Finder.app"),
                             item("app", "/Applications/Mail.app"), item("spacer"),
                             item("app", "/Applications/Mail.app"), item("spacer")};
    imported.otherItems = {item("file", "/Applications/Mail.app"), item("folder", "/Users/alex/Downloads"),
                           item("smallSpacer"), item("folder", "/Users/alex/Downloads")};

    const PaletteConfiguration merged = imported.mergeItems(configuration);
    // Nine imported items shrink to six: Finder.app, Mail.app and two spacers before the divider,
    // Downloads and the small spacer after it.
    EXPECT_EQ(pathsOrKinds(merged.items),
              (std::vector<std::string>{"/System/Library/CoreServices/Finder.app", "/Applications/Mail.app", "spacer",
                                        "spacer", "divider", "/Users/alex/Downloads", "smallSpacer", "trash"}));
    EXPECT_EQ(positionsOf(merged.items), (std::vector<std::int64_t>{1, 2, 3, 4, 1, 2, 3}));
}

// Covers a configuration that lacks both landmarks. The applications are still added first, so
// they end up ahead of the other items.
TEST(ZelmarVekDockImportTest, WithoutADividerOrATrashTheImportedItemsGoToTheEnd) {
    PaletteConfiguration configuration = PaletteConfiguration::makeNew("Dock", Uuid::random());
    configuration.items = {item("app", "/Applications/Kept.app")};
    // An unusable position on an existing item shows that the merge numbers the whole list anew
    // and not just the items it adds: -1 becomes 1.
    configuration.items.edit().front().savedPosition = -1;
    // The merge also sets this again: the 4 put in here comes out as 1 in a palette that has no
    // divider.
    configuration.runningApplicationSection = 4;
    ZelmarVekDockImport imported;
    imported.applications = {item("app", "/Applications/A1.app")};
    imported.otherItems = {item("file", "/Users/alex/O1.txt")};

    const PaletteConfiguration merged = imported.mergeItems(configuration);
    EXPECT_EQ(pathsOrKinds(merged.items),
              (std::vector<std::string>{"/Applications/Kept.app", "/Applications/A1.app", "/Users/alex/O1.txt"}));
    EXPECT_EQ(positionsOf(merged.items), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(merged.runningApplicationSection, 1);
}

// Reading the Dock's domain ------------------------------------------------------------------------

class ZelmarVekDockImportWorldTest : public platform::sim::SimWorldTest {
protected:
    // The domain in which the tests below make reading fail and from which they remove the keys.
    static constexpr std::string_view kDock = "com.apple.dock";
};

// Runs the whole path from the preferences service to the import. The expected values are those
// the simulated world starts with, so a change to its Dock has to be repeated here.
TEST_F(ZelmarVekDockImportWorldTest, TheSimulatedDocksTilesAndSettingsAreImported) {
    LogCapture capture;
    const std::optional<ZelmarVekDockImport> imported = ZelmarVekDockImport::readFromDock(*host.preferences);
    // An assertion and not an expectation, because the lines below dereference the import.
    ASSERT_TRUE(imported);
    EXPECT_EQ(
        pathsOrKinds(imported->applications),
        (std::vector<std::string>{"/Applications/Browser.app", "/Applications/Mail.app", "/Applications/Notes.app",
                                  "/Applications/Music.app", "/Applications/Photos.app"}));
    // Nothing was imported here and, as the empty log at the end confirms, nothing was rejected
    // either.
    EXPECT_TRUE(imported->otherItems.empty());
    EXPECT_EQ(imported->tileSize, 48);
    EXPECT_EQ(imported->location, (PreferredPaletteLocation{PaletteEdge::bottom, PaletteAnchor::center}));
    EXPECT_TRUE(capture.messages("dock").empty());
}

// Two different causes, a failed synchronization and a domain without keys, give the same empty
// result and the same single line.
TEST_F(ZelmarVekDockImportWorldTest, AnUnreadableOrEmptyDomainGivesNoImportAndOneLine) {
    const std::vector<std::string> line = {"Could not read macOS Dock preferences to create a palette"};
    {
        world->prefs().failSynchronize(kDock);
        LogCapture capture;
        EXPECT_FALSE(ZelmarVekDockImport::readFromDock(*host.preferences)) << "not synchronized";
        EXPECT_EQ(capture.messages("dock"), line);
    }
    {
        platform::sim::WorldPreferences::ExternalValues removals;
        // Goes through the keys the domain really has instead of a fixed list, so it ends up empty
        // whatever the simulated Dock stores. An empty value stands for removing the key.
        for (const std::string& key : world->prefs().readExternal(kDock).keys()) {
            removals.emplace_back(key, std::nullopt);
        }
        world->prefs().setExternal(kDock, std::move(removals));
        // Lets work queued by the outside change finish before the capture starts, so that the one
        // expected line comes from the read.
        executor.runUntilIdle();
        LogCapture capture;
        EXPECT_FALSE(ZelmarVekDockImport::readFromDock(*host.preferences)) << "empty";
        EXPECT_EQ(capture.messages("dock"), line);
    }
}

} // namespace
} // namespace zelmar
