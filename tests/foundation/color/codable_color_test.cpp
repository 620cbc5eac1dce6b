/*
 * Checks that a colour which cannot be archived gives empty data instead of an error, that a
 * finite one survives the property list, and that absent or numeric data throws.
 */
#include "foundation/color/codable_color.h"

#include <limits>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(CodableColor, ArchiveFailureGivesEmptyData) {
    EXPECT_TRUE(CodableColor::archive(Color{std::numeric_limits<double>::quiet_NaN(), 0, 0, 1}).archivedData.empty());
    const CodableColor stored = CodableColor::archive(Color{1, 0, 0, 1});
    EXPECT_EQ(decodePlist<CodableColor>(encodePlist(stored)), stored);
    EXPECT_THROW(decodePlist<CodableColor>(PlistValue::dictionary()), DecodingError);
    EXPECT_THROW(decodePlist<CodableColor>(PlistValue::dictionary({{"archivedData", 4}})), DecodingError);
}

} // namespace
} // namespace zelmar
