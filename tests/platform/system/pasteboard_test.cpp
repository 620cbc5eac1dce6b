/*
 * Checks how a pasteboard item stores typed values and how a list of items is read as URLs and
 * types. An item holds one value per type and lists its types in the order they were first
 * written. A callback given at construction is asked before a write is stored and can refuse it.
 * The list helpers walk the items in order, skip what does not fit and name a repeated type once.
 */
#include "platform/system/pasteboard.h"

#include <gtest/gtest.h>

namespace zelmar::platform {
namespace {

TEST(PasteboardItem, KeepsOneValuePerTypeInTheOrderFirstWritten) {
    PasteboardItem item;
    EXPECT_TRUE(item.setString(PasteboardType::applicationBundleIdentifier, "com.apple.Safari"));
    EXPECT_TRUE(item.setData(PasteboardType::paletteItem, Bytes{'{', '}'}));
    // Writing a type again replaces its value but keeps its place, so the identifier stays ahead
    // of the palette item.
    EXPECT_TRUE(item.setString(PasteboardType::applicationBundleIdentifier, "com.apple.Mail"));

    EXPECT_EQ(item.types(), (std::vector<std::string>{std::string(PasteboardType::applicationBundleIdentifier),
                                                      std::string(PasteboardType::paletteItem)}));
    EXPECT_EQ(item.string(PasteboardType::applicationBundleIdentifier), "com.apple.Mail");
    EXPECT_EQ(item.data(PasteboardType::paletteItem), (Bytes{'{', '}'}));
    EXPECT_FALSE(item.hasType(PasteboardType::fileURL));
    EXPECT_EQ(item.string(PasteboardType::fileURL), std::nullopt);
}

TEST(PasteboardItem, ARefusedWriteLeavesTheItemAsItWas) {
    // Declared before the item because the item's callback writes into it by reference.
    std::vector<std::string> asked;
    PasteboardItem item([&](PasteboardItem::Write write, std::string_view type) {
        asked.push_back((write == PasteboardItem::Write::string ? "string " : "data ") + std::string(type));
        return type != PasteboardType::applicationPosition;
    });
    EXPECT_TRUE(item.setString(PasteboardType::applicationBundleIdentifier, "com.apple.Mail"));
    EXPECT_FALSE(item.setString(PasteboardType::applicationPosition, "com.apple.Mail"));
    // Empty data still counts as a value, so the type is listed afterwards.
    EXPECT_TRUE(item.setData(PasteboardType::paletteItem, {}));
    EXPECT_EQ(item.types(), (std::vector<std::string>{std::string(PasteboardType::applicationBundleIdentifier),
                                                      std::string(PasteboardType::paletteItem)}));
    EXPECT_EQ(asked, (std::vector<std::string>{"string co.orvento.zelmar.application-bundle-identifier",
                                               "string co.orvento.zelmar.application-position",
                                               "data co.orvento.zelmar.palette-item"}));
}

TEST(PasteboardItems, ReadFileURLsInItemOrder) {
    std::vector<PasteboardItem> items(5);
    items[0].setString(PasteboardType::fileURL, "file:///Users/u/Documents/Report%20One.pdf");
    items[1].setString(PasteboardType::url, "https://example.com/page");
    items[2].setString(PasteboardType::string, "just text");
    // This type promises a file URL but the text is not one, so the item is skipped in both
    // readings.
    items[3].setString(PasteboardType::fileURL, "not a url");
    items[4].setString(PasteboardType::fileURL, "file:///Applications/Mail.app/");

    const std::vector<Url> files = readFileURLs(items, true);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path(), "/Users/u/Documents/Report One.pdf");
    EXPECT_EQ(files[1].absoluteString(), "file:///Applications/Mail.app/");
    // With false, ordinary URLs count too: items 0, 1 and 4 give three results, with the web page
    // in the middle.
    const std::vector<Url> any = readFileURLs(items, false);
    ASSERT_EQ(any.size(), 3u);
    EXPECT_EQ(any[1].absoluteString(), "https://example.com/page");

    EXPECT_EQ(pasteboardTypes(items),
              (std::vector<std::string>{std::string(PasteboardType::fileURL), std::string(PasteboardType::url),
                                        std::string(PasteboardType::string)}));
}

} // namespace
} // namespace zelmar::platform
