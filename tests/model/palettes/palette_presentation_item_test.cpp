/*
 * Checks how a palette cell is identified and what it reports about the application behind it.
 * Small builders make the content, and each cell is then constructed from content plus an id. The
 * first two tests look at the id alone, as a hashable value and as text. The others ask cells of
 * different content for their grouping, claim key, title and pinned state, and expect nullopt
 * where a cell reports no application.
 */
#include "model/palettes/palette_presentation_item.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace zelmar {
namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;

const Uuid itemID = *Uuid::fromString("00000000-0000-0000-0000-000000000001");

// A missing bundle identifier is allowed and leaves a process known by its process identifier
// alone.
RunningApplicationDescriptor application(std::optional<std::string> bundleIdentifier, std::int32_t process) {
    RunningApplicationDescriptor made;
    made.id.bundleIdentifier = std::move(bundleIdentifier);
    made.id.processIdentifier = process;
    made.localizedName = "App";
    return made;
}

// Uses the shared itemID, which is why the cell built from it below is given
// CellID::paletteItem(itemID).
ResolvedItem resolvedApplication(std::optional<std::string> bundleIdentifier,
                                 ApplicationCustomizationOverride override) {
    ResolvedItem resolved{PaletteItem::makeBareItem(itemID, PaletteItemKind::app),
                          Url::fileURL("/Applications/Mail.app")};
    resolved.applicationBundleIdentifier = std::move(bundleIdentifier);
    resolved.applicationCustomizationOverride = std::move(override);
    return resolved;
}

TEST(PalettePresentationItemID, equalByKindAndWholePayload) {
    const auto one = application("com.example.a", 10);
    auto otherProcess = one;
    otherProcess.id.processIdentifier = 11;
    ZelmarVekMinimizedWindowID window;
    window.windowID = 4;

    // Several entries share the text com.example.a and differ in kind, two share a bundle
    // identifier and differ in process, and two differ in letter case alone. Ids therefore compare
    // case-sensitively, unlike the grouping identifiers tested further down.
    const std::vector<CellID> distinct{CellID::paletteItem(itemID),
                                       CellID::runningApplication(one.id),
                                       CellID::runningApplication(otherProcess.id),
                                       CellID::applicationBundle("com.example.a"),
                                       CellID::applicationBundle("com.Example.A"),
                                       CellID::customApplication("com.example.a"),
                                       CellID::handoff(),
                                       CellID::minimizedWindow(window)};
    const std::unordered_set<CellID> set(distinct.begin(), distinct.end());
    // The set drops equal ids, so if two of the eight matched, the size would be 7 or less.
    EXPECT_EQ(set.size(), distinct.size());
    EXPECT_EQ(CellID::handoff(), CellID::handoff());
    EXPECT_EQ(CellID::runningApplication(one.id), CellID::runningApplication(application("com.example.a", 10).id));
    EXPECT_EQ(CellID::paletteItem(itemID).paletteItemID(), itemID);
    EXPECT_EQ(CellID::handoff().paletteItemID(), std::nullopt);
}

TEST(PalettePresentationItemID, hasAReadableTextForm) {
    EXPECT_EQ(CellID::paletteItem(itemID).description(), "paletteItem(00000000-0000-0000-0000-000000000001)");
    EXPECT_EQ(CellID::applicationBundle("com.example.a").description(), "applicationBundle(\"com.example.a\")");
    EXPECT_EQ(CellID::runningApplication(application("com.example.a", 10).id).description(),
              "runningApplication(com.example.a, 10)");
    EXPECT_EQ(CellID::handoff().description(), "handoff");
}

TEST(PalettePresentationItem, applicationIdentityComesFromTheClaimKeyElseTheContent) {
    using Override = ApplicationCustomizationOverride;
    Cell saved{Cell::SavedApplication{{"com.example.custom", "Custom", std::nullopt}},
               CellID::customApplication("Mine")};
    // The content names com.example.custom, yet the answers below follow this key: the cell groups
    // under custom "Mine", and the key comes back unchanged as the effective claim key.
    saved.applicationClaimKey = "customAppId:TWluZQ==";
    EXPECT_EQ(saved.applicationGroupingIdentifier(), ApplicationGroupingIdentifier::custom("Mine"));
    EXPECT_EQ(saved.customApplicationIdentifier(), Override::resolved("Mine"));
    EXPECT_EQ(saved.effectiveApplicationClaimKey(), "customAppId:TWluZQ==");

    const Cell pinned{Cell::File{resolvedApplication("com.Example.Mail", Override::resolved())},
                      CellID::paletteItem(itemID)};
    // No claim key is set, so both answers come from the content. Grouping lowercases
    // com.Example.Mail to com.example.mail, whereas the effective claim key keeps the stored
    // spelling.
    EXPECT_EQ(pinned.applicationGroupingIdentifier(), ApplicationGroupingIdentifier::bundle("com.example.mail"));
    EXPECT_EQ(pinned.effectiveApplicationClaimKey(), "com.Example.Mail");
    EXPECT_TRUE(pinned.isPinnedOrClaimed());

    // The lambda sets the override while building the descriptor, which lets the cell itself stay
    // const.
    const Cell pending{Cell::RunningApplication{[] {
                                                    auto made = application("com.example.tool", 10);
                                                    made.applicationCustomizationOverride = Override::pending();
                                                    return made;
                                                }(),
                                                std::nullopt},
                       CellID::runningApplication(application("com.example.tool", 10).id)};
    EXPECT_FALSE(pending.isPinnedOrClaimed());
    // A pending override does not hold back grouping, which falls back to the bundle identifier.
    EXPECT_EQ(pending.applicationGroupingIdentifier(), ApplicationGroupingIdentifier::bundle("com.example.tool"));

    const Cell anonymous{Cell::RunningApplication{application(std::nullopt, 12), std::nullopt},
                         CellID::runningApplication(application(std::nullopt, 12).id)};
    // Process 12 identifies the cell but cannot group or claim it, because there is no bundle
    // identifier to use.
    EXPECT_EQ(anonymous.applicationGroupingIdentifier(), std::nullopt);
    EXPECT_EQ(anonymous.effectiveApplicationClaimKey(), std::nullopt);
}

TEST(PalettePresentationItem, theHandoffCellAndMinimizedWindowsHaveNoPinnedItemOrApplication) {
    const Cell handoff{Cell::Handoff{{"Notes", "com.example.notes", Url::fileURL("/Applications/Notes.app"),
                                      HandoffSourceDevice::iPhone, std::nullopt}},
                       CellID::handoff()};
    EXPECT_FALSE(handoff.hasPaletteItem());
    // The content does carry a URL and a bundle identifier, but the cell does not report them as
    // an application of its own.
    EXPECT_EQ(handoff.applicationURL(), std::nullopt);
    EXPECT_EQ(handoff.effectiveApplicationClaimKey(), std::nullopt);
    EXPECT_EQ(handoff.defaultTitle(), "Notes");
    EXPECT_TRUE(handoff.isHandoff());

    ZelmarVekMinimizedWindowDescriptor window;
    window.title = "Report";
    const Cell minimized{Cell::MinimizedWindow{window}, CellID::minimizedWindow(window.id)};
    EXPECT_EQ(minimized.paletteItem(), std::nullopt);
    EXPECT_TRUE(minimized.isMinimizedWindow());
    EXPECT_EQ(minimized.defaultTitle(), "Report");
}

} // namespace
} // namespace zelmar
