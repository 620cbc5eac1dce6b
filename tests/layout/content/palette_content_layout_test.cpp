/*
 * Builds layouts from small palettes and checks which cells they hold, in what order, and which of
 * them are hidden or kept out of placement. A test fills a configuration, resolved items and,
 * where needed, sources for running applications, Handoff, injected cells and edit mode, then
 * passes them to build. Hidden cells keep their place in the layout's items, so tests compare the
 * full list and the drawn one separately. Later tests feed repeated or malformed input and check
 * that a new layout reuses the contents of an earlier one.
 */
#include "layout/content/palette_content_layout.h"

#include <gtest/gtest.h>

#include "foundation/base64.h"
#include "foundation/logging/log_sink.h"
#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

// Keeps order and repetitions, so a duplicated identifier shows up in a comparison.
std::vector<CellID> ids(const std::vector<Cell>& cells) {
    std::vector<CellID> result;
    for (const Cell& cell : cells) {
        result.push_back(cell.id);
    }
    return result;
}

// The names of the cells a palette draws.
Names shownNames(const PaletteContentLayout& layout) {
    Names result;
    for (const Cell& cell : layout.items) {
        if (!layout.hiddenItemIDs.contains(cell.id)) {
            result.push_back(cellName(cell));
        }
    }
    return result;
}

// Encodes the bytes of the identifier as they are. Two Unicode spellings of one name therefore
// give two different keys, which the test of claim spellings relies on.
std::string customKey(std::string_view identifier) {
    return "customAppId:" +
           base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(identifier.data()), identifier.size()));
}

// The identifier is made from window.id alone. Two calls with the same number give the same
// identifier even if the titles differ, and different numbers keep windows of the one fixed
// process apart.
Cell windowCell(int number, const std::string& title) {
    ZelmarVekMinimizedWindowDescriptor window;
    window.id.processIdentifier = 500;
    window.id.windowID = static_cast<std::uint32_t>(number);
    window.id.generation = uuidNumber(9000 + number);
    window.title = title;
    return Cell{Cell::MinimizedWindow{window}, CellID::minimizedWindow(window.id)};
}

const HandoffActivityDescriptor handoffActivity{"Notes", std::nullopt, std::nullopt, HandoffSourceDevice::iPhone,
                                                std::nullopt};

TEST(PaletteContentLayoutBuild, SectionsFollowTheDividersAndOnlyResolvedFileItemsHaveCells) {
    PaletteConfiguration palette;
    const PaletteItem folder = pinnedItem(1, PaletteItemKind::folder, "Documents");
    // This file and the volume below are pinned but never passed as resolved items, so neither
    // gets a cell. The divider, spacer, shortcut and Trash are not resolved either, yet they all
    // show.
    const PaletteItem missing = pinnedItem(2, PaletteItemKind::file, "Gone");
    const PaletteItem volume = pinnedItem(7, PaletteItemKind::volume, "Disk");
    palette.items = {folder,
                     missing,
                     volume,
                     pinnedItem(3, PaletteItemKind::divider),
                     pinnedItem(4, PaletteItemKind::smallSpacer),
                     PaletteItem::makeShortcut(uuidNumber(8), ShortcutReference{"shortcut", "Run", std::nullopt}),
                     pinnedItem(5, PaletteItemKind::trash)};
    // Resolved but absent from the palette's items: it still gets a cell, at the end of the first
    // section and without a fixed position.
    const ResolvedItem unpinned = resolvedItem(pinnedItem(6, PaletteItemKind::app, "Extra"), "com.example.extra");

    const PaletteContentLayout layout = PaletteContentLayout::build(palette, {resolvedItem(folder), unpinned});

    EXPECT_EQ(names(layout.items), (Names{"Documents", "Extra", "|", "_", "Shortcut", "Trash"}));
    EXPECT_FALSE(layout.items[1].fixedApplicationPosition);
    EXPECT_TRUE(layout.hiddenItemIDs.empty());
    EXPECT_TRUE(layout.placementExcludedItemIDs.empty());
}

