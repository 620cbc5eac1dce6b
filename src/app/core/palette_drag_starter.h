#pragma once

// PaletteDragStarter: where a palette's cells hand a drag gesture to drag and drop. For a pinned
// item or a divider in edit mode it makes the drag source with the palette's model, drop state and
// window frame, draws the cell's drag image (its icon from the icon cache, at the cell's icon frame
// on screen) and starts the session at the pointer. One per palette window; main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "dragdrop/sources/palette_item_drag_source.h"
#include "icons/cache/item_icon_cache.h"
#include "palette/item_views/strip/palette_item_drag_starts.h"
#include "platform/host.h"

namespace zelmar {
class ZelmarModel;
}

namespace zelmar::app {

class PaletteDragStarter final : public PaletteItemDragStarter {
public:
    struct Inputs {
        std::weak_ptr<PaletteModel> palette;
        std::weak_ptr<ZelmarModel> appModel;
        std::shared_ptr<PaletteDropState> dropState;
        DragSessionRegistry* registry = nullptr;
        InternalDragCursorController* cursor = nullptr;
        const platform::Host* host = nullptr;
        ItemIconCache* icons = nullptr;
        std::function<Rect()> paletteFrame;
        RemoveBadgeController::BadgeRenderer renderBadge;
    };

    explicit PaletteDragStarter(Inputs inputs) : inputs_(std::move(inputs)) {}

    // Where a displayed cell lies on screen; set once the palette's view exists.
    void setCellFrame(std::function<std::optional<Rect>(const PalettePresentationItemID&)> cellFrame) {
        cellFrame_ = std::move(cellFrame);
    }

    void beginDrag(const PaletteItemDragStart& drag, const PalettePresentationItem& cell) override;

private:
    std::optional<PaletteDragSourceContext> context() const;
    platform::InputEvent startingEvent() const;

    Inputs inputs_;
    std::function<std::optional<Rect>(const PalettePresentationItemID&)> cellFrame_;
};

} // namespace zelmar::app
