/*
 * Tests SharedVector, which reads like a std::vector and shares one buffer between copies until a
 * holder is changed. Changes go through edit() or through members named as in std::vector, and
 * must leave the other holders' list as it was. data() and sharesBufferWith show whether a buffer
 * is shared, and a copy kept aside shows that a change did not reach it. The last test stores a
 * list with the keyed encoder and reads it back.
 */
#include "foundation/shared_vector.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"

namespace zelmar {
namespace {

using Names = SharedVector<std::string>;
using List = std::vector<std::string>;

TEST(SharedVector, ReadsAsAVector) {
    const Names none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.begin(), none.end());
    EXPECT_THROW(static_cast<void>(none.at(0)), std::out_of_range);
    EXPECT_EQ(none, List());

    const Names names = {"Mail", "Notes", "Maps"};
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], "Notes");
    EXPECT_EQ(names.front(), "Mail");
    EXPECT_EQ(names.back(), "Maps");
    EXPECT_EQ(List(names.rbegin(), names.rend()), (List{"Maps", "Notes", "Mail"}));
    // Equal data() pointers below show that this reference reaches the held list itself and not a
    // temporary copy.
    const List& asVector = names;
    EXPECT_EQ(asVector, (List{"Mail", "Notes", "Maps"}));
    EXPECT_EQ(asVector.data(), names.data());
    EXPECT_EQ(Names(asVector.begin() + 1, asVector.end()), (List{"Notes", "Maps"}));
}

TEST(SharedVector, CopiesShareOneBufferUntilOneIsChanged) {
    Names names = List{"Mail", "Notes"};
    const Names copy = names;
    EXPECT_TRUE(copy.sharesBufferWith(names));
    EXPECT_EQ(copy.data(), names.data());

    names.edit().push_back("Maps");
    EXPECT_FALSE(copy.sharesBufferWith(names));
    EXPECT_EQ(copy, (List{"Mail", "Notes"}));
    EXPECT_EQ(names, (List{"Mail", "Notes", "Maps"}));

    // A sole holder changes its buffer in place.
    const std::string* before = names.data();
    // Assigning to an element cannot make the vector grow, so a new data() address could only come
    // from a needless copy. With push_back it could also come from growth.
    names.edit()[0] = "Music";
    EXPECT_EQ(names.data(), before);
    EXPECT_EQ(names, (List{"Music", "Notes", "Maps"}));
}