TEST(PaletteContentLayoutBuild, FixedPositionsWithoutAPinnedApplicationShowAsHiddenSavedApplications) {
    PaletteConfiguration palette;
    const PaletteItem mail = pinnedItem(1, PaletteItemKind::app, "Mail");
    const PaletteItem folder = pinnedItem(2, PaletteItemKind::folder, "Documents");
    palette.items = {mail, folder};
    palette.includesRunningApplications = true;
    // The claim for com.example.mail matches the pinned application resolved as com.example.Mail,
    // since case does not count, and so makes no cell of its own.
    palette.runningApplicationPositions = {{"com.example.mail", 1},
                                           {"com.example.Maps", -1},
                                           {"com.example.calendar", 1},
                                           {customKey("Custom"), 2},
                                           {customKey("Other"), 2}};
    palette.runningApplicationClaimMetadata = {{customKey("Custom"), {"com.example.custom", "Custom", std::nullopt}}};
    const std::vector<ResolvedItem> resolved{resolvedItem(mail, "com.example.Mail"), resolvedItem(folder)};

    // Positions count from 1 at the leading end and from -1 at the trailing end. Calendar at 1
    // stands before the first pinned cell, Custom at 2 before the second, and Maps at -1 comes
    // last.
    const PaletteContentLayout layout = PaletteContentLayout::build(palette, resolved);

    // Mail is pinned; the other custom application has no saved descriptor and does not run.
    EXPECT_EQ(ids(layout.items),
              (std::vector<CellID>{CellID::applicationBundle("com.example.calendar"),
                                   CellID::paletteItem(uuidNumber(1)), CellID::customApplication("Custom"),
                                   CellID::paletteItem(uuidNumber(2)), CellID::applicationBundle("com.example.maps")}));
    EXPECT_EQ(layout.items[2].applicationClaimKey, customKey("Custom"));
    EXPECT_EQ(layout.items[2].fixedApplicationPosition, 2);
    // The identifier of this cell is in lower case, but its descriptor keeps the spelling of the
    // stored key. Without saved metadata the key also serves as the name.
    const auto& maps = std::get<Cell::SavedApplication>(layout.items[4].content.value()).descriptor;
    EXPECT_EQ(maps, (SavedApplicationDescriptor{"com.example.Maps", "com.example.Maps", std::nullopt}));
    // Compared with the list of identifiers above, only the three saved applications are missing:
    // they take a place but are not drawn.
    EXPECT_EQ(shownNames(layout), (Names{"Mail", "Documents"}));

    PaletteContentSources editing;
    editing.isEditing = true;
    // In edit mode the same saved applications are drawn, so that nothing is left in the hidden
    // set.
    EXPECT_TRUE(PaletteContentLayout::build(palette, resolved, editing).hiddenItemIDs.empty());

    // With running applications switched off the claims make no cells at all, not even hidden
    // ones.
    palette.includesRunningApplications = false;
    EXPECT_EQ(names(PaletteContentLayout::build(palette, resolved).items), (Names{"Mail", "Documents"}));
}

TEST(PaletteContentLayoutBuild, AnEmptyPaletteShowsRunningSavedAndHandoffCellsInItsOneSection) {
    PaletteConfiguration palette;
    palette.includesRunningApplications = true;
    palette.showsHandoffActivities = true;
    palette.runningApplicationPositions = {{"com.example.saved", 1}};
    PaletteContentSources sources;
    sources.runningApplications = {runningApplication("com.example.notes", 10, 1, "Notes")};
    sources.handoffActivity = handoffActivity;

    const PaletteContentLayout layout = PaletteContentLayout::build(palette, {}, sources);

    // The saved application comes first because of its position 1, the process without a claim
    // follows, and the Handoff cell ends the section.
    EXPECT_EQ(names(layout.items), (Names{"saved:com.example.saved", "run:Notes", "handoff"}));
    EXPECT_EQ(layout.hiddenItemIDs, (PresentationItemIDs{CellID::applicationBundle("com.example.saved")}));
    // Only the Handoff cell is kept out of placement. The hidden saved application is not, so
    // being hidden and being excluded are separate matters.
    EXPECT_EQ(layout.placementExcludedItemIDs, (PresentationItemIDs{CellID::handoff()}));
}

