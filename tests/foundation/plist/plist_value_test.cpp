#include "foundation/plist/plist_value.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/plist/binary_plist.h"

namespace zelmar {
namespace {

using namespace std::chrono_literals;

TEST(PlistValue, EqualityFollowsKinds) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        PlistValue a;
        PlistValue b;
        bool equal;
    };
    const Case cases[] = {
        {true, 1, false}, // booleans are not numbers
        {2, 2.0, false},  // integers are not reals
        {std::int64_t{5}, std::uint64_t{5}, true},
        {std::int64_t{-1}, u64max, false},
        {u64max, u64max, true},
        {nan, nan, true}, // a value equals its copy
        {0.0, -0.0, true},
        {"a", Bytes{'a'}, false},
        {kPlistReferenceDate, kPlistReferenceDate + 1ns, false},
        {PlistValue::dictionary({{"a", 1}, {"b", 2}}), PlistValue::dictionary({{"b", 2}, {"a", 1}}), true},
        {PlistValue::dictionary({{"a", 1}}), PlistValue::dictionary({{"a", 1}, {"b", 2}}), false},
        {PlistValue::array({1, 2}), PlistValue::array({2, 1}), false},
        {PlistValue::array({PlistValue::dictionary({{"x", nan}})}),
         PlistValue::array({PlistValue::dictionary({{"x", nan}})}), true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << "case " << i;
        EXPECT_EQ(cases[i].b == cases[i].a, cases[i].equal) << "case " << i;
    }
}

TEST(PlistValue, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
    PlistDictionary dictionary{{"zeta", 1}, {"alpha", 2}, {"mid", 3}};
    dictionary.set("alpha", "replaced");
    dictionary.set("new", true);
    EXPECT_EQ(dictionary.keys(), (std::vector<std::string>{"zeta", "alpha", "mid", "new"}));
    EXPECT_EQ(*dictionary.find("alpha"), PlistValue("replaced"));

    EXPECT_TRUE(dictionary.erase("zeta"));
    EXPECT_FALSE(dictionary.erase("zeta"));
    EXPECT_EQ(dictionary.keys(), (std::vector<std::string>{"alpha", "mid", "new"}));
    // Lookups still find every key after the positions shifted.
    EXPECT_EQ(*dictionary.find("mid"), PlistValue(3));
    EXPECT_EQ(*dictionary.find("new"), PlistValue(true));
    EXPECT_EQ(dictionary.find("zeta"), nullptr);
}

// Small dictionaries scan their keys and larger ones keep a sorted index; either side of the limit,
// and across it while growing and shrinking, order, lookups, replacement and equality are the same.
TEST(PlistValue, DictionaryBehavesAlikeOnEitherSideOfTheScanLimit) {
    constexpr std::size_t limit = PlistDictionary::kLinearScanLimit;
    for (const std::size_t size : {limit - 1, limit, limit + 1, limit + 2, 2 * limit + 3}) {
        SCOPED_TRACE(size);
        // Inserted in descending key order, so that insertion order and key order differ.
        std::vector<std::string> keys;
        PlistDictionary dictionary;
        PlistDictionary reversed;
        for (std::size_t i = 0; i < size; ++i) {
            keys.push_back("key " + std::to_string(1000 - i));
            dictionary.set(keys.back(), static_cast<std::int64_t>(i));
        }
        for (std::size_t i = size; i-- > 0;) {
            reversed.set(keys[i], static_cast<std::int64_t>(i));
        }
        EXPECT_EQ(dictionary.keys(), keys);
        EXPECT_EQ(dictionary, reversed);
        for (std::size_t i = 0; i < size; ++i) {
            ASSERT_NE(dictionary.find(keys[i]), nullptr);
            EXPECT_EQ(*dictionary.find(keys[i]), PlistValue(static_cast<std::int64_t>(i)));
        }
        EXPECT_EQ(dictionary.find("key 0"), nullptr);
        EXPECT_EQ(dictionary.find("key 1000 "), nullptr);

        dictionary.set(keys[size / 2], "replaced");
        EXPECT_EQ(dictionary.keys(), keys);
        EXPECT_NE(dictionary, reversed);
        reversed.set(keys[size / 2], "replaced");
        EXPECT_EQ(dictionary, reversed);

        // Shrinking by one (across the limit for limit + 1) and growing back.
        EXPECT_TRUE(dictionary.erase(keys.front()));
        EXPECT_FALSE(dictionary.erase(keys.front()));
        EXPECT_EQ(dictionary.size(), size - 1);
        EXPECT_EQ(dictionary.find(keys.front()), nullptr);
        EXPECT_EQ(*dictionary.find(keys.back()), PlistValue(static_cast<std::int64_t>(size - 1)));
        EXPECT_NE(dictionary, reversed);
        dictionary.set(keys.front(), std::int64_t{0});
        std::rotate(keys.begin(), keys.begin() + 1, keys.end());
        EXPECT_EQ(dictionary.keys(), keys);
        EXPECT_EQ(dictionary, reversed);
        EXPECT_EQ(PlistDictionary(dictionary), reversed);
    }
}

// Readers build dictionaries from all their entries at once; repeated keys then settle as setting
// them one by one would, on either side of the scan limit.
TEST(PlistValue, DictionaryFromEntriesSettlesRepeatedKeysAsSetWould) {
    constexpr std::size_t limit = PlistDictionary::kLinearScanLimit;
    for (const std::size_t size : {std::size_t{3}, limit, limit + 5}) {
        SCOPED_TRACE(size);
        std::vector<PlistDictionary::Entry> entries;
        PlistDictionary expected;
        for (std::size_t i = 0; i < size; ++i) {
            // Every third entry repeats the key of the entry two before it.
            const std::string key = i % 3 == 2 ? "key " + std::to_string(i - 2) : "key " + std::to_string(i);
            entries.emplace_back(key, static_cast<std::int64_t>(i));
            expected.set(key, static_cast<std::int64_t>(i));
        }
        const PlistDictionary built = PlistDictionary::fromEntries(entries);
        EXPECT_EQ(built.keys(), expected.keys());
        EXPECT_EQ(built, expected);
        for (const std::string& key : expected.keys()) {
            EXPECT_EQ(*built.find(key), *expected.find(key));
        }
    }
}

// A value keeps its dictionary's entries in its own node, and a reader builds them there. Such a
// dictionary changes, moves and copies as a free one does: growing past the size it had, shrinking,
// moving its entries out (its node stays usable) and taking others in, on either side of the scan
// limit.
TEST(PlistValue, DictionaryHeldByAValueChangesAndMovesAsAFreeOne) {
    constexpr std::size_t limit = PlistDictionary::kLinearScanLimit;
    for (const std::size_t size : {std::size_t{1}, limit, limit + 1, 2 * limit + 3}) {
        SCOPED_TRACE(size);
        PlistDictionary expected;
        for (std::size_t i = 0; i < size; ++i) {
            expected.set("key " + std::to_string(900 - i), static_cast<std::int64_t>(i));
        }
        const Bytes file = plist::writeBinaryPlist(PlistValue(expected)).value();
        for (const bool read : {false, true}) {
            SCOPED_TRACE(read ? "read" : "made");
            PlistValue held = read ? plist::readBinaryPlist(file, 64).value() : PlistValue(expected);
            {
                // A copy that changes leaves the value it shared with as it was.
                PlistValue copy = held;
                copy.set("added", "grown");
                EXPECT_EQ(*held.asDictionary(), expected);
            }
            PlistDictionary& dictionary = *held.asDictionary();
            PlistDictionary free = expected;
            for (PlistDictionary* each : {&dictionary, &free}) {
                each->set("added", "grown");
                each->set("key 900", "replaced");
                EXPECT_TRUE(each->erase("key " + std::to_string(901 - size)));
                each->set("another", true);
            }
            EXPECT_EQ(dictionary.keys(), free.keys());
            EXPECT_EQ(dictionary, free);
            const PlistDictionary changed = free;

            // Moved out of a node that then goes away.
            held = read ? plist::readBinaryPlist(file, 64).value() : PlistValue(expected);
            PlistDictionary taken = std::move(*held.asDictionary());
            EXPECT_TRUE(held.asDictionary()->empty());
            EXPECT_EQ(held.find("key 900"), nullptr);
            held.set("only", 1);
            EXPECT_EQ(held, PlistValue::dictionary({{"only", 1}}));
            held = PlistValue();
            EXPECT_EQ(taken.keys(), expected.keys());
            EXPECT_EQ(taken, expected);

            // Taken into a node, and copied out of one.
            held = read ? plist::readBinaryPlist(file, 64).value() : PlistValue(expected);
            *held.asDictionary() = std::move(free);
            PlistDictionary copied;
            copied = *held.asDictionary();
            held = PlistValue();
            EXPECT_EQ(copied.keys(), changed.keys());
            EXPECT_EQ(copied, changed);
        }
    }
}

// A dictionary takes the place of its own entries' contents: assigned one of the dictionaries it
// holds, moved or copied, free or held by a value.
TEST(PlistValue, DictionaryTakesADictionaryItHolds) {
    const PlistValue inner = PlistValue::dictionary({{"a", 1}, {"b", "two"}});
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "moved" : "copied");
        PlistDictionary outer{{"inner", inner}, {"c", 3}};
        PlistValue held = PlistValue::dictionary({{"inner", inner}, {"c", 3}});
        for (PlistDictionary* each : {&outer, held.asDictionary()}) {
            PlistDictionary& nested = *each->find("inner")->asDictionary();
            if (move) {
                *each = std::move(nested);
            } else {
                *each = nested;
            }
            EXPECT_EQ(*each, *inner.asDictionary());
        }
    }
}

