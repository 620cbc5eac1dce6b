#pragma once

// DragSessionRegistry: the process-wide record of the drag of a palette item, divider or
// application in progress anywhere in the application, so that every palette can tell a drag is
// under way (no magnification, no tooltips) even when it is not over it. Made by the composition
// root and handed to the palettes; observed. Main thread only.

#include <optional>

#include "foundation/observation/observed.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

class DragSessionRegistry {
public:
    enum class DragKind { paletteItem, divider, applicationPosition, bundleIdentifier, folder };

    struct ActiveDrag {
        DragKind kind = DragKind::paletteItem;
        PalettePresentationItemID itemID;

        bool operator==(const ActiveDrag&) const = default;
    };

    const std::optional<ActiveDrag>& active() const { return active_.get(); }
    void begin(ActiveDrag drag) { active_.set(std::move(drag)); }
    void end() { active_.set(std::nullopt); }

private:
    Observed<std::optional<ActiveDrag>> active_;
};

} // namespace zelmar
