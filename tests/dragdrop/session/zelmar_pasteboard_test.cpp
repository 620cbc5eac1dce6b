#include "dragdrop/session/zelmar_pasteboard.h"

#include "support/palette/palette_content_fixtures.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::pinnedItem;
using Types = std::vector<std::string>;

const Uuid kPalette = Uuid::fromString("11111111-2222-3333-4444-555555555555").value();

PaletteItem applicationItem(std::optional<std::string> storedIdentifier) {
    PaletteItem item = pinnedItem(1, PaletteItemKind::app, "Mail");
    if (storedIdentifier) {
        item.applicationCustomizationIdentifier =
            ApplicationCustomizationIdentifier::bundleIdentifier(*storedIdentifier);
    }
    return item;
}

TEST(ZelmarPasteboardTest, ThePayloadIsCompactJsonWithUpperCaseIdentifiersInOrder) {
    const Uuid item = Uuid::fromString("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee").value();
    const PaletteItemDragPayload payload{item, kPalette};
    EXPECT_EQ(payload.json(), "{\"itemID\":\"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\",\"sourcePaletteID\":"
                              "\"11111111-2222-3333-4444-555555555555\"}");
    EXPECT_EQ(PaletteItemDragPayload::fromJson(payload.json()), payload);

    const char* damaged[] = {
        "{\"itemID\":\"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\"}",
        "{\"itemID\":\"not a uuid\",\"sourcePaletteID\":\"11111111-2222-3333-4444-555555555555\"}",
        "{\"itemID\":7,\"sourcePaletteID\":\"11111111-2222-3333-4444-555555555555\"}",
        "[1,2]",
        "{\"itemID\":",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(PaletteItemDragPayload::fromJson(text));
    }
    EXPECT_TRUE(PaletteItemDragPayload::fromJson("{\"itemID\":\"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\","
                                                 "\"sourcePaletteID\":\"11111111-2222-3333-4444-555555555555\","
                                                 "\"extra\":true}"));
}

TEST(ZelmarPasteboardTest, APaletteItemCarriesItsIdentifierOrItsFileButNeverAnEmptyIdentifier) {
    const PaletteItem folder = pinnedItem(2, PaletteItemKind::folder, "Work");
    const Url location = Url::fileURL("/Items/Work", DirectoryHint::isDirectory);
    const std::string bundle(applicationBundleIdentifierPasteboardType);
    const std::string file(platform::PasteboardType::fileURL);
    const std::string payload(paletteItemPasteboardType);
    struct Case {
        const char* name;
        PaletteItem item;
        std::optional<Url> url;
        std::optional<std::string> identifier;
        Types types;
    };
    const Case cases[] = {
        {"a folder", folder, location, std::nullopt, {file, payload}},
        {"a resolved application", applicationItem(std::nullopt), location, "com.apple.mail", {bundle, payload}},
        {"a stored application identity", applicationItem("com.apple.mail"), location, std::nullopt, {bundle, payload}},
        {"an application without one", applicationItem(std::nullopt), location, std::nullopt, {payload}},
        {"a folder with an empty identifier", folder, location, std::string(), {file, payload}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const platform::PasteboardItem item =
            makePaletteItemPasteboardItem(test.item, test.url, kPalette, test.identifier);
        EXPECT_EQ(item.types(), test.types);
    }
    EXPECT_EQ(makePaletteItemPasteboardItem(applicationItem(std::nullopt), location, kPalette, "com.apple.mail")
                  .string(applicationBundleIdentifierPasteboardType),
              "com.apple.mail");
}

TEST(ZelmarPasteboardTest, PositionsAndDividersWriteOnlyTheirOwnTypes) {
    EXPECT_TRUE(makeBundleIdentifierPasteboardItem("").types().empty());
    EXPECT_EQ(makeApplicationPositionPasteboardItem("").types(), Types{std::string(applicationPositionPasteboardType)});
    EXPECT_EQ(makeApplicationPositionPasteboardItem("com.apple.mail").types(),
              (Types{std::string(applicationBundleIdentifierPasteboardType),
                     std::string(applicationPositionPasteboardType)}));
    EXPECT_EQ(makeDividerPasteboardItem(pinnedItem(3, PaletteItemKind::divider), kPalette).types(),
              Types{std::string(paletteItemPasteboardType)});
}

TEST(ZelmarPasteboardTest, ARefusedWriteLeavesTheItemWithoutTheIdentifier) {
    const platform::PasteboardItem refusing([](platform::PasteboardItem::Write, std::string_view) { return false; });
    EXPECT_TRUE(makeBundleIdentifierPasteboardItem("com.apple.mail", refusing).types().empty());
}

TEST(ZelmarPasteboardTest, TheDraggedBundleIdentifierComesFromTheCellsApplication) {
    using test_support::runningApplication;
    RunningApplicationDescriptor anonymous = runningApplication("", 7, 1, "Anon");
    PalettePresentationItem backed = test_support::runningCell(anonymous);
    backed.content.edit() = PalettePresentationItem::RunningApplication{
        anonymous, test_support::resolvedItem(applicationItem(std::nullopt), std::string("com.apple.mail"))};
    struct Case {
        const char* name;
        PalettePresentationItem cell;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"a running application", test_support::runningCell(runningApplication("com.apple.mail", 5, 1, "Mail")),
         "com.apple.mail"},
        {"an empty identity hides its backing item", backed, std::nullopt},
        {"a saved application", test_support::savedCell("com.apple.notes"), "com.apple.notes"},
        {"an application item", test_support::fileCell(test_support::resolvedItem(applicationItem("com.apple.mail"))),
         "com.apple.mail"},
        {"a folder", test_support::itemCell(pinnedItem(2, PaletteItemKind::folder, "Work")), std::nullopt},
        {"a divider", test_support::itemCell(pinnedItem(3, PaletteItemKind::divider)), std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(dragBundleIdentifier(test.cell), test.expected);
    }
}

} // namespace
} // namespace zelmar