TEST(PaletteContentLayoutBuild, TheRunningSectionIsClampedToTheSectionsThereAre) {
    struct Case {
        std::int64_t runningSection;
        Names expected;
    };
    PaletteConfiguration palette;
    palette.includesRunningApplications = true;
    palette.items = {pinnedItem(1, PaletteItemKind::folder, "A"), pinnedItem(2, PaletteItemKind::divider),
                     pinnedItem(3, PaletteItemKind::folder, "B")};
    PaletteContentSources sources;
    sources.runningApplications = {runningApplication("com.example.notes", 10, 1, "Notes")};
    const std::vector<ResolvedItem> resolved{resolvedItem(palette.items[0]), resolvedItem(palette.items[2])};
    // Values below 1 fall back to the first section and 99 to the last, here the second. In both
    // the running application follows the pinned items.
    for (const Case& testCase : {Case{0, {"A", "run:Notes", "|", "B"}}, Case{-7, {"A", "run:Notes", "|", "B"}},
                                 Case{2, {"A", "|", "B", "run:Notes"}}, Case{99, {"A", "|", "B", "run:Notes"}}}) {
        palette.runningApplicationSection = testCase.runningSection;
        EXPECT_EQ(names(PaletteContentLayout::build(palette, resolved, sources).items), testCase.expected)
            << testCase.runningSection;
    }
}

TEST(PaletteContentLayoutBuild, APinnedRunningApplicationCarriesItsSavedPositionOnlyInTheRunningSection) {
    PaletteConfiguration palette;
    palette.includesRunningApplications = true;
    palette.runningApplicationSection = 2;
    // Mail has position 3 but lies in section 1, while the running section is 2; Notes lies in it
    // with -1. Only Notes may carry its position into the layout.
    palette.items = {pinnedItem(1, PaletteItemKind::app, "Mail", 3), pinnedItem(2, PaletteItemKind::divider),
                     pinnedItem(3, PaletteItemKind::app, "Notes", -1)};
    PaletteContentSources sources;
    sources.runningApplications = {runningApplication("com.example.mail", 10, 1, "Mail"),
                                   runningApplication("com.example.notes", 11, 2, "Notes")};

    const PaletteContentLayout layout = PaletteContentLayout::build(
        palette,
        {resolvedItem(palette.items[0], "com.example.mail"), resolvedItem(palette.items[2], "com.example.notes")},
        sources);

    // Each process merges with its pinned application, so two items, two processes and a divider
    // give three cells instead of five.
    ASSERT_EQ(names(layout.items), (Names{"Mail", "|", "Notes"}));
    const auto& mail = std::get<Cell::RunningApplication>(layout.items[0].content.value());
    EXPECT_EQ(mail.application->id.processIdentifier, 10);
    EXPECT_TRUE(mail.backingItem);
    EXPECT_FALSE(layout.items[0].fixedApplicationPosition);
    EXPECT_EQ(layout.items[2].fixedApplicationPosition, -1);
    // A pinned application keeps the identifier of its palette item while it runs, so starting or
    // quitting it does not change the identity of the cell.
    EXPECT_EQ(layout.items[0].id, CellID::paletteItem(uuidNumber(1)));
}

TEST(PaletteContentLayoutBuild, TheDividerBesideARunningSectionThatShowsNothingIsHidden) {
    struct Case {
        const char* name;
        std::int64_t runningSection;
        bool isEditing;
        std::optional<int> hiddenDivider;
    };
    PaletteConfiguration palette;
    palette.includesRunningApplications = true;
    palette.runningApplicationPositions = {{"com.example.saved", 1}};
    // Two neighbouring dividers enclose an empty section 2. As running section it holds only the
    // saved application, which is hidden outside edit mode.
    palette.items = {pinnedItem(1, PaletteItemKind::folder, "A"), pinnedItem(2, PaletteItemKind::divider),
                     pinnedItem(3, PaletteItemKind::divider), pinnedItem(4, PaletteItemKind::folder, "B")};
    const std::vector<ResolvedItem> resolved{resolvedItem(palette.items[0]), resolvedItem(palette.items[3])};
    // With section 2 running, the divider after it, number 3, hides and number 2 stays, so one
    // line still separates A from B. Edit mode draws the saved application, and section 1 draws A,
    // so in those cases nothing hides.
    for (const Case& testCase : {Case{"middle", 2, false, 3}, Case{"middle, editing", 2, true, std::nullopt},
                                 Case{"first, not empty", 1, false, std::nullopt}}) {
        palette.runningApplicationSection = testCase.runningSection;
        PaletteContentSources sources;
        sources.isEditing = testCase.isEditing;
        const PaletteContentLayout layout = PaletteContentLayout::build(palette, resolved, sources);
        // An empty hiddenDivider compares unequal to 3, so the expected value becomes false for
        // the cases without a hidden divider.
        EXPECT_EQ(layout.hiddenItemIDs.contains(CellID::paletteItem(uuidNumber(3))), testCase.hiddenDivider == 3)
            << testCase.name;
        EXPECT_FALSE(layout.hiddenItemIDs.contains(CellID::paletteItem(uuidNumber(2)))) << testCase.name;
    }

    // The last section has no divider after it: the one before it hides.
    palette.items = {pinnedItem(1, PaletteItemKind::folder, "A"), pinnedItem(2, PaletteItemKind::divider)};
    palette.runningApplicationSection = 2;
    const PaletteContentLayout last = PaletteContentLayout::build(palette, {resolvedItem(palette.items[0])});
    // The divider and the saved application both stay in the items; only the drawn names in the
    // next check leave them out.
    EXPECT_EQ(names(last.items), (Names{"A", "|", "saved:com.example.saved"}));
    EXPECT_EQ(shownNames(last), (Names{"A"}));
}

