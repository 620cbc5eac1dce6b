#include "layout/content/palette_content_layout.h"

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

PaletteItem item(int number, PaletteItemKind kind, std::string path = {}) {
    PaletteItem made = PaletteItem::makeBareItem(uuidNumber(number), kind);
    made.path = std::move(path);
    return made;
}

ResolvedItem resolved(const PaletteItem& pinned, std::optional<std::string> bundleIdentifier = std::nullopt) {
    ResolvedItem made{pinned, Url::fileURL(pinned.path)};
    made.applicationBundleIdentifier = std::move(bundleIdentifier);
    return made;
}

std::vector<CellID> ids(const std::vector<Cell>& cells) {
    std::vector<CellID> result;
    for (const Cell& cell : cells) {
        result.push_back(cell.id);
    }
    return result;
}

Cell savedCell(std::string bundleIdentifier, std::int64_t position) {
    Cell cell{Cell::SavedApplication{{bundleIdentifier, bundleIdentifier, std::nullopt}},
              CellID::applicationBundle(bundleIdentifier)};
    cell.fixedApplicationPosition = position;
    return cell;
}

Cell baseCell(int number) {
    return Cell{Cell::Trash{item(number, PaletteItemKind::trash)}, CellID::paletteItem(uuidNumber(number))};
}

TEST(PaletteContentLayoutBuild, sectionsFollowTheDividersAndOnlyResolvedFileItemsHaveCells) {
    PaletteConfiguration palette;
    const PaletteItem folder = item(1, PaletteItemKind::folder, "/Users/me/Documents");
    const PaletteItem missing = item(2, PaletteItemKind::file, "/Users/me/Gone.txt");
    palette.items = {folder, missing, item(3, PaletteItemKind::divider), item(4, PaletteItemKind::smallSpacer),
                     item(5, PaletteItemKind::trash)};
    const ResolvedItem unpinned = resolved(item(6, PaletteItemKind::app, "/Applications/Extra.app"));

    const PaletteContentLayout layout = PaletteContentLayout::build(palette, {resolved(folder), unpinned});

    EXPECT_EQ(ids(layout.items),
              (std::vector<CellID>{CellID::paletteItem(uuidNumber(1)), CellID::paletteItem(uuidNumber(6)),
                                   CellID::paletteItem(uuidNumber(3)), CellID::paletteItem(uuidNumber(4)),
                                   CellID::paletteItem(uuidNumber(5))}));
    EXPECT_TRUE(std::holds_alternative<Cell::Divider>(layout.items[2].content));
    EXPECT_TRUE(std::holds_alternative<Cell::Spacer>(layout.items[3].content));
    EXPECT_FALSE(layout.items[1].fixedApplicationPosition);
}

TEST(PaletteContentLayoutBuild, fixedPositionsWithoutAPinnedApplicationShowAsSavedApplicationsInTheRunningSection) {
    PaletteConfiguration palette;
    const PaletteItem mail = item(1, PaletteItemKind::app, "/Applications/Mail.app");
    const PaletteItem folder = item(2, PaletteItemKind::folder, "/Users/me/Documents");
    palette.items = {mail, folder};
    palette.includesRunningApplications = true;
    palette.runningApplicationPositions = {{"com.example.mail", 1},
                                           {"com.example.Maps", -1},
                                           {"com.example.calendar", 1},
                                           {"customAppId:Q3VzdG9t", 2},
                                           {"customAppId:T3RoZXI=", 2}};
    palette.runningApplicationClaimMetadata = {
        {"customAppId:Q3VzdG9t", {"com.example.custom", "Custom", std::nullopt}}};

    const PaletteContentLayout layout =
        PaletteContentLayout::build(palette, {resolved(mail, "com.example.Mail"), resolved(folder)});

    // Mail is pinned; the other custom application has no saved descriptor.
    EXPECT_EQ(ids(layout.items),
              (std::vector<CellID>{CellID::applicationBundle("com.example.calendar"),
                                   CellID::paletteItem(uuidNumber(1)), CellID::customApplication("Custom"),
                                   CellID::paletteItem(uuidNumber(2)), CellID::applicationBundle("com.example.maps")}));
    EXPECT_EQ(layout.items[2].applicationClaimKey, "customAppId:Q3VzdG9t");
    EXPECT_EQ(layout.items[2].fixedApplicationPosition, 2);
    const auto& maps = std::get<Cell::SavedApplication>(layout.items[4].content).descriptor;
    EXPECT_EQ(maps, (SavedApplicationDescriptor{"com.example.Maps", "com.example.Maps", std::nullopt}));

    palette.includesRunningApplications = false;
    EXPECT_EQ(PaletteContentLayout::build(palette, {resolved(mail, "com.example.Mail"), resolved(folder)}).items.size(),
              2u);
}

TEST(PaletteContentLayoutInsertion, positionedCellsGoBeforeTheBaseCellTheirPositionNames) {
    struct Case {
        const char* name;
        std::vector<Cell> positioned;
        std::vector<CellID> expected;
    };
    const CellID x = CellID::paletteItem(uuidNumber(1));
    const CellID y = CellID::paletteItem(uuidNumber(2));
    const CellID z = CellID::paletteItem(uuidNumber(3));
    const auto s = [](const char* name) { return CellID::applicationBundle(name); };
    const std::vector<Case> cases{
        {"first", {savedCell("a", 1)}, {s("a"), x, y, z}},
        {"last", {savedCell("a", -1)}, {x, y, z, s("a")}},
        {"second", {savedCell("a", 2)}, {x, s("a"), y, z}},
        {"far trailing", {savedCell("a", -5)}, {s("a"), x, y, z}},
        {"far leading after last", {savedCell("a", 10), savedCell("b", -1)}, {x, y, z, s("b"), s("a")}},
        {"leading side first in one bucket", {savedCell("b", -3), savedCell("a", 2)}, {x, s("a"), s("b"), y, z}},
        {"same position by bundle identifier", {savedCell("b", 2), savedCell("a", 2)}, {x, s("a"), s("b"), y, z}},
        {"position 0 left out", {savedCell("a", 0)}, {x, y, z}},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(ids(PaletteContentLayout::insertingFixedPositionCells(testCase.positioned,
                                                                        {baseCell(1), baseCell(2), baseCell(3)})),
                  testCase.expected)
            << testCase.name;
    }
}

TEST(PaletteContentLayoutFilter, runningApplicationsFollowTheFilterModeAndTheExclusionsIgnoringCase) {
    PaletteConfiguration palette;
    palette.excludedRunningApplicationBundleIdentifiers = {"com.example.Hidden"};
    EXPECT_TRUE(allowsRunningApplication(palette, std::nullopt, {}));
    EXPECT_TRUE(allowsRunningApplication(palette, "com.example.mail", {}));
    EXPECT_FALSE(allowsRunningApplication(palette, "COM.EXAMPLE.HIDDEN", {}));
    EXPECT_FALSE(allowsRunningApplication(palette, "com.example.mail", {"com.example.Mail"}));

    palette.runningApplicationFilterMode = RunningApplicationFilterMode::include;
    palette.includedRunningApplicationBundleIdentifiers = {"com.example.mail"};
    EXPECT_FALSE(allowsRunningApplication(palette, std::nullopt, {}));
    EXPECT_TRUE(allowsRunningApplication(palette, "com.example.Mail", {}));
    EXPECT_FALSE(allowsRunningApplication(palette, "com.example.notes", {}));
}

} // namespace
} // namespace zelmar
