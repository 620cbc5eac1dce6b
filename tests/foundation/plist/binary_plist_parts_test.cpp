// Reading large binary property lists in parts with helpers gives what a whole read gives: the
// same values in the same order, and for damaged files the same error.

#include "foundation/plist/property_list.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/async/executors/concurrent_queue.h"
#include "support/foundation/held_executor.h"
#include "support/store/amplifying_plist.h"

namespace zelmar {
namespace {

using test_support::HeldExecutor;

constexpr std::size_t kHelpers = 3;

// Settings-like values of about 2 MB: containers of records under the top level, beside plain
// values, with keys out of order.
PlistValue largeSettings() {
    PlistDictionary palettes;
    PlistArray list;
    for (int record = 0; record < 300; ++record) {
        PlistArray items;
        for (int item = 0; item < 10; ++item) {
            items.push_back(PlistValue::dictionary({{"id", "item " + std::to_string(item)},
                                                    {"bookmark", Bytes(600, static_cast<std::uint8_t>(item))},
                                                    {"position", item - 5}}));
        }
        palettes.set("palette " + std::to_string(1000 - record),
                     PlistValue::dictionary({{"name", "Palette"}, {"items", PlistValue(std::move(items))}}));
        list.push_back(PlistValue::array({record, "text", 0.5}));
    }
    return PlistValue::dictionary({{"version", 3},
                                   {"palettes", PlistValue(std::move(palettes))},
                                   {"empty", PlistValue::dictionary()},
                                   {"list", PlistValue(std::move(list))},
                                   {"name", "settings"}});
}

Bytes binary(const PlistValue& value) {
    Bytes data = writePlist(value, PlistFormat::binary).value();
    EXPECT_GE(data.size(), kPlistBytesReadInParts);
    return data;
}

TEST(BinaryPlistParts, ReadingInPartsGivesWhatAWholeReadGives) {
    ConcurrentQueue readers("preferences readers", kHelpers);
    for (const PlistValue& value : {largeSettings(), PlistValue::array({largeSettings(), 7, largeSettings()})}) {
        const Bytes data = binary(value);
        const auto inParts = readPlist(data, {&readers, kHelpers});
        ASSERT_TRUE(inParts) << inParts.error().description;
        EXPECT_EQ(*inParts, value);
        if (const PlistDictionary* dictionary = inParts->asDictionary()) {
            EXPECT_EQ(dictionary->keys(), value.asDictionary()->keys());
            EXPECT_EQ(dictionary->find("palettes")->asDictionary()->keys(),
                      value.find("palettes")->asDictionary()->keys());
        }
    }
}

// Items are copied between records, and their bookmarks are most of a settings file: data with
// the same bytes is held once however the file is read, by however many readers.
TEST(BinaryPlistParts, DataWithTheSameBytesIsHeldOnce) {
    ConcurrentQueue readers("preferences readers", kHelpers);
    const Bytes data = binary(largeSettings());
    for (const PlistReadHelpers helpers : {PlistReadHelpers{}, PlistReadHelpers{&readers, kHelpers}}) {
        const auto read = readPlist(data, helpers);
        ASSERT_TRUE(read) << read.error().description;
        const auto bookmark = [&](const std::string& palette, std::size_t item) {
            return (*read->find("palettes")->find(palette)->find("items")->asArray())[item].find("bookmark");
        };
        for (const std::string palette : {"palette 701", "palette 850", "palette 1000"}) {
            EXPECT_TRUE(bookmark(palette, 3)->sharesNodeWith(*bookmark("palette 999", 3))) << palette;
            EXPECT_EQ(bookmark(palette, 4)->sharedData(), bookmark("palette 999", 4)->sharedData()) << palette;
        }
        EXPECT_FALSE(bookmark("palette 701", 3)->sharesNodeWith(*bookmark("palette 701", 4)));
        EXPECT_EQ(*bookmark("palette 701", 3)->asData(), Bytes(600, 3));
    }
}

// The caller reads what no helper took; helpers that start after the read ended do nothing.
TEST(BinaryPlistParts, HelpersThatStartLateOrNeverChangeNothing) {
    HeldExecutor held;
    const PlistValue value = largeSettings();
    const auto read = readPlist(binary(value), {&held, kHelpers});
    ASSERT_TRUE(read) << read.error().description;
    EXPECT_EQ(*read, value);
    EXPECT_EQ(held.runAll(), kHelpers);
}

TEST(BinaryPlistParts, DamagedFilesGiveTheErrorAWholeReadGives) {
    const auto withMarker = [](Bytes data, std::string_view text, std::uint8_t marker) {
        // The marker byte stands right before the characters of a short ASCII string.
        const auto found = std::search(data.begin(), data.end(), text.begin(), text.end());
        EXPECT_NE(found, data.end());
        *(found - 1) = marker;
        return data;
    };
    PlistValue needle = largeSettings();
    needle.find("palettes")->asDictionary()->find("palette 900")->set("needle", "haystack!");
    const Bytes sound = binary(needle);
    const std::vector<std::pair<const char*, Bytes>> damaged = {
        {"an object of unknown type in a part", withMarker(sound, "haystack!", 0x70)},
        {"a key that is no string in a part", withMarker(sound, "needle", 0x10)},
        {"a truncated file", Bytes(sound.begin(), sound.end() - 40)},
        {"parts that expand too far",
         test_support::amplifyingBinaryPlist(1100 * 1024, 100, test_support::SharedPayload::data, "k")},
    };
    ConcurrentQueue readers("preferences readers", kHelpers);
    for (const auto& [label, data] : damaged) {
        SCOPED_TRACE(label);
        const auto whole = readPlist(data);
        ASSERT_FALSE(whole);
        const auto inParts = readPlist(data, {&readers, kHelpers});
        ASSERT_FALSE(inParts);
        EXPECT_EQ(inParts.error().description, whole.error().description);
    }
}

} // namespace
} // namespace zelmar
