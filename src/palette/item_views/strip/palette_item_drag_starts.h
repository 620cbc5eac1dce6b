#pragma once

// Which drag a palette cell starts when the pointer is dragged from it, decided when the cell is
// built. Outside edit mode applications offer the bundle identifier their drags carry
// (`dragBundleIdentifier`, taken only while a drop view for it is on screen) and folders and
// volumes their folder; in edit mode dividers, pinned items and the positions of running or saved
// applications move. The drag sources themselves
// belong to drag and drop, which starts the sessions (`PaletteItemDragStarter`). Pure.

#include <optional>
#include <string>

#include "model/palettes/cells/palette_presentation_item.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

enum class PaletteItemDragKind { bundleIdentifier, directory, divider, applicationPosition, item };

struct PaletteItemDragStart {
    PaletteItemDragKind kind = PaletteItemDragKind::item;
    // The application of a bundle-identifier or application-position drag.
    std::optional<std::string> bundleIdentifier;

    bool operator==(const PaletteItemDragStart&) const = default;
};

// `isOrderedItem`: the cell is among the model's ordered presentation items.
std::optional<PaletteItemDragStart> dragStartAction(const PalettePresentationItem& cell, bool isEditing,
                                                    const PaletteConfiguration& configuration, bool isOrderedItem);

// Where the drag sources of drag and drop take over.
class PaletteItemDragStarter {
public:
    virtual ~PaletteItemDragStarter() = default;
    virtual void beginDrag(const PaletteItemDragStart& drag, const PalettePresentationItem& cell) = 0;
};

} // namespace zelmar
