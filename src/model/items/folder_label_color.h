#pragma once

// FolderLabelColor: the Finder's label colours, stored by their lower-case English names.

#include "foundation/coding/raw_value.h"

#include <span>

namespace zelmar {

enum class FolderLabelColor { red, orange, yellow, green, blue, purple, gray };

inline constexpr RawValueCase<FolderLabelColor> kFolderLabelColorRawValues[] = {
    {FolderLabelColor::red, "red"},     {FolderLabelColor::orange, "orange"}, {FolderLabelColor::yellow, "yellow"},
    {FolderLabelColor::green, "green"}, {FolderLabelColor::blue, "blue"},     {FolderLabelColor::purple, "purple"},
    {FolderLabelColor::gray, "gray"}};
constexpr std::span<const RawValueCase<FolderLabelColor>> rawValueTable(FolderLabelColor) {
    return kFolderLabelColorRawValues;
}

} // namespace zelmar
