#pragma once

// PendingApplicationLayoutGroup: the cells of one application that the running-application section
// lays out as a unit, with the application's fixed position when it has one (1, 2, … from the
// leading end of the section, -1, -2, … from the trailing end).

#include <cstdint>
#include <optional>
#include <vector>

#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

struct PendingApplicationLayoutGroup {
    std::vector<PalettePresentationItem> presentations;
    std::optional<std::int64_t> fixedPosition;

    bool operator==(const PendingApplicationLayoutGroup&) const = default;
};

} // namespace zelmar