TEST(PaletteContentLayoutBuild, AnUnmountedVolumeThatHidesItselfKeepsItsPlaceButIsNotDrawn) {
    PaletteConfiguration palette;
    PaletteItem volume = pinnedItem(1, PaletteItemKind::volume, "Backup");
    // Setting the flag is not enough to hide the cell; the resolved status must be unmounted as
    // well, which is set below.
    volume.hideWhenNotMounted = true;
    palette.items = {volume, pinnedItem(2, PaletteItemKind::folder, "A")};
    ResolvedItem unmounted = resolvedItem(volume);
    unmounted.status = ResolvedItem::Status::unmounted;
    const std::vector<ResolvedItem> resolved{unmounted, resolvedItem(palette.items[1])};

    const PaletteContentLayout layout = PaletteContentLayout::build(palette, resolved);
    // The cell remains first in the items, so the order around it is the same when the volume
    // comes back.
    EXPECT_EQ(names(layout.items), (Names{"Backup", "A"}));
    EXPECT_EQ(layout.hiddenItemIDs, (PresentationItemIDs{CellID::paletteItem(uuidNumber(1))}));

    PaletteContentSources editing;
    editing.isEditing = true;
    // While editing, the unmounted volume is drawn like any other cell, so it can still be
    // reached.
    EXPECT_TRUE(PaletteContentLayout::build(palette, resolved, editing).hiddenItemIDs.empty());
}

TEST(PaletteContentLayoutBuild, InjectedCellsEndTheirClampedSectionBeforeAFinalTrash) {
    PaletteConfiguration palette;
    palette.items = {pinnedItem(1, PaletteItemKind::folder, "A"), pinnedItem(2, PaletteItemKind::divider),
                     pinnedItem(3, PaletteItemKind::trash)};
    PaletteContentSources sources;
    // Neither key names an existing section: 0 is clamped to 1 and 99 to 2. In the second section
    // both windows go in front of the Trash, in the order given.
    sources.additionalSectionItems = {{0, {windowCell(1, "first")}},
                                      {99, {windowCell(2, "last"), windowCell(3, "later")}}};

    const PaletteContentLayout layout = PaletteContentLayout::build(palette, {resolvedItem(palette.items[0])}, sources);

    EXPECT_EQ(names(layout.items), (Names{"A", "window:first", "|", "window:last", "window:later", "Trash"}));
    // The three are the injected windows. The pinned items, the divider and the Trash remain
    // available for placement.
    EXPECT_EQ(layout.placementExcludedItemIDs.size(), 3u);
    EXPECT_TRUE(layout.placementExcludedItemIDs.contains(layout.items[1].id));
}

TEST(PaletteContentLayoutBuild, TheHandoffCellShowsOnlyWhenThePaletteShowsHandoffActivities) {
    PaletteConfiguration palette;
    palette.items = {pinnedItem(1, PaletteItemKind::folder, "A")};
    PaletteContentSources sources;
    sources.handoffActivity = handoffActivity;
    sources.additionalSectionItems = {{1, {windowCell(1, "window")}}};

    // An activity in the sources is not enough; while the palette does not show Handoff
    // activities, only the injected window follows A.
    EXPECT_EQ(names(PaletteContentLayout::build(palette, {resolvedItem(palette.items[0])}, sources).items),
              (Names{"A", "window:window"}));
    palette.showsHandoffActivities = true;
    const PaletteContentLayout layout = PaletteContentLayout::build(palette, {resolvedItem(palette.items[0])}, sources);
    // Both kinds of cell end the section, with Handoff ahead of the injected ones.
    EXPECT_EQ(names(layout.items), (Names{"A", "handoff", "window:window"}));
    EXPECT_TRUE(layout.placementExcludedItemIDs.contains(CellID::handoff()));
}

