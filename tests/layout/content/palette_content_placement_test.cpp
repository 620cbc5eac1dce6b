#include "layout/content/palette_content_placement.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace zelmar {
namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;

Uuid uuidNumber(int number) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012X", number);
    return *Uuid::fromString(text);
}

PaletteItem item(int number, PaletteItemKind kind = PaletteItemKind::folder, std::int64_t savedPosition = 1) {
    PaletteItem made = PaletteItem::makeBareItem(uuidNumber(number), kind);
    made.path = "/Items/" + std::to_string(number);
    made.savedPosition = savedPosition;
    return made;
}

Cell cellOf(const PaletteItem& pinned, std::optional<std::string> bundleIdentifier = std::nullopt) {
    if (pinned.kind == PaletteItemKind::divider) {
        return {Cell::Divider{pinned}, CellID::paletteItem(pinned.id)};
    }
    ResolvedItem resolved{pinned, Url::fileURL(pinned.path)};
    resolved.applicationBundleIdentifier = std::move(bundleIdentifier);
    return {Cell::File{resolved}, CellID::paletteItem(pinned.id)};
}

Cell runningCell(const std::string& bundleIdentifier) {
    RunningApplicationDescriptor application;
    application.id.bundleIdentifier = bundleIdentifier;
    application.localizedName = bundleIdentifier;
    return {Cell::RunningApplication{application, std::nullopt}, CellID::runningApplication(application.id)};
}

Cell savedCell(const std::string& bundleIdentifier) {
    return {Cell::SavedApplication{{bundleIdentifier, bundleIdentifier, std::nullopt}},
            CellID::applicationBundle(bundleIdentifier)};
}

std::vector<Uuid> itemIDs(const PaletteConfiguration& palette) {
    std::vector<Uuid> ids;
    for (const PaletteItem& pinned : palette.items) {
        ids.push_back(pinned.id);
    }
    return ids;
}

std::vector<std::int64_t> savedPositions(const PaletteConfiguration& palette) {
    std::vector<std::int64_t> positions;
    for (const PaletteItem& pinned : palette.items) {
        positions.push_back(pinned.savedPosition);
    }
    return positions;
}

TEST(PaletteContentPlacementWriteBack, itemsTakeTheCellOrderInTheirSlotsAndTheirPlaceFromTheirSide) {
    PaletteConfiguration palette;
    // A counts from the leading end, B from the trailing end, C from the leading end; D has no cell.
    palette.items = {item(1, PaletteItemKind::folder, 4), item(2, PaletteItemKind::folder, -1), item(4),
                     item(3, PaletteItemKind::folder, 2)};
    PaletteContentPlacement placement;
    placement.items = {cellOf(palette.items[3]), cellOf(palette.items[1]), cellOf(palette.items[0]),
                       cellOf(palette.items[1])};

    placement.applyToConfiguration(palette);

    EXPECT_EQ(itemIDs(palette), (std::vector<Uuid>{uuidNumber(3), uuidNumber(2), uuidNumber(4), uuidNumber(1)}));
    // Four cells were counted, the second occurrence of B among them.
    EXPECT_EQ(savedPositions(palette), (std::vector<std::int64_t>{1, -3, 1, 3}));
}

TEST(PaletteContentPlacementWriteBack, aSignEntryDecidesTheSideAndUncountedCellsTakeNoSlot) {
    PaletteConfiguration palette;
    palette.items = {item(1, PaletteItemKind::folder, 3), item(2)};
    PaletteContentPlacement placement;
    Cell handoff = runningCell("com.example.handoff");
    handoff.id = CellID::handoff();
    Cell window = runningCell("com.example.window");
    placement.items = {cellOf(palette.items[0]), handoff, window, cellOf(palette.items[1])};
    placement.placementExcludedItemIDs = {window.id};
    placement.savedPositionSigns = {{uuidNumber(1), -5}};

    placement.applyToConfiguration(palette);

    EXPECT_EQ(savedPositions(palette), (std::vector<std::int64_t>{-2, 2}));
}

TEST(PaletteContentPlacementWriteBack, applicationsInTheRunningSectionTakeThePositionOfTheirCellOnTheirSide) {
    PaletteConfiguration palette;
    palette.items = {item(1), item(2), item(3, PaletteItemKind::divider), item(4)};
    palette.runningApplicationSection = 1;
    palette.runningApplicationPositions = {
        {"com.example.leading", 1}, {"com.example.trailing", -4}, {"com.example.elsewhere", 1}};
    PaletteContentPlacement placement;
    placement.items = {cellOf(palette.items[0]),
                       runningCell("com.example.trailing"),
                       runningCell("com.example.leading"),
                       cellOf(palette.items[1]),
                       cellOf(palette.items[2]),
                       runningCell("com.example.elsewhere"),
                       cellOf(palette.items[3])};

    placement.applyToConfiguration(palette);

    EXPECT_EQ(
        palette.runningApplicationPositions,
        (ApplicationPositions{{"com.example.elsewhere", 1}, {"com.example.leading", 3}, {"com.example.trailing", -3}}));
}

TEST(PaletteContentPlacementWriteBack, anUnmovedBaselineOnlyDropsThePositionsOfPinnedApplications) {
    PaletteConfiguration palette;
    palette.items = {item(1, PaletteItemKind::app, 5), item(2)};
    palette.runningApplicationPositions = {{"com.example.Pinned", 2}, {"com.example.saved", 1}};
    PaletteContentPlacement placement;
    placement.items = {savedCell("com.example.saved"), cellOf(palette.items[0], "com.example.pinned"),
                       cellOf(palette.items[1])};
    placement.runtimePlacementBaseline = placement.items;
    const PaletteConfiguration before = palette;

    placement.applyToConfiguration(palette);

    EXPECT_EQ(palette.items, before.items);
    EXPECT_EQ(palette.runningApplicationPositions, (ApplicationPositions{{"com.example.saved", 1}}));

    // Once something moved, saved applications take no slot against the baseline.
    std::swap(placement.items[1], placement.items[2]);
    placement.applyToConfiguration(palette);
    EXPECT_EQ(itemIDs(palette), (std::vector<Uuid>{uuidNumber(2), uuidNumber(1)}));
    EXPECT_EQ(savedPositions(palette), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(palette.runningApplicationPositions, (ApplicationPositions{{"com.example.saved", 1}}));
}

TEST(PaletteContentPlacementWriteBack, aRunningCustomApplicationLeavesItsDescriptorUnderItsClaim) {
    PaletteConfiguration palette;
    const std::string claim = "customAppId:Q3VzdG9t";
    palette.runningApplicationPositions = {{claim, 1}};
    Cell custom = runningCell("com.example.custom");
    std::get<Cell::RunningApplication>(custom.content).application.applicationCustomizationOverride =
        ApplicationCustomizationOverride::resolved("Custom");
    PaletteContentPlacement placement;
    placement.items = {custom};

    placement.applyToConfiguration(palette);

    EXPECT_EQ(palette.runningApplicationClaimMetadata,
              (ClaimMetadata{{claim, {"com.example.custom", "com.example.custom", std::nullopt}}}));
    EXPECT_EQ(palette.runningApplicationPositions, (ApplicationPositions{{claim, 1}}));
}

} // namespace
} // namespace zelmar
