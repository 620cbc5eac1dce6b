/*
 * Checks that JSON text and property list values convert into each other without losing the number
 * kind or the key order. Kinds that JSON lacks are handled at the edges: nulls are dropped or
 * refused on reading, and dates and data become strings that a KeyedDecoder turns back when asked
 * for the type. Failures arrive as Cocoa-domain errors with a position or path in the description.
 */
#include "foundation/json.h"

#include <limits>

#include <gtest/gtest.h>

#include "foundation/coding/keyed_decoder.h"

namespace zelmar {
namespace {

using namespace std::chrono_literals;

TEST(Json, ReadsKindsAndKeepsOrder) {
    const auto read = parseJson(R"({"zeta": 1, "alpha": [true, 2.0, -3, 18446744073709551615, 1.5e3],
                                    "mid": {"s": "h\u00e9llo \ud83c\udf89"}, "zeta": 9})");
    ASSERT_TRUE(read) << read.error().description;
    // A repeated key keeps its first position but takes the last value, so "zeta" stays in front
    // and reads 9.
    EXPECT_EQ(read->asDictionary()->keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(*read->find("zeta"), PlistValue(9));
    const PlistArray& list = *read->find("alpha")->asArray();
    EXPECT_TRUE(list[0].isBoolean());
    // The spelling decides the kind: 2.0 is real although it is whole, and 18446744073709551615 is
    // unsigned because it exceeds the signed 64-bit range.
    EXPECT_TRUE(list[1].isReal());
    EXPECT_EQ(list[2], PlistValue(-3));
    EXPECT_TRUE(list[3].isUnsignedInteger());
    EXPECT_EQ(list[4], PlistValue(1500.0));
    EXPECT_EQ(*read->find("mid")->find("s")->asString(), "héllo 🎉");
}

TEST(Json, NullMembersReadAsAbsentAndNullElementsAreErrors) {
    const auto read = parseJson(R"({"name": "x", "shortcut": null})");
    ASSERT_TRUE(read);
    // The null member is gone from the parsed dictionary itself, so decoders need no null case.
    EXPECT_EQ(*read, PlistValue::dictionary({{"name", "x"}}));
    EXPECT_EQ(KeyedDecoder::forValue(*read).decodeIfPresent<std::string>("shortcut"), std::nullopt);

    const auto element = parseJson(R"({"items": [{"a": [1, null]}]})");
    ASSERT_FALSE(element);
    // An array element cannot be left out without shifting the ones behind it, so the null is an
    // error, located by its path from the root.
    EXPECT_NE(element.error().description.find("null at items[0].a[1]"), std::string::npos)
        << element.error().description;
    EXPECT_FALSE(parseJson("null"));
}

TEST(Json, SyntaxErrorsGiveLineAndColumn) {
    const auto read = parseJson("{\n  \"a\": 1,\n  \"b\": tru\n}");
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is(ErrorDomain::cocoa, CocoaError::propertyListReadCorrupt));
    EXPECT_NE(read.error().description.find("line 3"), std::string::npos) << read.error().description;
    // Besides broken syntax, this covers a byte that is not valid UTF-8, a second value after the
    // first, and a number too large for a double.
    for (const std::string_view bad : {"", "{", "[1,]", "{\"a\" 1}", "\"\xFF\"", "1 2", "[1e400]"}) {
        EXPECT_FALSE(parseJson(bad)) << bad;
    }
}

TEST(Json, RoundTripKeepsKindsAndGivesDatesAndDataTextForms) {
    const PlistValue original = PlistValue::dictionary({
        {"b", false},
        {"i", std::int64_t{-7}},
        {"u", std::numeric_limits<std::uint64_t>::max()},
        {"whole", 2.0},
        {"r", 0.1},
        {"s", "quote \" backslash \\ newline \n"},
        {"list", PlistValue::array({PlistValue::dictionary(), PlistValue::array()})},
    });
    for (const auto style : {JsonStyle::compact, JsonStyle::pretty}) {
        const auto text = writeJson(original, style);
        ASSERT_TRUE(text);
        EXPECT_EQ(parseJson(*text).value(), original) << *text;
    }
    // The ".0" has to be written, since a bare 2 would read back as an integer and break the round
    // trip.
    EXPECT_EQ(writeJson(PlistValue::dictionary({{"whole", 2.0}}), JsonStyle::compact).value(), R"({"whole":2.0})");

    const PlistDate date = kPlistReferenceDate + 250ms;
    const auto text = writeJson(PlistValue::dictionary({{"when", date}, {"data", Bytes{0, 1, 2}}}), JsonStyle::compact);
    EXPECT_EQ(text.value(), R"({"when":"2001-01-01T00:00:00.25Z","data":"AAEC"})");
    const PlistValue read = parseJson(*text).value();
    // After parsing, both members are plain strings; only the type requested from the decoder
    // makes them a date and bytes again.
    const KeyedDecoder decoder = KeyedDecoder::forValue(read);
    EXPECT_EQ(decoder.decode<PlistDate>("when"), date);
    EXPECT_EQ(decoder.decode<Bytes>("data"), (Bytes{0, 1, 2}));
}

TEST(Json, ValuesWithoutAJsonFormFailToWrite) {
    // JSON has no spelling for NaN or infinity, and a string must be valid UTF-8, so each of these
    // has to fail instead of producing text that parseJson would refuse.
    for (const PlistValue& value :
         {PlistValue(std::numeric_limits<double>::quiet_NaN()),
          PlistValue::array({std::numeric_limits<double>::infinity()}), PlistValue(std::string("\xFF"))}) {
        const auto text = writeJson(value);
        ASSERT_FALSE(text);
        EXPECT_TRUE(text.error().is(ErrorDomain::cocoa, CocoaError::propertyListWriteInvalid));
    }
}

} // namespace
} // namespace zelmar