TEST(PaletteContentLayoutBuild, WithoutASnapshotEachPinnedApplicationShowsItsEarliestLaunch) {
    PaletteConfiguration palette;
    palette.includesRunningApplications = true;
    palette.items = {pinnedItem(1, PaletteItemKind::app, "Mail")};
    PaletteContentSources sources;
    // The later launch is listed first, so taking the first match would give process 20. The
    // launch order 2 beats 5, hence process 10 gets the pinned cell and process 20 a cell of its
    // own.
    sources.runningApplications = {runningApplication("com.example.mail", 20, 5, "Mail"),
                                   runningApplication("com.example.mail", 10, 2, "Mail")};

    const PaletteContentLayout layout =
        PaletteContentLayout::build(palette, {resolvedItem(palette.items[0], "com.example.mail")}, sources);

    ASSERT_EQ(names(layout.items), (Names{"Mail", "run:Mail"}));
    EXPECT_EQ(std::get<Cell::RunningApplication>(layout.items[0].content.value()).application->id.processIdentifier,
              10);
    EXPECT_EQ(std::get<Cell::RunningApplication>(layout.items[1].content.value()).application->id.processIdentifier,
              20);

    // A snapshot that gives the item the later launch decides instead.
    PaletteApplicationOwnershipSnapshot snapshot;
    // Entry 0 is process 20 with the later launch, the opposite of what the build chose by itself.
    snapshot.applicationItemHolders.emplace(uuidNumber(1),
                                            RunningApplicationLifetime::of(sources.runningApplications[0]));
    sources.ownershipSnapshot = snapshot;
    const PaletteContentLayout held =
        PaletteContentLayout::build(palette, {resolvedItem(palette.items[0], "com.example.mail")}, sources);
    EXPECT_EQ(std::get<Cell::RunningApplication>(held.items[0].content.value()).application->id.processIdentifier, 20);
}

TEST(PaletteContentLayoutBadInput, RepeatedItemsAndResolvedItemsKeepTheirFirstCellAndIdentifiersStayUnique) {
    PaletteConfiguration palette;
    const PaletteItem folder = pinnedItem(1, PaletteItemKind::folder, "A");
    // Shares its identifier with the folder above but has another name, so the result shows which
    // of the two was kept. The second divider repeats an identifier too.
    PaletteItem repeated = pinnedItem(1, PaletteItemKind::folder, "Again");
    palette.items = {folder, pinnedItem(2, PaletteItemKind::divider), repeated, pinnedItem(2, PaletteItemKind::divider),
                     pinnedItem(3, PaletteItemKind::folder, "B")};
    const ResolvedItem unpinned = resolvedItem(pinnedItem(4, PaletteItemKind::folder, "C"));
    PaletteContentSources sources;
    sources.additionalSectionItems = {{1, {windowCell(1, "w"), windowCell(1, "w")}}};

    // Repeats every kind of input at once: pinned items, dividers, an unpinned resolved item and
    // an injected window.
    const PaletteContentLayout layout = PaletteContentLayout::build(
        palette, {resolvedItem(folder), resolvedItem(repeated), resolvedItem(palette.items[4]), unpinned, unpinned},
        sources);

    // Every repetition is dropped in favour of the first occurrence, including the second divider,
    // so only one line remains between the first section and B.
    EXPECT_EQ(names(layout.items), (Names{"A", "C", "window:w", "|", "B"}));
}

TEST(PaletteContentLayoutBadInput, FiveHundredRunningApplicationsWithOneNameEachGetACellOfTheirOwn) {
    PaletteConfiguration palette;
    palette.includesRunningApplications = true;
    PaletteContentSources sources;
    for (int index = 0; index < 500; ++index) {
        // Process identifiers fall from 1000 to 501 while launch numbers rise from 0 to 499.
        // Sorting by process thus gives the reverse of both the launch order and the list order.
        sources.runningApplications.push_back(
            runningApplication("com.example.same", 1000 - index, static_cast<std::uint64_t>(index), "Same"));
    }

    const PaletteContentLayout layout = PaletteContentLayout::build(palette, {}, sources);

    ASSERT_EQ(layout.items.size(), 500u);
    const std::vector<CellID> cellIDs = ids(layout.items);
    // Putting the identifiers into a set removes duplicates, so an unchanged size proves that all
    // 500 differ.
    const PresentationItemIDs unique(cellIDs.begin(), cellIDs.end());
    EXPECT_EQ(unique.size(), 500u);
    // Equal names fall back to the process identifier.
    EXPECT_EQ(
        std::get<Cell::RunningApplication>(layout.items.front().content.value()).application->id.processIdentifier,
        501);

    // In edit mode the processes of one application fold into a single cell, because what is
    // arranged there is the application and not each process.
    sources.isEditing = true;
    EXPECT_EQ(PaletteContentLayout::build(palette, {}, sources).items.size(), 1u);
}

