#pragma once

// What a pointer location means while a running or saved application's tile is dragged among its
// palette's applications: the application position a drop there would give (none where none
// applies) and the drop meaning there. The item strip computes it for every location; the drag
// source acts on it. A plain value.

#include <cstdint>
#include <optional>

#include "dragdrop/state/palette_drop_state.h"

namespace zelmar {

struct ApplicationPositionDragUpdate {
    std::optional<std::int64_t> position;
    DropMeaning meaning;

    bool operator==(const ApplicationPositionDragUpdate&) const = default;
};

} // namespace zelmar
