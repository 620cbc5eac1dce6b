/*
 * Keeps the images and state of one drag and rebuilds the drag image from them. `prepare` stores
 * the icon, name, edge and scale, `applyImageComponents` puts the image on a dragging item, and
 * `update` does the same for the items of a running session when something shown has changed.
 * `components` picks the pieces from the stored flags, so those are set before it runs. `reset`
 * drops the icon, after which installing does nothing until the next `prepare`.
 */
#include "dragdrop/sources/application_position_drag_badge_controller.h"

#include "foundation/async/executors/main_thread.h"

namespace zelmar {

// For an icon 100 by 100 and a badge 20 by 20 on a left palette, x is 50 + 36 - 10 = 76 and y is
// 86 - 10 = 76; on any other edge x is 50 - 36 - 10 = 4.
Rect ApplicationPositionDragBadgeController::accessoryFrame(Size iconSize, Size badge, PaletteEdge paletteEdge) {
    const double side = paletteEdge == PaletteEdge::left ? 1 : -1;
    return {0.5 * iconSize.width + side * 0.36 * iconSize.width - 0.5 * badge.width,
            0.86 * iconSize.height - 0.5 * badge.height, badge.width, badge.height};
}

void ApplicationPositionDragBadgeController::prepare(const PaletteDragImage& image, PaletteEdge paletteEdge,
                                                     std::optional<std::int64_t> position) {
    ZELMAR_ASSERT_MAIN();
    icon_ = image.image;
    iconSize_ = image.draggingFrame.size;
    name_ = image.name;
    scale_ = image.scale;
    paletteEdge_ = paletteEdge;
    position_ = position;
}

void ApplicationPositionDragBadgeController::update(std::optional<std::int64_t> position, bool removalIntended,
                                                    bool hidesFeedback, platform::DraggingSession& session) {
    ZELMAR_ASSERT_MAIN();
    const std::optional<std::int64_t> shown = position ? position : position_;
    if (shown == position_ && removalIntended == removalIntended_ && hidesFeedback == hidesFeedback_) {
        return;
    }
    position_ = shown;
    removalIntended_ = removalIntended;
    hidesFeedback_ = hidesFeedback;
    // A renderer that returned nothing is asked again at the next change that still means removal.
    if (removalIntended_ && !removeBadge_ && renderRemoval_) {
        removeBadge_ = renderRemoval_(scale_);
    }
    session.enumerateDraggingItems(
        [&](platform::DraggingItem& item, std::size_t) { applyImageComponents(item, position_); });
}

void ApplicationPositionDragBadgeController::applyImageComponents(platform::DraggingItem& item,
                                                                  std::optional<std::int64_t> position) const {
    ZELMAR_ASSERT_MAIN();
    if (!icon_) {
        return;
    }
    // The list is built now and captured by value, so the provider still returns it after `reset`
    // or a later `update`.
    item.imageComponentsProvider = [components = components(position)] { return components; };
}

std::vector<platform::DraggingImageComponent>
ApplicationPositionDragBadgeController::components(std::optional<std::int64_t> position) const {
    // Hidden feedback wins over removal when both are set.
    if (hidesFeedback_) {
        return RemoveBadgeController::imageComponents(*icon_, name_, std::nullopt, iconSize_);
    }
    if (removalIntended_) {
        return RemoveBadgeController::imageComponents(*icon_, name_, removeBadge_, iconSize_);
    }
    std::vector<platform::DraggingImageComponent> components =
        RemoveBadgeController::imageComponents(*icon_, name_, std::nullopt, iconSize_);
    if (position && renderPosition_) {
        if (std::optional<Image> badge = renderPosition_(*position, iconSize_.width, scale_)) {
            const Rect frame = accessoryFrame(iconSize_, badge->size(), paletteEdge_);
            components.push_back({std::string(kDragAccessoryComponentKey), *std::move(badge), frame});
        }
    }
    return components;
}

void ApplicationPositionDragBadgeController::reset() {
    ZELMAR_ASSERT_MAIN();
    icon_.reset();
    name_.reset();
    position_.reset();
    removeBadge_.reset();
    iconSize_ = {};
    removalIntended_ = false;
    hidesFeedback_ = false;
}

} // namespace zelmar