TEST(PaletteContentLayoutBadInput, TwoSpellingsOfOneClaimMakeOneCell) {
    PaletteConfiguration palette;
    palette.includesRunningApplications = true;
    // "é" composed and decomposed name one custom application.
    palette.runningApplicationPositions = {{"com.Example.Saved", 1},
                                           {"com.example.saved", 2},
                                           {customKey("Caf\u00e9"), -1},
                                           {customKey("Cafe\u0301"), -2}};
    // Metadata is stored under the composed spelling only, and that is enough for the one cell
    // both spellings share.
    palette.runningApplicationClaimMetadata = {{customKey("Caf\u00e9"), {"com.example.cafe", "Café", std::nullopt}}};
    LogCapture capture;
    PaletteContentSources editing;
    editing.isEditing = true;

    const PaletteContentLayout layout = PaletteContentLayout::build(palette, {}, editing);

    // Four claims give two cells. The first shows the capitalised spelling of its key, while its
    // identifier below is in lower case, so both spellings lead to the same identifier.
    EXPECT_EQ(names(layout.items), (Names{"saved:com.Example.Saved", "saved:com.example.cafe"}));
    EXPECT_EQ(layout.items[0].id, CellID::applicationBundle("com.example.saved"));
}

TEST(PaletteContentLayoutBadInput, AClaimStoredBeyondTheRangeKeepsItsValueAndSortsByIt) {
    PaletteConfiguration palette;
    palette.includesRunningApplications = true;
    // Not read from a file, so never normalized: the build sees these values as they are.
    palette.runningApplicationPositions = {{"com.example.b", -1'000'000}, {"com.example.z", -3'000'000}};

    // Neither application runs, so both cells are saved ones. They are hidden outside edit mode
    // but still listed in items, where their order can be checked.
    const PaletteContentLayout layout = PaletteContentLayout::build(palette, {});

    // The further claim lies before the nearer one; clamped, they would tie and go by name.
    EXPECT_EQ(names(layout.items), (Names{"saved:com.example.z", "saved:com.example.b"}));
    // The cell carries the stored number itself, not a clamped one, so building a layout does not
    // alter what a later save would see.
    EXPECT_EQ(layout.items[0].fixedApplicationPosition, -3'000'000);
}

TEST(PaletteContentLayoutBadInput, ClaimKeysThatAreNotValidCustomKeysAreBundleKeys) {
    PaletteConfiguration palette;
    palette.includesRunningApplications = true;
    // The first key has characters outside the Base64 alphabet, and the second lacks the padding
    // its length calls for.
    palette.runningApplicationPositions = {{"customAppId:not base64!", 1}, {"customAppId:QQ", 2}};
    PaletteContentSources editing;
    editing.isEditing = true;

    const PaletteContentLayout layout = PaletteContentLayout::build(palette, {}, editing);

    // The whole key, prefix included, is treated as a bundle identifier and put in lower case:
    // customAppId:QQ becomes customappid:qq. The claim keeps a cell instead of being dropped.
    EXPECT_EQ(ids(layout.items), (std::vector<CellID>{CellID::applicationBundle("customappid:not base64!"),
                                                      CellID::applicationBundle("customappid:qq")}));
}

