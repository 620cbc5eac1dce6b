/*
 * Checks how records turn into property list values and back, and how failures are described.
 * Sample types supply decode and encode functions, which the coders call recursively through
 * vectors, maps, sets and optionals while extending a coding path. One group of tests damages a
 * correctly encoded document and compares the error's kind, text and path. Others cover number
 * ranges, lists with unreadable elements, nested decoders and enumeration raw values. The
 * path-reporting records share one static list, which has to be cleared before use.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/plist/property_list.h"
#include "support/uuids.h"

namespace zelmar::coding_test {
namespace {

using test_support::uuidFromString;

using namespace std::chrono_literals;

enum class Shape { circle, square, roundedSquare };
constexpr RawValueCase<Shape> kShapeRawValues[] = {
    {Shape::circle, "circle"}, {Shape::square, "square"}, {Shape::roundedSquare, "rounded-square"}};
// The unnamed parameter serves only to select the overload by type, so generic code can find the
// table for an enumeration through argument-dependent lookup.
constexpr std::span<const RawValueCase<Shape>> rawValueTable(Shape) {
    return kShapeRawValues;
}
// Two cases sharing a text would make the way back from text to case ambiguous, so the build stops
// if the texts are not unique.
static_assert(hasUniqueRawValues<Shape>(kShapeRawValues));

// An open text kind, stored as its bare text.
struct Tag {
    std::string text;
    bool operator==(const Tag&) const = default;
};

} // namespace
} // namespace zelmar::coding_test

// A specialization has to be declared in a namespace enclosing its template, which is why the test
// namespace is closed above and reopened below. It must also come before the first use that would
// instantiate the coding of Tag.
template <> struct zelmar::PlistCoding<zelmar::coding_test::Tag> {
    // Delegating to the string decoder with the same path means a value of the wrong kind is
    // reported at the tag's own place in the document.
    static coding_test::Tag decode(const PlistValue& value, const CodingPath& path) {
        return {decodeValue<std::string>(value, CodingLocation(path))};
    }
    static PlistValue encode(const coding_test::Tag& tag) { return PlistValue(tag.text); }
};

namespace zelmar::coding_test {
namespace {

struct Item {
    Uuid id;
    std::string name;
    std::optional<Shape> shape;
    std::optional<Bytes> bookmark;

    static Item decode(KeyedDecoder& decoder) {
        // Braced initialisers are evaluated from left to right, so fields are read in this order
        // and the first unreadable one decides the error. The order must match the member
        // declarations.
        return Item{decoder.decode<Uuid>("id"), decoder.decode<std::string>("name"),
                    decoder.decodeIfPresent<Shape>("shape"), decoder.decodeIfPresent<Bytes>("bookmark")};
    }
    void encode(KeyedEncoder& encoder) const {
        encoder.encode("id", id);
        encoder.encode("name", name);
        // An empty optional writes no key at all, which decodeIfPresent reads back as an empty
        // optional.
        encoder.encodeIfPresent("shape", shape);
        encoder.encodeIfPresent("bookmark", bookmark);
    }
    // The comparison covers all members, so a field added without matching coding can show up as a
    // failed round trip.
    bool operator==(const Item&) const = default;
};

struct Palette {
    std::string title;
    std::int32_t size = 0;
    double scale = 0;
    bool hides = false;
    PlistDate created;
    Tag tag;
    std::vector<Item> items;
    // Written as a dictionary whose keys are the identifiers' text, so decoding has to parse each
    // key as well as each value.
    std::map<Uuid, Item> byDisplay;
    // Written as an array, in identifier order.
    std::set<Uuid> displays;
    std::unordered_map<std::string, std::vector<std::int64_t>> positions;

    static Palette decode(KeyedDecoder& decoder) {
        // The initialisers are positional. Reordering the members without reordering these calls
        // would either fail to compile or silently swap fields of compatible types.
        return Palette{decoder.decode<std::string>("title"),
                       decoder.decode<std::int32_t>("size"),
                       decoder.decode<double>("scale"),
                       decoder.decode<bool>("hides"),
                       decoder.decode<PlistDate>("created"),
                       decoder.decode<Tag>("tag"),
                       decoder.decode<std::vector<Item>>("items"),
                       decoder.decode<std::map<Uuid, Item>>("byDisplay"),
                       decoder.decode<std::set<Uuid>>("displays"),
                       decoder.decode<std::unordered_map<std::string, std::vector<std::int64_t>>>("positions")};
    }
    void encode(KeyedEncoder& encoder) const {
        // The order of these calls is the order of the keys in the output, and the round-trip test
        // compares that key list exactly.
        encoder.encode("title", title);
        encoder.encode("size", size);
        encoder.encode("scale", scale);
        encoder.encode("hides", hides);
        encoder.encode("created", created);
        encoder.encode("tag", tag);
        encoder.encode("items", items);
        encoder.encode("byDisplay", byDisplay);
        encoder.encode("displays", displays);
        encoder.encode("positions", positions);
    }
    bool operator==(const Palette&) const = default;
};

// Chosen so that ordering is visible: b sorts before a but is listed after it, and zeta is listed
// before alpha. The second item has no optional fields, and alpha maps to an empty list, so absent
// and empty values take part in the round trip.
Palette samplePalette() {
    const Uuid a = uuidFromString("6F9619FF-8B86-4011-B42D-00C04FC964FF");
    const Uuid b = uuidFromString("0E1D2C3B-4A59-4867-9F8E-7D6C5B4A3928");
    return Palette{
        "Main",
        48,
        1.5,
        true,
        kPlistReferenceDate + 700000000s,
        Tag{"custom-kind"},
        {Item{a, "Mail", Shape::roundedSquare, Bytes{1, 2, 3}}, Item{b, "Notes", std::nullopt, std::nullopt}},
        {{a, Item{a, "Left", Shape::circle, std::nullopt}}},
        {a, b},
        {{"zeta", {3, 1}}, {"alpha", {}}}};
}

TEST(KeyedCoding, RecordRoundTripsThroughPlistValueAndFiles) {
    const Palette original = samplePalette();
    const PlistValue encoded = encodePlist(original);

    EXPECT_EQ(encoded.asDictionary()->keys(),
              (std::vector<std::string>{"title", "size", "scale", "hides", "created", "tag", "items", "byDisplay",
                                        "displays", "positions"}));
    const PlistValue& firstItem = encoded.find("items")->asArray()->front();
    EXPECT_EQ(*firstItem.find("id")->asString(), "6F9619FF-8B86-4011-B42D-00C04FC964FF");
    EXPECT_EQ(*firstItem.find("shape")->asString(), "rounded-square");
    // A missing optional must leave no key behind, so the lookup yields null rather than some
    // placeholder value.
    EXPECT_EQ(encoded.find("items")->asArray()->back().find("shape"), nullptr);
    // Sets are written in identifier order and unordered maps sorted by key, so output is stable.
    EXPECT_EQ(*encoded.find("displays")->asArray()->front().asString(), "0E1D2C3B-4A59-4867-9F8E-7D6C5B4A3928");
    EXPECT_EQ(encoded.find("positions")->asDictionary()->keys(), (std::vector<std::string>{"alpha", "zeta"}));

    EXPECT_EQ(decodePlist<Palette>(encoded), original);
    // Going through binary data as well shows that dates, bytes and numbers survive serialisation,
    // not just the in-memory form.
    const auto data = writePlist(encoded, PlistFormat::binary).value();
    EXPECT_EQ(decodePlist<Palette>(readPlist(data).value()), original);
}

struct ErrorCase {
    const char* name;
    // Edits a freshly encoded sample in place, so each case begins from a document that would
    // otherwise decode.
    std::function<void(PlistValue&)> damage;
    DecodingError::Kind kind;
    std::string description;
    // The second rendering of the same path: an index appears as its own component, so
    // items[1].name becomes items.Index 1.name.
    std::string joinedPath;
};

// Returns a reference into the document so that a case can edit the item where it sits. It
// dereferences both lookups, so items must still be an array.
PlistValue& itemAt(PlistValue& document, std::size_t index) {
    return (*document.find("items")->asArray())[index];
}

class DecodingErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DecodingErrors, NameTheKindThePathAndTheValue) {
    PlistValue document = encodePlist(samplePalette());
    GetParam().damage(document);
    try {
        decodePlist<Palette>(document);
        // Reached only if decoding did not throw; without it, damage that goes unnoticed would
        // pass the test.
        FAIL() << "decoding succeeded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), GetParam().kind);
        EXPECT_EQ(error.description(), GetParam().description);
        EXPECT_EQ(joinedCodingPath(error.codingPath()), GetParam().joinedPath);
    }
}

using Kind = DecodingError::Kind;

// Wrong kinds of value give typeMismatch, while the right kind with unusable content gives
// dataCorrupted. For example, zeta starts as 3, 1, so the appended 1.5 lands at index 2: it is a
// number, but not one an Int64 can hold. The last argument turns each case's name into the test's
// name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodingErrors,
    ::testing::Values(
        ErrorCase{"MissingKey", [](PlistValue& d) { d.asDictionary()->erase("title"); }, Kind::keyNotFound,
                  "Key not found at title: no value for this key.", "title"},
        ErrorCase{"NestedMissingKey", [](PlistValue& d) { itemAt(d, 1).asDictionary()->erase("name"); },
                  Kind::keyNotFound, "Key not found at items[1].name: no value for this key.", "items.Index 1.name"},
        ErrorCase{"WrongKind", [](PlistValue& d) { itemAt(d, 1).set("name", 42); }, Kind::typeMismatch,
                  "Type mismatch at items[1].name: expected a string but found an integer (42).", "items.Index 1.name"},
        ErrorCase{"BooleanIsNotANumber", [](PlistValue& d) { d.set("size", true); }, Kind::typeMismatch,
                  "Type mismatch at size: expected a number but found a boolean (true).", "size"},
        ErrorCase{"DescriptionStaysOnOneLine", [](PlistValue& d) { d.set("size", "two\nlines\a"); }, Kind::typeMismatch,
                  "Type mismatch at size: expected a number but found a string (\"two\\nlines\\u{7}\").", "size"},
        ErrorCase{"NumberIsNotABoolean", [](PlistValue& d) { d.set("hides", 1); }, Kind::typeMismatch,
                  "Type mismatch at hides: expected a boolean but found an integer (1).", "hides"},
        ErrorCase{"BadUuid", [](PlistValue& d) { itemAt(d, 0).set("id", "nope"); }, Kind::dataCorrupted,
                  "Data corrupted at items[0].id: \"nope\" is not a UUID.", "items.Index 0.id"},
        ErrorCase{"UnknownRawValue", [](PlistValue& d) { itemAt(d, 0).set("shape", "hexagon"); }, Kind::dataCorrupted,
                  "Data corrupted at items[0].shape: unknown raw value \"hexagon\" (expected one of \"circle\", "
                  "\"square\", \"rounded-square\").",
                  "items.Index 0.shape"},
        ErrorCase{"BadDictionaryKey",
                  [](PlistValue& d) {
                      // Reuses the valid record of the first entry, so the key x is the only thing
                      // wrong with the new entry.
                      d.find("byDisplay")->set("x", d.find("byDisplay")->asDictionary()->entryAt(0).second);
                  },
                  Kind::dataCorrupted, "Data corrupted at byDisplay.x: the key \"x\" is not a UUID.", "byDisplay.x"},
        ErrorCase{"MissingKeyInDictionaryEntry",
                  [](PlistValue& d) {
                      // Removes the name inside a map entry; the expected path shows that the
                      // entry's key becomes a path component just as a field name does.
                      d.find("byDisplay")->find("6F9619FF-8B86-4011-B42D-00C04FC964FF")->asDictionary()->erase("name");
                  },
                  Kind::keyNotFound,
                  "Key not found at byDisplay.6F9619FF-8B86-4011-B42D-00C04FC964FF.name: no value for this key.",
                  "byDisplay.6F9619FF-8B86-4011-B42D-00C04FC964FF.name"},
        ErrorCase{"ArrayExpected", [](PlistValue& d) { d.set("items", PlistValue::dictionary()); }, Kind::typeMismatch,
                  "Type mismatch at items: expected an array but found a dictionary ({0 entries}).", "items"},
        ErrorCase{"NestedIntegerInMap", [](PlistValue& d) { d.find("positions")->find("zeta")->append(1.5); },
                  Kind::dataCorrupted, "Data corrupted at positions.zeta[2]: number 1.5 does not fit in Int64.",
                  "positions.zeta.Index 2"},
        ErrorCase{"TopLevelKind", [](PlistValue& d) { d = PlistValue::array(); }, Kind::typeMismatch,
                  "Type mismatch at the top level: expected a dictionary but found an array ([0 elements]).", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Decodes `value` as T at the top level and renders the result, or the error's kind.
template <typename T> std::string outcome(const PlistValue& value) {
    try {
        const T result = decodePlist<T>(value);
        // NaN is given one fixed spelling because formatting may add a sign to it. The branch is
        // chosen at compile time, so integer types never reach isnan.
        if constexpr (std::is_floating_point_v<T>) {
            return std::isnan(result) ? "nan" : fmt::format("{}", result);
        } else {
            // fmt prints std::int8_t and std::uint8_t as numbers, where a stream would print them
            // as characters.
            return fmt::format("{}", result);
        }
    } catch (const DecodingError& error) {
        // Any kind other than typeMismatch is rendered as dataCorrupted, so the table below
        // distinguishes just these two failures.
        return error.kind() == Kind::typeMismatch ? "typeMismatch" : "dataCorrupted";
    }
}

TEST(KeyedCoding, NumbersAreRangeCheckedNeverWrapped) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();
    // The cases sit on both sides of each limit. -0x1p63 is exactly the smallest Int64 and fits,
    // while 0x1p63 is one above the largest and fits only the unsigned type. Whole doubles such as
    // 5.0 convert to integers but 5.5 does not. A finite 1e300 is refused for float, yet an
    // infinity passes through. Booleans and text are never taken as numbers.
    const std::pair<std::string, std::string> cases[] = {
        {outcome<std::int8_t>(127), "127"},
        {outcome<std::int8_t>(128), "dataCorrupted"},
        {outcome<std::int8_t>(-129), "dataCorrupted"},
        {outcome<std::uint8_t>(-1), "dataCorrupted"},
        {outcome<std::uint16_t>(65535), "65535"},
        {outcome<std::int64_t>(u64max), "dataCorrupted"},
        {outcome<std::uint64_t>(u64max), "18446744073709551615"},
        {outcome<std::int64_t>(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {outcome<std::int32_t>(5.0), "5"},
        {outcome<std::int32_t>(-5.0), "-5"},
        {outcome<std::int32_t>(5.5), "dataCorrupted"},
        {outcome<std::int32_t>(nan), "dataCorrupted"},
        {outcome<std::int32_t>(infinity), "dataCorrupted"},
        {outcome<std::int32_t>(1e300), "dataCorrupted"},
        {outcome<std::int64_t>(-0x1p63), "-9223372036854775808"},
        {outcome<std::int64_t>(0x1p63), "dataCorrupted"},
        {outcome<std::uint64_t>(0x1p63), "9223372036854775808"},
        {outcome<std::uint64_t>(0x1p64), "dataCorrupted"},
        {outcome<int>(true), "typeMismatch"},
        {outcome<int>("5"), "typeMismatch"},
        {outcome<double>(3), "3"},
        {outcome<double>(u64max), "1.8446744073709552e+19"},
        {outcome<double>(nan), "nan"},
        {outcome<double>(false), "typeMismatch"},
        {outcome<float>(1e300), "dataCorrupted"},
        {outcome<float>(-infinity), "-inf"},
        {outcome<float>(0.5), "0.5"},
    };
    // The decoding already happened while the table was built; the index is printed because the
    // pairs do not name their type or input.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
    }
}

TEST(KeyedCoding, DecodeIfPresentDistinguishesAbsentFromUnreadable) {
    const PlistValue document = PlistValue::dictionary({{"bad", "text"}});
    const KeyedDecoder decoder = KeyedDecoder::forValue(document);
    EXPECT_EQ(decoder.decodeIfPresent<int>("absent"), std::nullopt);
    // A key that is present but unreadable throws instead of yielding an empty optional, so
    // damaged data cannot pass for an absent field.
    EXPECT_THROW(decoder.decodeIfPresent<int>("bad"), DecodingError);
    EXPECT_THROW(decoder.decode<int>("absent"), DecodingError);
}

TEST(KeyedCoding, TextFormsOfBytesAndDatesAreAccepted) {
    const PlistValue document = PlistValue::dictionary(
        {{"bytes", "AAEC"}, {"date", "2001-01-01T00:00:01.5Z"}, {"badBytes", "AAE"}, {"badDate", "tomorrow"}});
    const KeyedDecoder decoder = KeyedDecoder::forValue(document);
    // AAEC holds the 6-bit groups 0, 0, 4 and 2, which regroup into the bytes 0, 1 and 2.
    EXPECT_EQ(decoder.decode<Bytes>("bytes"), (Bytes{0, 1, 2}));
    // The text lies 1.5 seconds after the reference date, so the fraction has to survive parsing.
    EXPECT_EQ(decoder.decode<PlistDate>("date"), kPlistReferenceDate + 1500ms);
    const auto failureKind = [](const auto& decode) -> std::optional<Kind> {
        try {
            decode();
        } catch (const DecodingError& error) {
            return error.kind();
        }
        // No exception gives an empty optional, which differs from the expected kind and therefore
        // fails the comparison.
        return std::nullopt;
    };
    // Three characters are not a complete Base64 group. Text is an acceptable kind for bytes, so
    // the fault lies in the content and the kind is dataCorrupted.
    EXPECT_EQ(failureKind([&] { (void)decoder.decode<Bytes>("badBytes"); }), Kind::dataCorrupted);
    EXPECT_EQ(failureKind([&] { (void)decoder.decode<PlistDate>("badDate"); }), Kind::dataCorrupted);
}

TEST(KeyedCoding, UnkeyedDecoderKeepsUnreadableElementsForWritingBack) {
    const PlistValue good = encodePlist(Item{Uuid::random(), "ok", std::nullopt, std::nullopt});
    const PlistValue unknown = PlistValue::dictionary({{"id", "not-a-uuid"}, {"name", "from a newer version"}});
    const PlistValue list = PlistValue::array({good, unknown, good});
    // The starting path is given by the caller and prefixes later errors, which is why the message
    // below reads items[1].id and not [1].id.
    UnkeyedDecoder decoder = UnkeyedDecoder::forValue(list, {CodingKey("items")});

    // Each element gets its own result, so one bad element does not throw away its neighbours.
    const auto results = decoder.decodeEach<Item>();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0] && results[2]);
    ASSERT_FALSE(results[1]);
    // The failure carries the entire original element, including the fields that could have been
    // read.
    EXPECT_EQ(results[1].error().rawValue, unknown);
    EXPECT_EQ(results[1].error().error.description(), "Data corrupted at items[1].id: \"not-a-uuid\" is not a UUID.");
    // The decoder has moved past the unreadable element too, instead of stopping at it.
    EXPECT_TRUE(decoder.isAtEnd());
}

TEST(KeyedCoding, UnreadableElementsAreWrittenBackUnchanged) {
    // The item type has no field for extra, so this element can only be restored from its raw
    // value and not by encoding a record again.
    const PlistValue unknown = PlistValue::dictionary({{"id", "from-a-newer-version"}, {"extra", 1}});
    const PlistValue list =
        PlistValue::array({encodePlist(Item{Uuid::random(), "a", Shape::square, std::nullopt}), unknown});
    UnkeyedDecoder decoder = UnkeyedDecoder::forValue(list);
    UnkeyedEncoder encoder;
    // Writing one output element per result, in order, keeps positions intact; the comparison at
    // the end would notice a dropped or moved element.
    for (const auto& result : decoder.decodeEach<Item>()) {
        if (result) {
            encoder.encode(*result);
        } else {
            encoder.encode(result.error().rawValue);
        }
    }
    EXPECT_EQ(PlistValue(encoder.takeArray()), list);
}

TEST(KeyedCoding, DictionaryKeyedByIdentifierDecodesEachValue) {
    const PlistValue records = PlistValue::dictionary({
        {"B0000000-0000-4000-8000-000000000000", encodePlist(Item{Uuid(), "kept", std::nullopt, std::nullopt})},
        {"A0000000-0000-4000-8000-000000000000", PlistValue::dictionary({{"name", "no id"}})},
    });
    const KeyedDecoder decoder = KeyedDecoder::forValue(records, {CodingKey("palettes")});
    const auto results = decoder.decodeEachValue<Item>();
    ASSERT_EQ(results.size(), 2u);
    // B comes before A, so the results follow the order of the document and not sorted keys.
    EXPECT_EQ(results[0].first, "B0000000-0000-4000-8000-000000000000");
    EXPECT_EQ(results[0].second->name, "kept");
    ASSERT_FALSE(results[1].second);
    EXPECT_EQ(results[1].second.error().error.description(),
              "Key not found at palettes.A0000000-0000-4000-8000-000000000000.id: no value for this key.");
    // As with lists, the raw value is kept next to the error, here under the key it was stored
    // with.
    EXPECT_EQ(results[1].second.error().rawValue, records.asDictionary()->entryAt(1).second);
}

TEST(KeyedCoding, UnkeyedDecoderStaysPutOnFailureAndReportsTheEnd) {
    const PlistValue list = PlistValue::array({"text", 7});
    UnkeyedDecoder decoder = UnkeyedDecoder::forValue(list);
    EXPECT_THROW(decoder.decode<int>(), DecodingError);
    // The failed call did not consume the element, so the caller can try another type on it; the
    // next line reads the same element as text.
    EXPECT_EQ(decoder.currentIndex(), 0u);
    EXPECT_EQ(decoder.decode<std::string>(), "text");
    EXPECT_EQ(decoder.decode<int>(), 7);
    try {
        // Two successful reads have moved the index to 2, one past the last element. Running out
        // is reported as valueNotFound, separate from a value of the wrong kind.
        decoder.decode<int>();
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), Kind::valueNotFound);
        EXPECT_EQ(error.description(), "Value not found at [2]: the array ends after 2 elements.");
    }
}

TEST(KeyedCoding, NestedContainersExtendThePath) {
    const PlistValue document = PlistValue::dictionary(
        {{"outer", PlistValue::dictionary({{"list", PlistValue::array({PlistValue::dictionary()})}})}});
    const KeyedDecoder root = KeyedDecoder::forValue(document);
    // The keyed decoder for outer is a temporary that is gone after this statement, while the
    // paths checked below still have to contain its component.
    UnkeyedDecoder list = root.nestedDecoder("outer").nestedUnkeyedDecoder("list");
    // Takes the element at the list's current index, which is 0 here, and that index becomes part
    // of the path.
    const KeyedDecoder element = list.nestedDecoder();
    EXPECT_EQ(describeCodingPath(element.codingPath()), "outer.list[0]");
    EXPECT_EQ(joinedCodingPath(element.codingPath()), "outer.list.Index 0");
    // The value at outer is a dictionary, so asking for it as a list throws.
    EXPECT_THROW(root.nestedUnkeyedDecoder("outer"), DecodingError);
}

// Records note the path their coder reports, to show it is right however deeply they sit.
std::vector<std::string>& reportedPaths() {
    // A function-local static gives the static decode and the encode member one shared list. It
    // lives until the program ends, so entries accumulate until someone clears it.
    static std::vector<std::string> paths;
    return paths;
}

struct PathProbe {
    // Reads nothing from the value; its whole effect is the noted path.
    static PathProbe decode(KeyedDecoder& decoder) {
        reportedPaths().push_back(describeCodingPath(decoder.codingPath()));
        return {};
    }
    void encode(KeyedEncoder& encoder) const {
        reportedPaths().push_back(describeCodingPath(encoder.codingPath()));
        encoder.encode("seen", true);
    }
};

struct ProbeHolder {
    std::map<std::string, std::vector<PathProbe>> groups;

    static ProbeHolder decode(KeyedDecoder& decoder) {
        return {decoder.decode<std::map<std::string, std::vector<PathProbe>>>("groups")};
    }
    void encode(KeyedEncoder& encoder) const { encoder.encode("groups", groups); }
};

TEST(KeyedCoding, NestedRecordsReportTheirFullPath) {
    // The first holder has no groups and reports nothing, so the paths begin at [1] and show that
    // the outer index counts holders, not probes.
    const std::vector<ProbeHolder> holders{{}, {{{"a", {PathProbe{}}}, {"b", {PathProbe{}, PathProbe{}}}}}};
    reportedPaths().clear();
    const PlistValue document = encodePlist(holders);
    decodePlist<std::vector<ProbeHolder>>(document);
    const std::vector<std::string> expected{"[1].groups.a[0]", "[1].groups.b[0]", "[1].groups.b[1]"};
    std::vector<std::string> twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    // Encoding adds three paths and decoding adds the same three after them. The order is
    // predictable because std::map visits a before b, so the list is the expected one repeated.
    EXPECT_EQ(reportedPaths(), twice);
}

TEST(KeyedCoding, RawValueTableWorksBothWays) {
    for (const auto& entry : kShapeRawValues) {
        EXPECT_EQ(rawValue(entry.value), entry.rawValue);
        EXPECT_EQ(fromRawValue<Shape>(entry.rawValue), entry.value);
    }
    // Matching is exact, including upper and lower case.
    EXPECT_EQ(fromRawValue<Shape>("Circle"), std::nullopt);
    EXPECT_EQ(fromRawValue<Shape>(""), std::nullopt);
    // These compile only if both lookups work in constant expressions, so code may depend on them
    // at compile time.
    static_assert(rawValue(Shape::square) == "square");
    static_assert(fromRawValue<Shape>("rounded-square") == Shape::roundedSquare);
}

TEST(KeyedCoding, EnumerationValueOutsideTheTableFailsToEncode) {
    // A scoped enumeration has int as its fixed underlying type, so holding 17 is well defined
    // although no case has that value.
    const auto stray = static_cast<Shape>(17);
    // The plain lookup does not throw for a value outside the table; the encoder is what turns
    // this into an error.
    EXPECT_EQ(rawValue(stray), "");
    Item item{Uuid::random(), "x", stray, std::nullopt};
    try {
        // Wrapping the item in a vector puts an index into the path, so the message can be checked
        // for [0].shape.
        encodePlist(std::vector<Item>{item});
        FAIL();
    } catch (const EncodingError& error) {
        EXPECT_EQ(error.description(), "Invalid value at [0].shape: enumeration value 17 has no raw value.");
    }
}

} // namespace
} // namespace zelmar::coding_test