// A lookup that starts where the last one ended finds every key from every starting place, also
// after a key was removed, and never one that is absent.
TEST(PlistValue, HintedLookupFindsWhatPlainLookupFinds) {
    PlistDictionary dictionary{{"id", 1}, {"kind", "app"}, {"path", "/A"}, {"hideWhenNotMounted", false}};
    dictionary.erase("kind");
    for (std::size_t start = 0; start < 5; ++start) {
        for (const std::string_view key : {"id", "kind", "path", "hideWhenNotMounted", "shortcut", ""}) {
            std::size_t hint = start;
            EXPECT_EQ(dictionary.find(key, hint), dictionary.find(key)) << key << " from " << start;
        }
    }
    std::size_t hint = 0;
    ASSERT_NE(dictionary.find("path", hint), nullptr);
    EXPECT_EQ(hint, 2u);
}

// Empty dictionaries and arrays hold no node, all empty data share one, and they behave as any other
// value of their kind.
TEST(PlistValue, EmptyContainersAreOrdinaryValues) {
    const PlistValue emptyArray(PlistArray{});
    ASSERT_TRUE(emptyArray.isArray());
    EXPECT_TRUE(emptyArray.asArray()->empty());
    EXPECT_EQ(emptyArray, PlistValue::array());
    EXPECT_NE(emptyArray, PlistValue::dictionary());
    EXPECT_EQ(emptyArray.summary(), "[0 elements]");
    PlistValue grown = emptyArray;
    grown.append(1);
    EXPECT_EQ(grown, PlistValue::array({1}));
    EXPECT_TRUE(emptyArray.asArray()->empty());

    const PlistValue emptyDictionary(PlistDictionary{});
    EXPECT_TRUE(emptyDictionary.isDictionary());
    EXPECT_EQ(emptyDictionary, PlistValue());

    const PlistValue emptyData(Bytes{});
    const PlistValue noData(std::shared_ptr<const Bytes>{});
    ASSERT_TRUE(emptyData.isData());
    EXPECT_TRUE(emptyData.asData()->empty());
    ASSERT_NE(noData.sharedData(), nullptr);
    EXPECT_TRUE(noData.sharedData()->empty());
    EXPECT_TRUE(emptyData.sharesNodeWith(noData));
    EXPECT_EQ(emptyData, noData);
    EXPECT_NE(emptyData, PlistValue(Bytes{0}));
    EXPECT_NE(emptyData, PlistValue(std::string()));
    EXPECT_EQ(emptyData.summary(), "<0 bytes>");
}

