/*
 * Checks that identifiers survive the trip between text and bytes, that random ones carry the
 * version 4 marks, and that comparing values agrees with comparing their texts. Parsing accepts a
 * single layout in any letter case, and printing gives upper case, so the text of a value is
 * unique and can stand for it in the ordering test.
 */
#include "foundation/uuid.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

constexpr std::string_view kCanonical = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";

TEST(Uuid, ParsesAnyCaseAndPrintsUpperCase) {
    for (const std::string_view text : {"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
                                        "0a1B2c3D-4E5f-4a6B-8c7D-9e0F1a2B3c4D"}) {
        const auto uuid = Uuid::fromString(text);
        // Stops here on a refused text, since the next line dereferences the result.
        ASSERT_TRUE(uuid) << text;
        EXPECT_EQ(uuid->uuidString(), kCanonical);
    }
}

TEST(Uuid, RejectsOtherForms) {
    for (const std::string_view text : {
             "",
             "0A1B2C3D4E5F4A6B8C7D9E0F1A2B3C4D",       // no hyphens
             "{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}", // braces
             " 0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D",  // leading space
             "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4",    // short
             "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4DD",  // long
             "0A1B2C3D-4E5F-4A6B-8C7D_9E0F1A2B3C4D",   // wrong separator
             "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4G",   // not hexadecimal
             "0A1B2C3-D4E5F-4A6B-8C7D-9E0F1A2B3C4D",   // hyphen misplaced
         }) {
        EXPECT_FALSE(Uuid::fromString(text)) << text;
    }
}

// The high half of byte 6 holds the version and the top two bits of byte 8 the variant: in
// "4A6B-8C7D" byte 6 is 0x4A, which shifts to 4, and byte 8 is 0x8C, which masks to 0x80.
TEST(Uuid, RandomIsVersionFourAndDistinct) {
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Uuid uuid = Uuid::random();
        EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
        EXPECT_EQ(uuid.bytes()[8] & 0xC0, 0x80);
        EXPECT_EQ(Uuid::fromString(uuid.uuidString()), uuid);
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

// Text order can serve as the reference because the texts have equal length, hyphens in the same
// places, and digits that sort before the letters A to F, so it equals the order of the unsigned
// bytes.
TEST(Uuid, OrderOfValuesIsOrderOfText) {
    std::vector<Uuid> uuids;
    for (int i = 0; i < 200; ++i) {
        uuids.push_back(Uuid::random());
    }
    uuids.push_back(Uuid());
    uuids.push_back(*Uuid::fromString("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"));
    // Identifiers that differ in one byte only, on either side of the middle and at the ends.
    for (const char* text : {"00000000-0000-0000-0000-000000000001", "00000000-0000-0000-0000-000000000100",
                             "00000000-0000-0000-0100-000000000000", "00000000-0000-0001-0000-000000000000",
                             "00000000-0000-0100-0000-000000000000", "01000000-0000-0000-0000-000000000000",
                             "80000000-0000-0000-0000-000000000000", "00000000-0000-0000-8000-000000000000"}) {
        uuids.push_back(*Uuid::fromString(text));
    }
    std::vector<Uuid> byValue = uuids;
    std::sort(byValue.begin(), byValue.end());
    std::vector<Uuid> byText = uuids;
    std::sort(byText.begin(), byText.end(),
              [](const Uuid& a, const Uuid& b) { return a.uuidString() < b.uuidString(); });
    EXPECT_EQ(byValue, byText);
    // The default value is all zeros and must sort first; a random one cannot equal it, as its
    // version bits are set.
    EXPECT_TRUE(byValue.front().isNil());
}

} // namespace
} // namespace zelmar
