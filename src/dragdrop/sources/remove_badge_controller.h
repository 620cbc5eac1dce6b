#pragma once

// RemoveBadgeController: the "Remove" indicator above an item dragged far enough out of its
// palette. The indicator is an image component of the dragging item itself (key
// "co.orvento.zelmar.drag-accessory"), centred over the icon with its bottom edge 1 point below
// the icon's top, so it moves with the pointer without a window of its own.
//
// - `prepare` renders the indicator once per drag; pointer moves re-install the components only
//   when the visibility changes. Without an icon the dragging item keeps the image it has.
// - A failed rendering leaves no badge: showing it then installs the icon and name only.
// One per drag source; main thread only.

#include <functional>
#include <optional>
#include <vector>

#include "dragdrop/images/palette_drag_image.h"
#include "foundation/geometry.h"
#include "foundation/image/image.h"
#include "platform/ui/drag_sessions.h"

namespace zelmar {

inline constexpr std::string_view kDragAccessoryComponentKey = "co.orvento.zelmar.drag-accessory";

class RemoveBadgeController {
public:
    // Renders the indicator at a backing scale; none when it cannot.
    using BadgeRenderer = std::function<std::optional<Image>(double scale)>;

    explicit RemoveBadgeController(BadgeRenderer renderBadge = {}) : renderBadge_(std::move(renderBadge)) {}

    static std::vector<platform::DraggingImageComponent>
    imageComponents(const Image& icon, const std::optional<PaletteDragNameImage>& name,
                    const std::optional<Image>& badge, Size iconSize);

    void prepare(platform::DraggingItem& item, const std::optional<Image>& icon, Size iconSize,
                 std::optional<PaletteDragNameImage> name, double scale);
    void setVisible(bool visible, platform::DraggingSession& session);
    void apply(platform::DraggingItem& item, bool visible) const;
    void reset();

    bool isVisible() const { return isVisible_; }
    const std::optional<Image>& badge() const { return badge_; }

private:
    BadgeRenderer renderBadge_;
    std::optional<Image> icon_;
    std::optional<Image> badge_;
    Size iconSize_;
    std::optional<PaletteDragNameImage> name_;
    bool isVisible_ = false;
};

} // namespace zelmar
