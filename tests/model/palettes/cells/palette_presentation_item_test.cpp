/*
 * Exercises the cells that a palette shows: pinned items, running and saved applications,
 * shortcuts, minimized windows and a Handoff entry. A cell pairs content of one kind with an
 * identifier, and the tests build such pairs directly, then read titles, application identity,
 * customization targets and dimming from them. Identity and titles follow an order of precedence,
 * with a claim key or custom name ahead of the content. Many cases differ in a single field to
 * show which source decides.
 */
#include "model/palettes/cells/palette_presentation_item.h"

#include <gtest/gtest.h>

#include "foundation/text/localized_strings.h"
#include "support/files/disk_link_reads.h"

#include <unordered_set>

namespace zelmar {
namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;

// Shared by all pinned cells here, as no test needs two different pinned items.
const Uuid itemID = *Uuid::fromString("00000000-0000-0000-0000-000000000001");

// Sets just the identity and a name. Tests that need an override, a path or a launch ordinal add
// it themselves.
RunningApplicationDescriptor application(std::optional<std::string> bundleIdentifier, std::int32_t process) {
    RunningApplicationDescriptor made;
    made.id.bundleIdentifier = std::move(bundleIdentifier);
    made.id.processIdentifier = process;
    made.localizedName = "App";
    return made;
}

// The override is separate from the bundle identifier, so a test can combine a known bundle with a
// custom, pending or plain resolved identity.
ResolvedItem resolvedApplication(std::optional<std::string> bundleIdentifier,
                                 ApplicationCustomizationOverride override) {
    ResolvedItem resolved{PaletteItem::makeBareItem(itemID, PaletteItemKind::app),
                          Url::fileURL("/Applications/Mail.app")};
    resolved.applicationBundleIdentifier = std::move(bundleIdentifier);
    resolved.applicationCustomizationOverride = std::move(override);
    return resolved;
}

TEST(PalettePresentationItemID, EqualByKindAndWholePayload) {
    const auto one = application("com.example.a", 10);
    auto otherProcess = one;
    otherProcess.id.processIdentifier = 11;
    ZelmarVekMinimizedWindowID window;
    window.windowID = 4;

    // The same text appears as an applicationBundle and as a customApplication, and one bundle
    // appears in two spellings. All eight must stay distinct, so both the kind and the exact case
    // count.
    const std::vector<CellID> distinct{CellID::paletteItem(itemID),
                                       CellID::runningApplication(one.id),
                                       CellID::runningApplication(otherProcess.id),
                                       CellID::applicationBundle("com.example.a"),
                                       CellID::applicationBundle("com.Example.A"),
                                       CellID::customApplication("com.example.a"),
                                       CellID::handoff(),
                                       CellID::minimizedWindow(window)};
    const std::unordered_set<CellID> set(distinct.begin(), distinct.end());
    // If any two were equal, the set would be smaller than the list.
    EXPECT_EQ(set.size(), distinct.size());
    EXPECT_EQ(CellID::handoff(), CellID::handoff());
    EXPECT_EQ(CellID::runningApplication(one.id), CellID::runningApplication(application("com.example.a", 10).id));
    EXPECT_EQ(CellID::paletteItem(itemID).paletteItemID(), itemID);
    EXPECT_EQ(CellID::handoff().paletteItemID(), std::nullopt);
}

TEST(PalettePresentationItemID, HasAReadableTextForm) {
    // Each text names the kind. The bundle identifier is in quotes for applicationBundle but bare
    // for runningApplication, where the process id follows it.
    EXPECT_EQ(CellID::paletteItem(itemID).description(), "paletteItem(00000000-0000-0000-0000-000000000001)");
    EXPECT_EQ(CellID::applicationBundle("com.example.a").description(), "applicationBundle(\"com.example.a\")");
    EXPECT_EQ(CellID::runningApplication(application("com.example.a", 10).id).description(),
              "runningApplication(com.example.a, 10)");
    EXPECT_EQ(CellID::handoff().description(), "handoff");
}

TEST(PalettePresentationItem, ApplicationIdentityComesFromTheClaimKeyElseTheContent) {
    using Override = ApplicationCustomizationOverride;
    // Claim key and content disagree on purpose: the content names com.example.custom, while the
    // key leads to the custom identifier Mine. The key wins for grouping.
    Cell saved{Cell::SavedApplication{{"com.example.custom", "Custom", std::nullopt}},
               CellID::customApplication("Mine")};
    saved.applicationClaimKey = "customAppId:TWluZQ==";
    EXPECT_EQ(saved.applicationGroupingIdentifier(), ApplicationGroupingIdentifier::custom("Mine"));
    EXPECT_EQ(saved.customApplicationIdentifier(), Override::resolved("Mine"));
    EXPECT_EQ(saved.effectiveApplicationClaimKey(), "customAppId:TWluZQ==");

    const Cell pinned{Cell::File{resolvedApplication("com.Example.Mail", Override::resolved())},
                      CellID::paletteItem(itemID)};
    // Grouping uses the lowercase identifier so that spellings fall together, whereas the claim
    // key keeps the case as stored.
    EXPECT_EQ(pinned.applicationGroupingIdentifier(), ApplicationGroupingIdentifier::bundle("com.example.mail"));
    EXPECT_EQ(pinned.effectiveApplicationClaimKey(), "com.Example.Mail");
    EXPECT_TRUE(pinned.isPinnedOrClaimed());

    // The lambda allows the override to be set on the descriptor inside the initializer, so the
    // cell can be const.
    const Cell pending{Cell::RunningApplication{[] {
                                                    auto made = application("com.example.tool", 10);
                                                    made.applicationCustomizationOverride = Override::pending();
                                                    return made;
                                                }(),
                                                std::nullopt},
                       CellID::runningApplication(application("com.example.tool", 10).id)};
    EXPECT_FALSE(pending.isPinnedOrClaimed());
    // A pending override does not block grouping; the bundle identifier is used instead.
    EXPECT_EQ(pending.applicationGroupingIdentifier(), ApplicationGroupingIdentifier::bundle("com.example.tool"));

    // With neither a claim key nor a bundle identifier there is nothing to group or claim by, and
    // both answers are empty.
    const Cell anonymous{Cell::RunningApplication{application(std::nullopt, 12), std::nullopt},
                         CellID::runningApplication(application(std::nullopt, 12).id)};
    EXPECT_EQ(anonymous.applicationGroupingIdentifier(), std::nullopt);
    EXPECT_EQ(anonymous.effectiveApplicationClaimKey(), std::nullopt);
}

TEST(PalettePresentationItem, TheHandoffCellAndMinimizedWindowsHaveNoPinnedItemOrApplication) {
    // The bundle identifier and URL are filled in, so the empty answers below come from the kind
    // of cell and not from lack of data.
    const Cell handoff{Cell::Handoff{{"Notes", "com.example.notes", Url::fileURL("/Applications/Notes.app"),
                                      HandoffSourceDevice::iPhone, std::nullopt}},
                       CellID::handoff()};
    EXPECT_FALSE(handoff.hasPaletteItem());
    EXPECT_EQ(handoff.applicationURL(), std::nullopt);
    EXPECT_EQ(handoff.effectiveApplicationClaimKey(), std::nullopt);
    EXPECT_EQ(handoff.defaultTitle(), "Notes");
    EXPECT_TRUE(handoff.isHandoff());

    ZelmarVekMinimizedWindowDescriptor window;
    window.applicationName = "Pages";
    window.title = "Report";
    const Cell minimized{Cell::MinimizedWindow{window}, CellID::minimizedWindow(window.id)};
    EXPECT_EQ(minimized.paletteItem(), std::nullopt);
    EXPECT_TRUE(minimized.isMinimizedWindow());
    EXPECT_EQ(minimized.defaultTitle(), "Pages — Report");
    // An empty window title also drops the dash, leaving the application name alone.
    window.title.clear();
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    EXPECT_EQ((Cell{Cell::MinimizedWindow{window}, CellID::minimizedWindow(window.id)}.defaultTitle()), "Pages");
}

TEST(PalettePresentationItem, PinnedItemCellsHaveTheirOwnTitlesThroughTheStringTable) {
    // The string table is shared by the whole process, so the previous one is kept and put back at
    // the end. Just Shortcut is translated, and the other titles stay in English.
    const LocalizedStringTable previous = setLocalizedStringTable({{"Shortcut", "Kurzbefehl"}});
    // Chooses the content type from the item's kind; any kind not tested for becomes a spacer, so
    // pass only the four kinds used below.
    const auto cell = [](const PaletteItem& item) {
        if (item.kind == PaletteItemKind::divider) {
            return Cell{Cell::Divider{item}, CellID::paletteItem(item.id)};
        }
        if (item.kind == PaletteItemKind::trash) {
            return Cell{Cell::Trash{item}, CellID::paletteItem(item.id)};
        }
        if (item.kind == PaletteItemKind::shortcut) {
            return Cell{Cell::Shortcut{item}, CellID::paletteItem(item.id)};
        }
        return Cell{Cell::Spacer{item}, CellID::paletteItem(item.id)};
    };
    PaletteItem named = PaletteItem::makeShortcut(itemID, ShortcutReference{});
    named.shortcut.edit().name = "Morning";
    PaletteItem bare = PaletteItem::makeBareItem(itemID, PaletteItemKind::shortcut);
    EXPECT_EQ(cell(PaletteItem::makeDivider(itemID)).defaultTitle(), "Divider");
    EXPECT_EQ(cell(PaletteItem::makeTrash(itemID)).defaultTitle(), "Trash");
    EXPECT_EQ(cell(PaletteItem::makeSpacer(PaletteSpacerKind::small, itemID)).defaultTitle(), "Spacer (Small)");
    EXPECT_EQ(cell(PaletteItem::makeSpacer(PaletteSpacerKind::flexible, itemID)).defaultTitle(), "Spacer (Flexible)");
    // A shortcut shows its own name if it has one, otherwise the translated word for its kind.
    EXPECT_EQ(cell(named).defaultTitle(), "Morning");
    EXPECT_EQ(cell(bare).defaultTitle(), "Kurzbefehl");
    EXPECT_TRUE(cell(bare).withShortcutAvailability({}).shortcutIsUnavailable);
    // Without this, later tests in the same process would see the translated title.
    setLocalizedStringTable(previous);
}

TEST(PalettePresentationItem, HiddenExtensionsLeaveNamesThatDoNotShowThem) {
    struct Case {
        const char* displayName;
        const char* path;
        bool hides;
        const char* title;
    };
    // The extension goes only if the displayed name really ends in it. Archive.tar is the name of
    // Archive.tar.tar with its extension already hidden, so removing another .tar would be wrong.
    // The name .pdf stays whole, since nothing would be left of it.
    const Case cases[] = {
        {"Report.pdf", "/Docs/Report.pdf", true, "Report"},
        {"Report.pdf", "/Docs/Report.pdf", false, "Report.pdf"},
        {"Projects", "/Docs/Projects", true, "Projects"},
        {".pdf", "/Docs/.pdf", true, ".pdf"},
        {"Archive.tar", "/Docs/Archive.tar.tar", true, "Archive.tar"},
    };
    for (const Case& c : cases) {
        PaletteItem item = PaletteItem::makeBareItem(itemID, PaletteItemKind("file"));
        item.path = c.path;
        ResolvedItem resolved{item, Url::fileURL(c.path)};
        resolved.displayName = c.displayName;
        Cell file{Cell::File{resolved}, CellID::paletteItem(itemID)};
        file.hideAllFileNameExtensions = c.hides;
        EXPECT_EQ(file.defaultTitle(), c.title) << c.path;
    }
    // The end of Backup.2024 looks like an extension, but a volume's name is shown in full even
    // when extensions are hidden.
    PaletteItem volume = PaletteItem::makeBareItem(itemID, PaletteItemKind::volume);
    volume.volume = VolumeReference{};
    volume.volume.edit().name = "Backup.2024";
    volume.hideWhenNotMounted = true;
    ResolvedItem unmounted{volume, Url::fileURL("/Volumes/Backup.2024")};
    unmounted.status = ResolvedItem::Status::unmounted;
    Cell volumeCell{Cell::File{unmounted}, CellID::paletteItem(itemID)};
    volumeCell.hideAllFileNameExtensions = true;
    EXPECT_EQ(volumeCell.defaultTitle(), "Backup.2024");
    // The volume is not mounted, and its cell is dimmed for that reason.
    EXPECT_TRUE(volumeCell.isDimmed());
}

// The bundle is the same and only the process id differs, so two instances of one application can
// stand side by side.
TEST(PalettePresentationItem, TwoProcessesOfOneApplicationHaveDistinctCellIdentifiers) {
    EXPECT_NE(CellID::runningApplication(application("com.example.notes", 10).id),
              CellID::runningApplication(application("com.example.notes", 11).id));
}

TEST(PalettePresentationItem, TheFinderIsRecognisedByItsOwnBundleIdentifierOnly) {
    // The capitals show that the identifier is compared without regard to case.
    const Cell saved{Cell::SavedApplication{{"COM.APPLE.FINDER", "Finder", std::nullopt}},
                     CellID::applicationBundle("com.apple.finder")};
    EXPECT_TRUE(saved.isFinder());
    EXPECT_TRUE(saved.isDimmed());
    // The pinned item names the Finder but the running application has no bundle identifier. The
    // answer is false, because the running application's own identifier decides.
    const Cell anonymous{
        Cell::RunningApplication{application(std::nullopt, 10),
                                 resolvedApplication("com.apple.finder", ApplicationCustomizationOverride::resolved())},
        CellID::paletteItem(itemID)};
    EXPECT_FALSE(anonymous.isFinder());
}

TEST(PalettePresentationItem, TitlesAddTheHandoffDeviceAndPreferTheCustomName) {
    Cell handoff{Cell::Handoff{{"Notes", std::nullopt, std::nullopt, HandoffSourceDevice::unknown, std::nullopt}},
                 CellID::handoff()};
    // The device is part of uncustomizedTitle but not of defaultTitle, which gives just the name.
    EXPECT_EQ(handoff.uncustomizedTitle(), "Notes from another device");
    EXPECT_EQ(handoff.displayTitle(), "Notes from another device");
    handoff.customization = ItemCustomization{};
    // An empty custom name is still a custom name: its presence decides, not its length, so there
    // is no fallback to the device title.
    handoff.customization.edit().customName = "";
    EXPECT_EQ(handoff.displayTitle(), "");
}

TEST(PalettePresentationItem, TitlesAreShownWithoutBidirectionalControlsWhileTheNamesKeepThem) {
    // These are the embeddings and overrides, the isolates and the two direction marks. They are
    // invisible but can change the order in which the text around them is drawn.
    for (const std::string control : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u2066", "\u2067", "\u2068",
                                      "\u2069", "\u200E", "\u200F"}) {
        SCOPED_TRACE(control);
        Cell handoff{Cell::Handoff{{"Notes" + control + "txt", std::nullopt, std::nullopt, HandoffSourceDevice::unknown,
                                    std::nullopt}},
                     CellID::handoff()};
        // The control is removed when the title is displayed. The uncustomized title and the
        // stored custom name keep it, so comparing or saving a name does not alter it.
        EXPECT_EQ(handoff.displayTitle(), "Notestxt from another device");
        EXPECT_EQ(handoff.uncustomizedTitle(), "Notes" + control + "txt from another device");
        handoff.customization = ItemCustomization{};
        handoff.customization.edit().customName = "My" + control + "Notes";
        EXPECT_EQ(handoff.displayTitle(), "MyNotes");
        EXPECT_EQ(handoff.customization->customName, "My" + control + "Notes");
    }
}

