#pragma once

// PaletteWindowAccess: what the editor asks of the palette windows while the user edits a palette:
// the icon size slider's live sizing session (true begins it, false ends it and keeps its result,
// the resized placement included), and storing where a palette shows now before a change that may
// move it. Once the palette windows are gone, both do nothing. Main thread only.

#include "model/placement/palette_instance_id.h"

namespace zelmar {
class PaletteModel;
}

namespace zelmar::editor {

class PaletteWindowAccess {
public:
    virtual ~PaletteWindowAccess() = default;
    virtual void setIconSizeSliderActive(const PaletteInstanceID& instance, bool isActive) = 0;
    virtual void persistResolvedPlacement(const PaletteModel& palette) = 0;
};

} // namespace zelmar::editor
