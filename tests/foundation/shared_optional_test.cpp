/*
 * Exercises SharedOptional, an optional whose copies share one value until an edit separates them.
 * Addresses from operator->() show whether two holders share, and the contents show what each one
 * sees. The last test follows a byte buffer from a stored PlistValue through KeyedDecoder into a
 * holder, then through KeyedEncoder into a new value.
 */
#include "foundation/shared_optional.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"

namespace zelmar {
namespace {

using Names = SharedOptional<std::vector<std::string>>;

TEST(SharedOptional, TakesAndComparesWhatAStdOptionalDoes) {
    SharedOptional<std::string> text;
    EXPECT_FALSE(text.has_value());
    EXPECT_EQ(text, std::nullopt);
    EXPECT_EQ(text.value_or("none"), "none");
    EXPECT_THROW(static_cast<void>(text.value()), std::bad_optional_access);

    text = "name";
    EXPECT_EQ(*text, "name");
    EXPECT_EQ(text->size(), 4u);
    EXPECT_EQ(text, std::string("name"));
    EXPECT_EQ(text, std::optional<std::string>("name"));
    EXPECT_NE(text, std::optional<std::string>());
    EXPECT_NE(text, SharedOptional<std::string>());
    EXPECT_EQ(text, SharedOptional<std::string>("name"));

    const std::optional<std::string> converted = text;
    EXPECT_EQ(converted, "name");
    text = std::optional<std::string>();
    EXPECT_EQ(text, std::nullopt);
    text = std::optional<std::string>("again");
    text.reset();
    EXPECT_FALSE(text);
    // The arguments go to the string's constructor, so 3 and 'x' give "xxx", here in a holder that
    // reset has just emptied.
    EXPECT_EQ(text.emplace(3, 'x'), "xxx");
}

TEST(SharedOptional, CopiesShareAndEditingACopyLeavesTheOthers) {
    Names names = std::vector<std::string>{"a", "b"};
    const Names copy = names;
    EXPECT_EQ(copy.operator->(), names.operator->());

    // The value is shared with copy at this point, so edit has to give names its own before
    // handing out a reference; otherwise copy would gain "c" too.
    names.edit().push_back("c");
    EXPECT_EQ(*copy, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*names, (std::vector<std::string>{"a", "b", "c"}));

    // A sole holder changes its value in place.
    const std::vector<std::string>* before = names.operator->();
    names.edit().push_back("d");
    // This is the address of the vector object, not of its elements, so it stays the same even
    // when push_back reallocates.
    EXPECT_EQ(names.operator->(), before);
}

// Data decoded into a SharedOptional keeps the stored bytes, and is stored again with them.
TEST(SharedOptional, DataSharesItsBytesWithTheStoredValue) {
    const PlistValue stored = PlistValue::dictionary({{"bookmark", Bytes(600, 7)}, {"text", "QUJD"}});
    const KeyedDecoder decoder = KeyedDecoder::forValue(stored);
    const SharedOptional<Bytes> bookmark = decoder.decodeSharedIgnoringErrors<Bytes>("bookmark", "Test.bookmark");
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(bookmark.shared(), stored.find("bookmark")->sharedData());
    // Other forms of data are read as ever.
    EXPECT_EQ(decoder.decodeSharedIgnoringErrors<Bytes>("text", "Test.text"), Bytes({'A', 'B', 'C'}));
    EXPECT_EQ(decoder.decodeSharedIgnoringErrors<Bytes>("missing", "Test.missing"), std::nullopt);

    KeyedEncoder encoder;
    encoder.encodeIfPresent("bookmark", bookmark);
    // An empty holder writes no entry at all, which is why find returns null for its key below.
    encoder.encodeIfPresent("missing", SharedOptional<Bytes>());
    const PlistValue written(encoder.takeDictionary());
    EXPECT_EQ(written.find("bookmark")->sharedData(), bookmark.shared());
    EXPECT_EQ(written.find("missing"), nullptr);
}

} // namespace
} // namespace zelmar
