#include "platform/linux/system/update_feed.h"

#include "foundation/base64.h"
#include "foundation/plist/property_list.h"

#include "support/platform/ed25519_test_vector.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zelmar::platform::linux_host {
namespace {

using test_support::kEd25519PublicKey;
using test_support::kEd25519Signature;

class UpdateFeedTest : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(folder / "good.zip", std::ios::binary) << test_support::kEd25519SignedByte; }

    PlistValue entry(std::string version, std::string archive, std::int64_t length, const Bytes& signature,
                     std::optional<std::string> channel = std::nullopt) {
        PlistDictionary item;
        item.set("version", PlistValue(std::move(version)));
        item.set("shortVersion", PlistValue("2.0"));
        item.set("archive", PlistValue(std::move(archive)));
        item.set("length", PlistValue(length));
        item.set("signature", PlistValue(base64Encode(signature)));
        if (channel) {
            item.set("channel", PlistValue(*channel));
        }
        return PlistValue(std::move(item));
    }
    std::string writeFeed(PlistArray items) {
        EXPECT_TRUE(writePlistFile(folder / "feed.plist", PlistValue(std::move(items)), PlistFormat::xml).has_value());
        return "file://" + (folder / "feed.plist").string();
    }

    test_support::TemporaryFolder folder;
};

TEST_F(UpdateFeedTest, OnlySignedArchivesOfTheRightLengthInsideTheFeedsFolderAreOffered) {
    Bytes bad = kEd25519Signature;
    bad[0] ^= 0xff;
    const Bytes truncated(kEd25519Signature.begin(), kEd25519Signature.begin() + 32);
    const std::string url = writeFeed({
        entry("200", "good.zip", 1, kEd25519Signature, "beta"),
        entry("201", "good.zip", 2, kEd25519Signature),
        entry("202", "good.zip", 1, bad),
        entry("203", "good.zip", 1, truncated),
        entry("204", "../good.zip", 1, kEd25519Signature),
        entry("205", "/etc/passwd", 1, kEd25519Signature),
        entry("two hundred", "good.zip", 1, kEd25519Signature),
        entry("206", "missing.zip", 1, kEd25519Signature),
        PlistValue("not an entry"),
    });
    const Expected<UpdateFeed, Error> feed = readUpdateFeed(url, kEd25519PublicKey);
    ASSERT_TRUE(feed.has_value()) << feed.error().localizedDescription();
    ASSERT_EQ(feed->offered.size(), 1u);
    EXPECT_EQ(feed->offered[0].item.versionString, "200");
    EXPECT_EQ(feed->offered[0].item.channel, "beta");
    EXPECT_EQ(feed->offered[0].item.displayVersionString, "2.0");
    EXPECT_EQ(
        feed->skipped,
        (std::vector<std::string>{
            "item 1: its archive's length does not match", "item 2: its signature does not verify",
            "item 3: its signature does not verify", "item 4: its archive is not a file in the feed's folder",
            "item 5: its archive is not a file in the feed's folder", "item 6: no version that can be compared",
            "item 7: its archive is not a file in the feed's folder", "item 8: no version that can be compared"}));
}

TEST_F(UpdateFeedTest, AFeedThatCannotBeUsedIsRefusedWithAClearMessage) {
    std::ofstream(folder / "text.plist") << "this is not a property list";
    PlistArray many(kMaximumFeedItems + 1, PlistValue("x"));
    const std::string big = writeFeed(std::move(many));
    const struct {
        std::string url;
        std::string says;
    } cases[] = {
        {"http://updates.example/feed.plist", "only file: feeds are read, no network is used"},
        {"https://updates.example/feed.plist", "only file: feeds are read"},
        {"not a url at all", "only file: feeds are read"},
        {"file://" + (folder / "missing.plist").string(), "could not be read"},
        {"file://" + (folder / "text.plist").string(), "could not be read"},
        {big, "holds 1001 items; at most 1000 are read"},
    };
    for (const auto& c : cases) {
        const Expected<UpdateFeed, Error> feed = readUpdateFeed(c.url, kEd25519PublicKey);
        ASSERT_FALSE(feed.has_value()) << c.url;
        EXPECT_NE(feed.error().localizedDescription().find(c.says), std::string::npos)
            << c.url << ": " << feed.error().localizedDescription();
    }
}

} // namespace
} // namespace zelmar::platform::linux_host