TEST(PalettePresentationItem, CustomizationTargetsFollowTheIdentityOfTheCell) {
    const Uuid paletteID = *Uuid::fromString("00000000-0000-0000-0000-0000000000AA");
    // A resolved custom identifier takes precedence over the bundle identifier, so the target is
    // mail-work and not com.example.mail.
    const Cell custom{
        Cell::File{resolvedApplication("com.example.mail", ApplicationCustomizationOverride::resolved("mail-work"))},
        CellID::paletteItem(itemID)};
    EXPECT_EQ(custom.makeCustomizationTarget(paletteID, *test_support::diskLinkReads()),
              ItemCustomizationTarget::customApplication("mail-work"));

    // While the override is pending there is no custom identifier to use, so the bundle identifier
    // serves, trimmed and in lowercase.
    const Cell bundle{
        Cell::File{resolvedApplication(" COM.Example.Mail ", ApplicationCustomizationOverride::pending())},
        CellID::paletteItem(itemID)};
    EXPECT_EQ(
        bundle.makeCustomizationTarget(paletteID, *test_support::diskLinkReads()),
        ItemCustomizationTarget::application(ApplicationCustomizationIdentifier::bundleIdentifier("com.example.mail")));

    // A folder has no application identity, so its customization belongs to this one item in this
    // one palette. That is why the palette's identifier is passed in.
    ResolvedItem folder{PaletteItem::makeBareItem(itemID, PaletteItemKind::folder), Url::fileURL("/Items/Docs")};
    const Cell folderCell{Cell::File{folder}, CellID::paletteItem(itemID)};
    EXPECT_EQ(folderCell.makeCustomizationTarget(paletteID, *test_support::diskLinkReads()),
              ItemCustomizationTarget::paletteItem(paletteID, itemID));

    // A divider has no customization target, even though it is a pinned item with an identifier.
    const Cell divider{Cell::Divider{PaletteItem::makeBareItem(itemID, PaletteItemKind::divider)},
                       CellID::paletteItem(itemID)};
    EXPECT_EQ(divider.makeCustomizationTarget(paletteID, *test_support::diskLinkReads()), std::nullopt);
    // A process id is no basis for a lasting customization, so a running application without a
    // bundle identifier gets no target.
    const Cell unnamed{Cell::RunningApplication{application(std::nullopt, 7), std::nullopt},
                       CellID::runningApplication(application(std::nullopt, 7).id)};
    EXPECT_EQ(unnamed.makeCustomizationTarget(paletteID, *test_support::diskLinkReads()), std::nullopt);
}