TEST(PlistValue, AccessorsAnswerOnlyForTheirKind) {
    const PlistValue integer(std::int64_t{-3});
    EXPECT_EQ(integer.asInt64(), -3);
    EXPECT_EQ(integer.asUInt64(), std::nullopt);
    EXPECT_EQ(integer.asNumber(), -3.0);
    EXPECT_EQ(integer.asReal(), std::nullopt);
    EXPECT_EQ(integer.asBool(), std::nullopt);
    EXPECT_EQ(integer.asString(), nullptr);
    EXPECT_EQ(integer.find("key"), nullptr);

    const PlistValue large(std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(large.isUnsignedInteger());
    EXPECT_EQ(large.asInt64(), std::nullopt);
    EXPECT_EQ(PlistValue(true).asNumber(), std::nullopt);

    PlistValue built;
    built.set("list", PlistValue::array()).find("list")->append("x").append(2);
    EXPECT_EQ(built, PlistValue::dictionary({{"list", PlistValue::array({"x", 2})}}));
}

TEST(PlistString, ReadsAndComparesAsItsText) {
    const struct {
        PlistString key;
        std::string text;
    } cases[] = {
        {PlistString(), ""},
        {"", ""},
        {"short", "short"},
        {std::string("a key well past the length a string keeps in place"),
         "a key well past the length a string keeps in place"},
        {std::string_view("Schlüssel"), "Schlüssel"},
    };
    for (const auto& [key, text] : cases) {
        SCOPED_TRACE(text);
        const std::string& asText = key;
        EXPECT_EQ(asText, text);
        EXPECT_EQ(std::string_view(key), text);
        EXPECT_EQ(key, text);
        EXPECT_EQ(key.size(), text.size());
        EXPECT_EQ(key.empty(), text.empty());
        EXPECT_EQ("<" + key + ">", "<" + text + ">");
        EXPECT_EQ(std::string(key.begin(), key.end()), text);
        EXPECT_FALSE(key == text + "x");
        EXPECT_TRUE(key < text + "x");
        EXPECT_TRUE(key >= text);
    }
}

TEST(PlistValue, CopiesAndReadsShareStringsAndKeys) {
    const PlistString key(std::string("a key longer than the text a string keeps in place"));
    const PlistString copy = key;
    EXPECT_TRUE(copy.sharesTextWith(key));

    PlistValue record;
    record.set(key, PlistValue(copy));
    EXPECT_TRUE(record.asDictionary()->entryAt(0).first.sharesTextWith(key));
    EXPECT_TRUE(record.find(key)->sharedString()->sharesTextWith(key));
    EXPECT_EQ(*record.find(key)->asString(), key.str());
    EXPECT_EQ(PlistValue(1).sharedString(), std::nullopt);

    // A changed copy changes alone, and strings compare by text, shared or not.
    PlistValue changed = record;
    changed.set(key, "other");
    EXPECT_EQ(*record.find(key)->asString(), key.str());
    EXPECT_EQ(*changed.find(key)->asString(), "other");
    EXPECT_EQ(PlistValue(key), PlistValue(key.str()));
    EXPECT_NE(PlistValue(key), PlistValue("other"));
}

TEST(PlistValue, SummaryIsShortAndOneLine) {
    EXPECT_EQ(PlistValue("a\nb").summary(), "\"a\\nb\"");
    EXPECT_EQ(PlistValue(std::string(100, 'x')).summary(), "\"" + std::string(40, 'x') + "…\"");
    EXPECT_EQ(PlistValue(Bytes{1, 2, 3}).summary(), "<3 bytes>");
    EXPECT_EQ(PlistValue::dictionary({{"a", 1}}).summary(), "{1 entry}");
    EXPECT_EQ(PlistValue(kPlistReferenceDate).summary(), "2001-01-01T00:00:00Z");
    EXPECT_EQ(PlistValue(1.5).summary(), "1.5");
}

} // namespace
} // namespace zelmar
