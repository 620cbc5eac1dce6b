#pragma once

// FolderLabelColor: the Finder's label colours, stored by their lower-case English names; any
// other stored name reads as none. Their titles go through the string table, keyed by the English
// title.

#include "foundation/coding/raw_value.h"
#include "foundation/text/localized_strings.h"

#include <span>
#include <string>
#include <string_view>

namespace zelmar {

enum class FolderLabelColor { red, orange, yellow, green, blue, purple, gray };

inline constexpr RawValueCase<FolderLabelColor> kFolderLabelColorRawValues[] = {
    {FolderLabelColor::red, "red"},     {FolderLabelColor::orange, "orange"}, {FolderLabelColor::yellow, "yellow"},
    {FolderLabelColor::green, "green"}, {FolderLabelColor::blue, "blue"},     {FolderLabelColor::purple, "purple"},
    {FolderLabelColor::gray, "gray"}};
constexpr std::span<const RawValueCase<FolderLabelColor>> rawValueTable(FolderLabelColor) {
    return kFolderLabelColorRawValues;
}

inline std::string title(FolderLabelColor color) {
    static constexpr std::string_view kTitles[] = {"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray"};
    return localizedString(kTitles[static_cast<std::size_t>(color)]);
}

} // namespace zelmar