TEST(SharedVector, EveryChangeLeavesTheOtherHoldersList) {
    const List original = {"Mail", "Notes", "Maps"};
    struct Case {
        const char* name;
        std::function<void(Names&)> change;
        List expected;
    };
    // Iterators such as n.begin() + 1 point into the buffer still shared with copy, and have to
    // mean the same position once n has its own. "insert own element" passes a reference into the
    // buffer being changed and must insert the old n[2], "Maps". eraseIf removes the names
    // starting with "Ma", which are Mail and Maps, and leaves Notes.
    const std::vector<Case> cases = {
        {"push_back", [](Names& n) { n.push_back("Music"); }, {"Mail", "Notes", "Maps", "Music"}},
        {"emplace_back", [](Names& n) { n.emplace_back(2, 'x'); }, {"Mail", "Notes", "Maps", "xx"}},
        {"pop_back", [](Names& n) { n.pop_back(); }, {"Mail", "Notes"}},
        {"insert", [](Names& n) { n.insert(n.begin() + 1, "Music"); }, {"Mail", "Music", "Notes", "Maps"}},
        {"insert range",
         [](Names& n) {
             const List more = {"A", "B"};
             n.insert(n.end(), more.begin(), more.end());
         },
         {"Mail", "Notes", "Maps", "A", "B"}},
        {"insert own element", [](Names& n) { n.insert(n.begin(), n[2]); }, {"Maps", "Mail", "Notes", "Maps"}},
        {"erase", [](Names& n) { n.erase(n.begin()); }, {"Notes", "Maps"}},
        {"erase range", [](Names& n) { n.erase(n.begin() + 1, n.end()); }, {"Mail"}},
        {"eraseIf", [](Names& n) { n.eraseIf([](const std::string& s) { return s.starts_with("Ma"); }); }, {"Notes"}},
        {"assign", [](Names& n) { n.assign(2, "Mail"); }, {"Mail", "Mail"}},
        {"clear", [](Names& n) { n.clear(); }, {}},
        {"assigned a vector", [](Names& n) { n = List{"Music"}; }, {"Music"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new pair, so its change always meets a shared buffer.
        Names names = original;
        const Names copy = names;
        c.change(names);
        EXPECT_EQ(names, c.expected);
        EXPECT_EQ(copy, original);
    }
}

TEST(SharedVector, ErasingWhileWalkingASharedListWalksItsOwnCopy) {
    Names names = {"Mail", "Notes", "Maps", "Music"};
    const Names copy = names;
    // end() is asked for again in each round, because the first erase gives names its own buffer
    // and both iterators must belong to the same one. That erase removes Mail and returns an
    // iterator into the new buffer; Notes is then stepped over, and Maps and Music are erased.
    for (auto it = names.begin(); it != names.end();) {
        it = it->starts_with("M") ? names.erase(it) : std::next(it);
    }
    EXPECT_EQ(names, (List{"Notes"}));
    EXPECT_EQ(copy, (List{"Mail", "Notes", "Maps", "Music"}));
}

TEST(SharedVector, ChangesThatChangeNothingKeepSharing) {
    Names names = {"Mail", "Notes"};
    const Names copy = names;
    // No name is empty, so nothing is removed and no copy is due. The empty range in the next
    // check is likewise no change.
    EXPECT_EQ(names.eraseIf([](const std::string& s) { return s.empty(); }), 0u);
    EXPECT_EQ(names.erase(names.begin(), names.begin()), names.begin());
    EXPECT_TRUE(names.sharesBufferWith(copy));
}

// Counts element comparisons, to show when equality looks at the elements.
struct Counted {
    int value = 0;
    // One counter serves all instances, so it has to be set to zero before a measurement.
    static inline int comparisons = 0;
    bool operator==(const Counted& other) const {
        ++comparisons;
        return value == other.value;
    }
};

TEST(SharedVector, EqualityComparesElementsOnlyOfDifferentBuffers) {
    const SharedVector<Counted> first = std::vector<Counted>{{1}, {2}, {3}};
    const SharedVector<Counted> copy = first;
    Counted::comparisons = 0;
    EXPECT_EQ(first, copy);
    EXPECT_EQ(Counted::comparisons, 0);

    const SharedVector<Counted> equal = std::vector<Counted>{{1}, {2}, {3}};
    EXPECT_EQ(first, equal);
    // The counter was still 0 after the shared pair, and three equal elements take one comparison
    // each.
    EXPECT_EQ(Counted::comparisons, 3);
    EXPECT_NE(first, (std::vector<Counted>{{1}, {2}, {4}}));

    // An emptied buffer equals no buffer at all.
    Names emptied = {"Mail"};
    emptied.edit().clear();
    EXPECT_EQ(emptied, Names());
    // A list holding one empty string has size 1, so it differs from an empty list.
    EXPECT_NE(emptied, Names({""}));
}

TEST(SharedVector, AMovedFromHolderIsEmptyAndTheMovedToOneKeepsTheBuffer) {
    Names names = {"Mail"};
    const std::string* buffer = names.data();
    const Names moved = std::move(names);
    EXPECT_EQ(moved.data(), buffer);
    EXPECT_TRUE(names.empty()); // NOLINT(bugprone-use-after-move)
    // The moved-from holder can be filled again, and its new list has nothing to do with the
    // buffer that moved now holds.
    names.push_back("Notes");
    EXPECT_EQ(moved, (List{"Mail"}));
}

TEST(SharedVector, IsStoredAsTheListItHolds) {
    // Puts the list under one key, so that encodePlist and decodePlist handle it as a field of a
    // larger type.
    struct Holder {
        SharedVector<std::int64_t> numbers;
        static Holder decode(KeyedDecoder& decoder) { return {decoder.decode<SharedVector<std::int64_t>>("numbers")}; }
        void encode(KeyedEncoder& encoder) const { encoder.encode("numbers", numbers); }
    };
    const Holder holder{{1, 2, 3}};
    const PlistValue stored = encodePlist(holder);
    // The stored form must equal that of a plain vector under the same key, so data written from
    // one type can be read as the other.
    EXPECT_EQ(stored, encodePlist(std::map<std::string, std::vector<std::int64_t>>{{"numbers", {1, 2, 3}}}));
    EXPECT_EQ(decodePlist<Holder>(stored).numbers, (std::vector<std::int64_t>{1, 2, 3}));
    // A text in place of the list is an error, not an empty list.
    EXPECT_THROW(decodePlist<Holder>(PlistValue::dictionary({{"numbers", "1"}})), DecodingError);
}

} // namespace
} // namespace zelmar
