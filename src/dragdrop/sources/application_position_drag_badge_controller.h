#pragma once

// ApplicationPositionDragBadgeController: the feedback in the drag image of an application tile
// dragged to a new position: the position number badge beside the icon, the Remove indicator over
// it while a saved application's drag means removal, or nothing while the drag is over an
// application list of a settings window.
//
// - The badge stands on a point 36 % of the icon's width beside its centre (to the right on a left
//   palette, to the left on every other) and 86 % of its height up.
// - A pointer outside any position keeps the last number. The components are installed again only
//   when the number, the removal or the hidden feedback changes; the Remove indicator is rendered
//   once per drag, on the first removal.
// - Without an icon the dragging item keeps the image it has. A badge that cannot be rendered
//   leaves the icon and name only.
// - `reset` forgets the drag's images and state but keeps the edge and scale.
// One per drag source; main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "dragdrop/images/palette_drag_image.h"
#include "dragdrop/sources/remove_badge_controller.h"
#include "model/placement/palette_enumerations.h"
#include "platform/ui/drag_sessions.h"

namespace zelmar {

class ApplicationPositionDragBadgeController {
public:
    // The position badge for an icon `iconWidth` points wide at a backing scale; none when it
    // cannot be made.
    using PositionBadgeRenderer =
        std::function<std::optional<Image>(std::int64_t position, double iconWidth, double scale)>;

    ApplicationPositionDragBadgeController(PositionBadgeRenderer renderPosition = {},
                                           RemoveBadgeController::BadgeRenderer renderRemoval = {})
        : renderPosition_(std::move(renderPosition)), renderRemoval_(std::move(renderRemoval)) {}

    // Where the accessory of size `badge` lies in the dragging item's space (y up).
    static Rect accessoryFrame(Size iconSize, Size badge, PaletteEdge paletteEdge);

    // What the drag starts with; the position is the one to show first.
    void prepare(const PaletteDragImage& image, PaletteEdge paletteEdge, std::optional<std::int64_t> position);
    void update(std::optional<std::int64_t> position, bool removalIntended, bool hidesFeedback,
                platform::DraggingSession& session);
    void applyImageComponents(platform::DraggingItem& item, std::optional<std::int64_t> position) const;
    void reset();

    const std::optional<std::int64_t>& position() const { return position_; }
    bool removalIntended() const { return removalIntended_; }
    bool hidesFeedback() const { return hidesFeedback_; }
    PaletteEdge paletteEdge() const { return paletteEdge_; }
    double scale() const { return scale_; }

private:
    std::vector<platform::DraggingImageComponent> components(std::optional<std::int64_t> position) const;

    PositionBadgeRenderer renderPosition_;
    RemoveBadgeController::BadgeRenderer renderRemoval_;
    std::optional<Image> icon_;
    Size iconSize_;
    std::optional<PaletteDragNameImage> name_;
    PaletteEdge paletteEdge_ = PaletteEdge::bottom;
    double scale_ = 2.0;
    std::optional<std::int64_t> position_;
    std::optional<Image> removeBadge_;
    bool removalIntended_ = false;
    bool hidesFeedback_ = false;
};

} // namespace zelmar
