/*
 * Checks how a ShortcutReference is read from and written to a property-list dictionary. The id
 * and name are required and throw DecodingError when missing or mistyped, while a damaged optional
 * field is dropped with a log line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "model/items/shortcut_reference.h"

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

TEST(ShortcutReference, RequiredKeysAloneRoundTripToExactlyThoseKeys) {
    const PlistValue stored = PlistValue::dictionary({{"id", "A1"}, {"name", "Backup"}});
    LogCapture capture;

    const auto reference = decodePlist<ShortcutReference>(stored);

    EXPECT_EQ(reference, (ShortcutReference{"A1", "Backup"}));
    // Equality with the stored dictionary shows that unset optional fields write no keys at all,
    // not even empty ones.
    EXPECT_EQ(encodePlist(reference), stored);
    EXPECT_THAT(capture.messages(), IsEmpty());
}

TEST(ShortcutReference, WritesAllKeysInFieldOrder) {
    const ShortcutReference reference{"A1", "Backup", "Work", Bytes{1, 2}};
    const PlistValue encoded = encodePlist(reference);

    // The key order is part of what is checked, so a reordered encoder fails here even if the
    // values still round-trip.
    EXPECT_THAT(encoded.asDictionary()->keys(), ElementsAre("id", "name", "folderName", "iconData"));
    EXPECT_EQ(decodePlist<ShortcutReference>(encoded), reference);
}

TEST(ShortcutReference, DamagedOptionalFieldIsDroppedWithOneLine) {
    // The folder name is a number, which is not converted to the text "3" but treated as damaged.
    const PlistValue stored = PlistValue::dictionary({{"id", "A1"}, {"name", "Backup"}, {"folderName", 3}});
    LogCapture capture;

    EXPECT_EQ(decodePlist<ShortcutReference>(stored).folderName, std::nullopt);
    EXPECT_THAT(capture.messages("storage"),
                ElementsAre(StartsWith("Could not decode optional ShortcutReference.folderName at folderName: ")));
}

TEST(ShortcutReference, MissingOrMistypedRequiredKeysFailTheReference) {
    EXPECT_THROW(decodePlist<ShortcutReference>(PlistValue::dictionary({{"id", "A1"}})), DecodingError);
    EXPECT_THROW(decodePlist<ShortcutReference>(PlistValue::dictionary({{"id", 7}, {"name", "x"}})), DecodingError);
}

TEST(ShortcutReference, EqualityComparesIconBytes) {
    // The icons have equal length and differ only in the last byte, so comparing sizes alone would
    // not be enough.
    EXPECT_NE((ShortcutReference{"A", "n", {}, Bytes{1, 2, 3}}), (ShortcutReference{"A", "n", {}, Bytes{1, 2, 4}}));
    EXPECT_EQ((ShortcutReference{"A", "n"}), (ShortcutReference{"A", "n"}));
}

} // namespace
} // namespace zelmar
