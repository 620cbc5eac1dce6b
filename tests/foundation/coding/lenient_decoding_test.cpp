/*
 * Exercises reads that turn a bad optional field into a log line and an empty result instead of an
 * exception. A test builds a property list, wraps it in a decoder, reads it leniently and compares
 * the result with the captured lines. Where the whole line matters, strictError supplies the
 * reason by repeating the read strictly. The final test covers the way back, in which elements set
 * aside by an elementwise read are merged into a list again.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/retained_elements.h"
#include "foundation/logging/log_sink.h"

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Point2 {
    int x = 0;
    int y = 0;
    // Braced initialization runs left to right, so x is read before y, and a dictionary with a
    // good x but no y fails on the second read.
    static Point2 decode(KeyedDecoder& decoder) { return {decoder.decode<int>("x"), decoder.decode<int>("y")}; }
    bool operator==(const Point2&) const = default;
};

PlistValue point(int x, int y) {
    return PlistValue::dictionary({{"x", x}, {"y", y}});
}

// The description the strict read gives, which the lenient line must carry unchanged.
template <typename T> std::string strictError(const KeyedDecoder& decoder, std::string_view key) {
    try {
        (void)decoder.decode<T>(key);
    } catch (const DecodingError& error) {
        return error.description();
    }
    // Reached when the strict read succeeds; the expected line then holds this text, so a lenient
    // read that complained about a readable value fails the comparison.
    return "no error";
}

TEST(LenientDecoding, AbsentKeyAndReadableValueWriteNoLine) {
    LogCapture capture;
    const PlistValue document = PlistValue::dictionary({{"name", "Work"}});
    const KeyedDecoder decoder = KeyedDecoder::forValue(document);

    EXPECT_EQ(decoder.decodeOptionalIgnoringErrors<std::string>("folder", "Record.folder"), std::nullopt);
    EXPECT_EQ(decoder.decodeOptionalIgnoringErrors<std::string>("name", "Record.name"), "Work");
    EXPECT_THAT(capture.messages(), IsEmpty());
}

TEST(LenientDecoding, TopLevelFieldIsLocatedByItsKeyAlone) {
    LogCapture capture;
    const PlistValue document = PlistValue::dictionary({{"volume", "not a record"}});
    const KeyedDecoder decoder = KeyedDecoder::forValue(document);

    EXPECT_EQ(decoder.decodeOptionalIgnoringErrors<Point2>("volume", "PaletteItem.volume"), std::nullopt);
    EXPECT_THAT(capture.messages("storage"),
                ElementsAre("Could not decode optional PaletteItem.volume at volume: " +
                            strictError<Point2>(decoder, "volume") + ". Ignoring that field."));
}

TEST(LenientDecoding, NestedFieldJoinsTheTextFormsOfItsPathAndStaysUsable) {
    LogCapture capture;
    const PlistDictionary stored{{"iconData", 7}, {"folderName", true}, {"name", "Run"}};
    // The decoder starts with a path of its own, as if reached through an array, so the expected
    // location is that path joined by dots with the failing key at the end.
    const KeyedDecoder decoder(stored, {CodingKey("items"), CodingKey::index(2), CodingKey("shortcut")});

    EXPECT_EQ(decoder.decodeOptionalIgnoringErrors<Bytes>("iconData", "ShortcutReference.iconData"), std::nullopt);
    EXPECT_EQ(decoder.decodeOptionalIgnoringErrors<std::string>("folderName", "ShortcutReference.folderName"),
              std::nullopt);
    // Two failed reads came before this one on the same decoder, and they must not disturb later
    // keys.
    EXPECT_EQ(decoder.decode<std::string>("name"), "Run");
    EXPECT_THAT(
        capture.messages(),
        ElementsAre("Could not decode optional ShortcutReference.iconData at items.Index 2.shortcut.iconData: " +
                        strictError<Bytes>(decoder, "iconData") + ". Ignoring that field.",
                    "Could not decode optional ShortcutReference.folderName at items.Index 2.shortcut.folderName: " +
                        strictError<std::string>(decoder, "folderName") + ". Ignoring that field."));
}

TEST(LenientDecoding, ListWithOneBadElementIsUnreadableAsAWhole) {
    LogCapture capture;
    // The text at index 2 makes the whole vector unreadable, so the three good points are lost
    // with it.
    const PlistValue document =
        PlistValue::dictionary({{"points", PlistValue::array({point(1, 2), point(3, 4), "bad", point(5, 6)})}});
    const KeyedDecoder decoder = KeyedDecoder::forValue(document);

    EXPECT_EQ(decoder.decodeOptionalIgnoringErrors<std::vector<Point2>>("points", "Shape.points"), std::nullopt);
    // One line for the field, not one for the bad element.
    EXPECT_EQ(capture.messages().size(), 1u);
}

TEST(LenientDecoding, ElementsAreReadOneByOneAndUnreadableOnesRetainedWithTheirPositions) {
    LogCapture capture;
    // x is readable but y is absent, so this fails partway through Point2; the extra z shows that
    // the value is kept as stored, unknown keys included.
    const PlistValue bad = PlistValue::dictionary({{"x", 9}, {"z", 1}});
    const PlistValue document =
        PlistValue::dictionary({{"points", PlistValue::array({point(1, 2), bad, point(3, 4), "later kind"})}});
    const KeyedDecoder decoder = KeyedDecoder::forValue(document);

    const LenientElements<Point2> read = decoder.decodeElementsIgnoringErrors<Point2>("points", "Shape.points");

    EXPECT_THAT(read.elements, ElementsAre(Point2{1, 2}, Point2{3, 4}));
    // The number is the position in the stored array, counting good elements too: 1 and 3 here,
    // not 0 and 1.
    EXPECT_THAT(read.unreadable, ElementsAre(RetainedElement{1, bad}, RetainedElement{3, PlistValue("later kind")}));
    const std::vector<std::string> messages = capture.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_THAT(messages[0], ::testing::StartsWith("Could not decode element of optional Shape.points at points.1: "));
    EXPECT_THAT(messages[1], ::testing::StartsWith("Could not decode element of optional Shape.points at points.3: "));
    EXPECT_THAT(messages[1], ::testing::EndsWith(". Ignoring that element."));
}

TEST(LenientDecoding, ElementwiseReadOfANonListLogsTheFieldLine) {
    LogCapture capture;
    const PlistValue document = PlistValue::dictionary({{"points", 12}});
    const KeyedDecoder decoder = KeyedDecoder::forValue(document);

    const LenientElements<Point2> read = decoder.decodeElementsIgnoringErrors<Point2>("points", "Shape.points");

    // The number 12 has no elements to sort, so it shows up in neither list and is reported as one
    // field.
    EXPECT_THAT(read.elements, IsEmpty());
    EXPECT_THAT(read.unreadable, IsEmpty());
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_THAT(capture.messages()[0], ::testing::StartsWith("Could not decode optional Shape.points at points: "));
}

TEST(RetainedElements, GoBackToTheirStoredPositionsOrToTheEnd) {
    // Positions refer to the merged list. With a, c, e: b goes in at 1, d at 3 gives a, b, c, d,
    // e, and 9 lies past the end, so z is appended. With an empty list they are all past the end
    // and keep their order.
    const RetainedElements retained{{1, PlistValue("b")}, {3, PlistValue("d")}, {9, PlistValue("z")}};

    EXPECT_EQ(restoringRetainedElements({PlistValue("a"), PlistValue("c"), PlistValue("e")}, retained),
              (PlistArray{"a", "b", "c", "d", "e", "z"}));
    EXPECT_EQ(restoringRetainedElements({}, retained), (PlistArray{"b", "d", "z"}));
}

} // namespace
} // namespace zelmar
