/*
 * Writes items to the simulated pasteboard and reads them back whole, by type, as file URLs and as
 * text. The shared sample comes from dragItems(), while faults set on the world make a whole write
 * or a single type fail. The last test takes an item past the life of the world it came from.
 */
#include "platform/sim/system/sim_pasteboard.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

using SimPasteboardTest = SimWorldTest;

// Builds one item with three application types and one with a file URL and its name. Items come
// from the pasteboard's makeItem(), the route on which the faults on single types are tested
// below.
std::vector<PasteboardItem> dragItems(const Pasteboard& pasteboard) {
    PasteboardItem item = pasteboard.makeItem();
    item.setString(PasteboardType::applicationBundleIdentifier, "com.apple.Safari");
    item.setString(PasteboardType::applicationPosition, "com.apple.Safari");
    const std::string payload =
        R"({"itemID":"0D8F7B2E-1C4A-4B8E-9F3D-2A6C5E7B9D10","sourcePaletteID":"5A1E3C7D-9B2F-4E6A-8C0D-1F3B5D7E9A2C"})";
    // Stored as raw bytes, so the sample covers setData() as well as setString().
    item.setData(PasteboardType::paletteItem, Bytes(payload.begin(), payload.end()));
    PasteboardItem file = pasteboard.makeItem();
    file.setString(PasteboardType::fileURL,
                   Url::fileURL("/Users/u/Documents/Notes.txt", DirectoryHint::notDirectory).absoluteString());
    file.setString(PasteboardType::string, "Notes.txt");
    return {item, file};
}

TEST_F(SimPasteboardTest, ItemsOfEveryTypeRoundTrip) {
    const std::vector<PasteboardItem> written = dragItems(*host.pasteboard);
    ASSERT_TRUE(host.pasteboard->writeItems(written));
    EXPECT_EQ(host.pasteboard->items(), written);
    // The types of all items in the order written: three from the first item, then two from the
    // second.
    EXPECT_EQ(host.pasteboard->types(),
              (std::vector<std::string>{"co.orvento.zelmar.application-bundle-identifier",
                                        "co.orvento.zelmar.application-position", "co.orvento.zelmar.palette-item",
                                        "public.file-url", "public.utf8-plain-text"}));
    EXPECT_EQ(host.pasteboard->readFileURLs(true),
              std::vector<Url>{Url::fileURL("/Users/u/Documents/Notes.txt", DirectoryHint::notDirectory)});
    // The first item has no plain text, so the lookup has to go on to the second.
    EXPECT_EQ(host.pasteboard->string(), "Notes.txt");
    // Argument 1 of the recorded call holds the second item's types, joined by a comma.
    EXPECT_EQ(world->calls().named("Pasteboard.writeItems").at(0).arguments.at(1),
              "public.file-url,public.utf8-plain-text");

    host.pasteboard->clearContents();
    EXPECT_TRUE(host.pasteboard->items().empty());
    EXPECT_EQ(host.pasteboard->string(), std::nullopt);
}

TEST_F(SimPasteboardTest, FaultsRefuseWholeWritesOrSingleTypes) {
    ASSERT_TRUE(host.pasteboard->setString("kept"));
    // No error is given here; naming the operation is enough to make the next write return false.
    world->faults().on("Pasteboard.writeItems");
    EXPECT_FALSE(host.pasteboard->writeItems(dragItems(*host.pasteboard)));
    // The refused write still costs the earlier contents: "kept" is gone.
    EXPECT_TRUE(host.pasteboard->items().empty());

    // Limits the fault to one type. It strikes once, so the other type is accepted and a second
    // try at this one succeeds.
    world->faults().on("PasteboardItem.setString", std::string(PasteboardType::applicationPosition));
    PasteboardItem item = host.pasteboard->makeItem();
    EXPECT_TRUE(item.setString(PasteboardType::applicationBundleIdentifier, "com.apple.Safari"));
    EXPECT_FALSE(item.setString(PasteboardType::applicationPosition, "com.apple.Safari"));
    EXPECT_TRUE(item.setString(PasteboardType::applicationPosition, "com.apple.Safari"));
}

TEST_F(SimPasteboardTest, ItemsMadeByAPasteboardOutliveItsWorld) {
    PasteboardItem item = host.pasteboard->makeItem();
    // Lets go of the services before the world itself, leaving the item alone. It must not depend
    // on a pointer back into either.
    host = {};
    world.reset();
    EXPECT_TRUE(item.setString(PasteboardType::string, "still written"));
}

} // namespace
} // namespace zelmar::platform::sim
