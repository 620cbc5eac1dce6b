#pragma once

// PaletteBadgeElements: the notification badges a palette shows, as assistive technologies see
// them: one static text per badge, named for its label, at its drawn frame. It remembers the
// badges last announced, so that the view tells assistive technologies only when a badge came,
// went or changed its label. Main thread only.

#include "palette/item_views/strip/palette_item_strip_view.h"
#include "ui/accessibility/drawn_elements_accessibility.h"

#include <QPointF>

#include <string>
#include <utility>
#include <vector>

namespace zelmar {

class PaletteBadgeElements {
public:
    // True when `badges` differ from those last announced, which they then are.
    bool announce(const std::vector<ShownNotificationBadge>& badges);

    // The badges' elements, their frames moved from the strip's coordinates by `stripOrigin`.
    static std::vector<ui::DrawnAccessibleElement> elements(const std::vector<ShownNotificationBadge>& badges,
                                                            QPointF stripOrigin);

private:
    std::vector<std::pair<PalettePresentationItemID, std::string>> announced_;
};

} // namespace zelmar
