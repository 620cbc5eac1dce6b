#pragma once

// The Finder's label colours as folder artwork uses them: each label's Finder label number and its
// fixed sRGB colour, the same table the platform's list of file label colours answers. Pure.

#include "foundation/color/color.h"
#include "model/items/folder_label_color.h"

#include <cstdint>
#include <optional>

namespace zelmar {

// red 6, orange 7, yellow 5, green 2, blue 4, purple 3, gray 1.
int finderLabelNumber(FolderLabelColor label);
Color finderLabelColor(FolderLabelColor label);
// The label of a Finder label number; none for 0 and numbers beyond 7.
std::optional<FolderLabelColor> folderLabelForFinderNumber(std::int64_t number);

} // namespace zelmar
