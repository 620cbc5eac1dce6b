/*
 * Builds the picture a palette drag carries and swaps the Remove badge in and out of it. The
 * prepare method stores the icon, name and rendered badge and installs the bare picture;
 * setVisible then re-applies those stored parts to the session's items, so it has an effect only
 * between prepare and reset.
 */
#include "dragdrop/sources/remove_badge_controller.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

std::vector<platform::DraggingImageComponent>
RemoveBadgeController::imageComponents(const Image& icon, const std::optional<PaletteDragNameImage>& name,
                                       const std::optional<Image>& badge, Size iconSize) {
    std::vector<platform::DraggingImageComponent> components;
    components.push_back({std::string(platform::kDraggingImageComponentIconKey), icon, Rect{{0, 0}, iconSize}});
    if (name) {
        components.push_back({std::string(platform::kDraggingImageComponentLabelKey), name->image, name->frame});
    }
    if (badge) {
        const Size size = badge->size();
        // Horizontally centred: a badge 60 by 20 over a 64-point icon gets x = (64 - 60) * 0.5 = 2
        // and y = 3 + 64 - 4 = 63. A badge wider than the icon gets a negative x and overhangs
        // both sides equally.
        components.push_back(
            {std::string(kDragAccessoryComponentKey), *badge,
             Rect{(iconSize.width - size.width) * 0.5, 3 + iconSize.height - 4, size.width, size.height}});
    }
    return components;
}

void RemoveBadgeController::prepare(platform::DraggingItem& item, const std::optional<Image>& icon, Size iconSize,
                                    std::optional<PaletteDragNameImage> name, double scale) {
    ZELMAR_ASSERT_MAIN();
    icon_ = icon;
    badge_ = renderBadge_ ? renderBadge_(scale) : std::nullopt;
    if (!badge_) {
        Loggers::items.error("Failed to render the Remove drag indicator at scale %{public}f", scale);
    }
    iconSize_ = iconSize;
    name_ = std::move(name);
    isVisible_ = false;
    // Comes last because apply reads the icon, name and size stored above.
    apply(item, false);
}

void RemoveBadgeController::setVisible(bool visible, platform::DraggingSession& session) {
    ZELMAR_ASSERT_MAIN();
    if (visible == isVisible_) {
        return;
    }
    // Flips even when no icon or badge exists, so isVisible() tells what was asked for, not what
    // is drawn.
    isVisible_ = visible;
    session.enumerateDraggingItems([&](platform::DraggingItem& item, std::size_t) { apply(item, visible); });
}

void RemoveBadgeController::apply(platform::DraggingItem& item, bool visible) const {
    ZELMAR_ASSERT_MAIN();
    if (!icon_) {
        return;
    }
    // The components are built now and captured by value, so a provider that runs after reset()
    // still has its images.
    item.imageComponentsProvider = [components = imageComponents(*icon_, name_, visible ? badge_ : std::nullopt,
                                                                 iconSize_)] { return components; };
}

void RemoveBadgeController::reset() {
    ZELMAR_ASSERT_MAIN();
    icon_.reset();
    badge_.reset();
    name_.reset();
    iconSize_ = {};
    isVisible_ = false;
}

} // namespace zelmar