// The set passed in holds the identifiers of shortcuts that cannot run, not of those that can. An
// empty set therefore marks nothing except a shortcut without a reference.
TEST(PalettePresentationItem, ShortcutAvailabilityMarksOnlyShortcutsThatCannotRun) {
    PaletteItem item = PaletteItem::makeBareItem(itemID, PaletteItemKind::shortcut);
    const Cell withoutReference{Cell::Shortcut{item}, CellID::paletteItem(itemID)};
    EXPECT_TRUE(withoutReference.withShortcutAvailability({}).shortcutIsUnavailable);
    item.shortcut = ShortcutReference{"S1", "Morning"};
    const Cell shortcut{Cell::Shortcut{item}, CellID::paletteItem(itemID)};
    // S2 is unavailable but the cell refers to S1, so it stays unmarked until S1 itself is in the
    // set.
    EXPECT_FALSE(shortcut.withShortcutAvailability({"S2"}).shortcutIsUnavailable);
    EXPECT_TRUE(shortcut.withShortcutAvailability({"S1"}).shortcutIsUnavailable);

    Cell running{Cell::RunningApplication{application("com.example.a", 7), std::nullopt},
                 CellID::runningApplication(application("com.example.a", 7).id)};
    // Set beforehand to show that the flag is worked out anew and cleared on a cell that is not a
    // shortcut, instead of being carried over.
    running.shortcutIsUnavailable = true;
    EXPECT_FALSE(running.withShortcutAvailability({"S1"}).shortcutIsUnavailable);
}

TEST(PalettePresentationItem, DiagnosticDescriptionNamesKindNameAndIdentities) {
    RunningApplicationDescriptor app = application("com.example.a", 42);
    // Quotes inside the name must come out escaped, or the end of the quoted field would be
    // unclear in a log.
    app.localizedName = "Say \"Hi\"";
    app.launchOrdinal = 9;
    app.bundleURL = Url::fileURL("/Applications/A.app", DirectoryHint::isDirectory);
    const Cell running{Cell::RunningApplication{app, std::nullopt}, CellID::runningApplication(app.id)};
    // The path is printed without a trailing slash, although the URL was made with the directory
    // hint.
    EXPECT_EQ(running.diagnosticDescription(),
              "running application [name=\"Say \\\"Hi\\\"\", bundleID=\"com.example.a\", "
              "bundlePath=\"/Applications/A.app\", pid=42, launchOrdinal=9]");
}

} // namespace
} // namespace zelmar
