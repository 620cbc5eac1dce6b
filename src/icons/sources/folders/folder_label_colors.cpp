/*
 * Looks up a label's Finder number and colour in one constant table, and searches the same table
 * by number for the way back.
 */
#include "icons/sources/folders/folder_label_colors.h"

#include <array>

namespace zelmar {

namespace {

struct LabelEntry {
    FolderLabelColor label;
    int number;
    int red;
    int green;
    int blue;
};

// Rows are indexed by the enumerator's value, so they must stand in the order of
// FolderLabelColor's values, starting at 0.
constexpr std::array kLabels = {
    LabelEntry{FolderLabelColor::red, 6, 255, 76, 73},     LabelEntry{FolderLabelColor::orange, 7, 255, 149, 64},
    LabelEntry{FolderLabelColor::yellow, 5, 255, 209, 61}, LabelEntry{FolderLabelColor::green, 2, 3, 225, 88},
    LabelEntry{FolderLabelColor::blue, 4, 54, 149, 255},   LabelEntry{FolderLabelColor::purple, 3, 231, 50, 255},
    LabelEntry{FolderLabelColor::gray, 1, 127, 127, 133},
};

const LabelEntry& entry(FolderLabelColor label) {
    return kLabels[static_cast<std::size_t>(label)];
}

} // namespace

int finderLabelNumber(FolderLabelColor label) {
    return entry(label).number;
}

Color finderLabelColor(FolderLabelColor label) {
    const LabelEntry& found = entry(label);
    // Scales 0 to 255 down to 0 to 1, so orange's green of 149 becomes about 0.584. The divisor is
    // a double because integer division would turn anything below 255 into 0.
    return Color{found.red / 255.0, found.green / 255.0, found.blue / 255.0, 1};
}

std::optional<FolderLabelColor> folderLabelForFinderNumber(std::int64_t number) {
    for (const LabelEntry& label : kLabels) {
        if (label.number == number) {
            return label.label;
        }
    }
    return std::nullopt;
}

} // namespace zelmar