TEST(PaletteContentLayoutBadInput, UnsettledProcessesOfOneApplicationInEditModeAreNamedByProcess) {
    PaletteConfiguration palette;
    palette.includesRunningApplications = true;
    palette.runningApplicationPositions = {{"com.example.tool", 1}};
    PaletteContentSources sources;
    sources.isEditing = true;
    // Both processes have the same bundle identifier but overrides that are pending or fallback.
    // They do not fold into one cell as ordinary processes do in edit mode.
    RunningApplicationDescriptor pending = runningApplication("com.example.tool", 10, 1, "Tool");
    pending.applicationCustomizationOverride = ApplicationCustomizationOverride::pending();
    RunningApplicationDescriptor fallback = runningApplication("com.example.tool", 11, 2, "Tool");
    fallback.applicationCustomizationOverride = ApplicationCustomizationOverride::fallback();
    sources.runningApplications = {pending, fallback};
    // No process holds the claim yet: it shows as a saved application beside both processes.
    sources.ownershipSnapshot = PaletteApplicationOwnershipSnapshot{};

    // An empty snapshot differs from none at all: without one the build picks a holder by launch
    // order, while an empty one states that nobody holds the claim.
    const PaletteContentLayout layout = PaletteContentLayout::build(palette, {}, sources);

    // The bundle identifier goes to the saved application, so the two processes need identifiers
    // made from the process to keep all three apart.
    EXPECT_EQ(ids(layout.items),
              (std::vector<CellID>{CellID::applicationBundle("com.example.tool"),
                                   CellID::runningApplication(pending.id), CellID::runningApplication(fallback.id)}));
    EXPECT_TRUE(layout.items[0].isSavedApplication());
}

// Sharing is invisible to equality: it only makes cells of two layouts refer to one content.
TEST(PaletteContentLayoutSharing, UnchangedCellsShareTheLastLayoutsContentAndChangedOnesKeepTheirOwn) {
    PaletteConfiguration palette;
    palette.includesRunningApplications = true;
    const PaletteItem kept = pinnedItem(1, PaletteItemKind::folder, "Kept");
    const PaletteItem renamed = pinnedItem(2, PaletteItemKind::folder, "Before");
    const PaletteItem mail = pinnedItem(4, PaletteItemKind::app, "Mail");
    palette.items = {kept, renamed, mail, pinnedItem(3, PaletteItemKind::trash)};
    PaletteContentSources sources;
    sources.runningApplications = {runningApplication("com.example.mail", 10, 1, "Mail"),
                                   runningApplication("com.example.other", 11, 2, "Other")};
    const std::vector<ResolvedItem> before{resolvedItem(kept), resolvedItem(renamed),
                                           resolvedItem(mail, "com.example.mail")};
    const PaletteContentLayout previous = PaletteContentLayout::build(palette, before, sources);

    // Only the folder at index 1 changes. It is replaced both in the palette and in the resolved
    // items, so the two stay in agreement, while previous still holds the old cell.
    PaletteItem after = renamed;
    after.path = "/Users/someone/After";
    palette.items.edit()[1] = after;
    std::vector<ResolvedItem> resolved = before;
    resolved[1] = resolvedItem(after);
    // The earlier layout is passed by pointer and must be alive during the build.
    const PaletteContentLayout shared = PaletteContentLayout::build(palette, resolved, sources, &previous);

    // The same input built without the earlier layout compares equal, so reusing contents must
    // never change the result, only which object holds it.
    EXPECT_EQ(shared, PaletteContentLayout::build(palette, resolved, sources));
    ASSERT_EQ(shared.items.size(), previous.items.size());
    // Compares addresses, not values: a content rebuilt with equal values would pass an equality
    // check but live at another address.
    const auto sameContent = [&](std::size_t index) {
        return &shared.items[index].content.value() == &previous.items[index].content.value();
    };
    EXPECT_EQ(names(shared.items), (Names{"Kept", "After", "Mail", "Trash", "run:Other"}));
    // Index 2 is the pinned application merged with its process, so the check of shared contents
    // below covers such a cell as well.
    EXPECT_TRUE(shared.items[2].isRunningApplication());
    EXPECT_TRUE(sameContent(0));
    EXPECT_FALSE(sameContent(1));
    // Covers the merged Mail cell, the Trash and the unpinned running application. None of them
    // changed, although the cell at index 1 did.
    for (const std::size_t index : {2U, 3U, 4U}) {
        EXPECT_TRUE(sameContent(index)) << index;
    }
    // Nothing of the last layout: every content is the cell's own.
    const PaletteContentLayout unrelated = PaletteContentLayout::build(PaletteConfiguration{}, {}, {}, &previous);
    // An empty configuration has nothing in common with the earlier layout, and none of that
    // layout's cells may leak into the result.
    EXPECT_EQ(unrelated, PaletteContentLayout::build(PaletteConfiguration{}, {}));
}

} // namespace
} // namespace zelmar
