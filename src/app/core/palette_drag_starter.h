#pragma once

// PaletteDragStarter: where a palette's cells hand a drag gesture to drag and drop. For a pinned
// item or a divider in edit mode it makes the drag source with the palette's model, drop state and
// window frame, draws the cell's drag image where the cell is on screen (an item's icon or outline
// with its name, a divider's line) and starts the session at the pointer. Outside edit mode a folder
// or volume drags its folder out to other applications. In edit mode the tile of a running or saved
// application moves among the palette's application positions, asking the strip's geometry where
// each pointer location falls; outside it an application tile drags its bundle identifier into an
// application list of a settings window while one can take it. One per palette window; main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "dragdrop/sources/application_bundle_identifier_drag_source.h"
#include "dragdrop/sources/application_position_drag_source.h"
#include "dragdrop/sources/palette_item_drag_source.h"
#include "palette/drag_images/palette_drag_image_renderer.h"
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
        const views::PaletteDragImageRenderer* images = nullptr;
        // The appearance the palette's views draw in.
        std::function<ItemCustomizationAppearance()> appearance;
        std::function<Rect()> paletteFrame;
        RemoveBadgeController::BadgeRenderer renderBadge;
        ApplicationPositionDragBadgeController::PositionBadgeRenderer renderPositionBadge;
        // The settings windows' application lists an application tile may be dragged into.
        const ApplicationBundleIdentifierDropViews* applicationLists = nullptr;
    };

    // Where the strip's content lies as it was drawn last: its origin on screen (y up) and the
    // metrics it was laid out with.
    struct StripGeometry {
        Point contentOriginInScreen;
        PaletteMetrics metrics;
    };

    explicit PaletteDragStarter(Inputs inputs) : inputs_(std::move(inputs)) {}

    // Where a displayed cell lies on screen, and the backing scale of the view's window (none
    // without a window); set once the palette's view exists.
    void setCellView(std::function<std::optional<Rect>(const PalettePresentationItemID&)> cellFrame,
                     std::function<std::optional<double>()> windowScale) {
        cellFrame_ = std::move(cellFrame);
        windowScale_ = std::move(windowScale);
    }
    // None before the strip was drawn on screen.
    void setStripGeometry(std::function<std::optional<StripGeometry>()> geometry) {
        stripGeometry_ = std::move(geometry);
    }

    void beginDrag(const PaletteItemDragStart& drag, const PalettePresentationItem& cell) override;

private:
    std::optional<PaletteDragSourceContext> context() const;
    // A folder or volume dragged out to other applications as its file URL.
    void beginDirectoryDrag(const PaletteDragSourceContext& source, const PalettePresentationItem& cell,
                            const platform::InputEvent& event, const PaletteDragImage& image);
    void beginApplicationPositionDrag(PaletteDragSourceContext source, const PalettePresentationItem& cell,
                                      std::string bundleIdentifier, const platform::InputEvent& event,
                                      const PaletteDragImage& image);
    platform::InputEvent startingEvent() const;

    Inputs inputs_;
    std::function<std::optional<Rect>(const PalettePresentationItemID&)> cellFrame_;
    std::function<std::optional<double>()> windowScale_;
    std::function<std::optional<StripGeometry>()> stripGeometry_;
};

} // namespace zelmar::app
