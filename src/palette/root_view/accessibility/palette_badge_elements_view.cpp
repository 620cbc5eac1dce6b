/*
 * Tells whether the shown badges differ from the list announced before, and builds the accessible
 * elements that describe them; the two are independent, so building elements leaves the remembered
 * list alone.
 */
#include "palette/root_view/accessibility/palette_badge_elements_view.h"

#include "palette/item_views/badges/dock_badge_view.h"

#include <algorithm>

namespace zelmar {

bool PaletteBadgeElements::announce(const std::vector<ShownNotificationBadge>& badges) {
    // Length and order count as well as contents: going from badges A, B to A alone, or to B, A,
    // is a change. Frames are left out, so a badge that merely moved gives false.
    const bool same = std::equal(badges.begin(), badges.end(), announced_.begin(), announced_.end(),
                                 [](const ShownNotificationBadge& badge, const auto& announced) {
                                     return badge.id == announced.first && badge.label == announced.second;
                                 });
    if (same) {
        return false;
    }
    announced_.clear();
    for (const ShownNotificationBadge& badge : badges) {
        announced_.emplace_back(badge.id, badge.label);
    }
    return true;
}

std::vector<ui::DrawnAccessibleElement>
PaletteBadgeElements::elements(const std::vector<ShownNotificationBadge>& badges, QPointF stripOrigin) {
    std::vector<ui::DrawnAccessibleElement> elements;
    for (const ShownNotificationBadge& badge : badges) {
        ui::DrawnAccessibleElement element;
        element.key = "notificationBadge:" + badge.id.description();
        element.role = QAccessible::StaticText;
        element.name = notificationBadgeAccessibilityName(badge.label);
        element.frame = badge.frame.translated(stripOrigin);
        elements.push_back(std::move(element));
    }
    return elements;
}

} // namespace zelmar
