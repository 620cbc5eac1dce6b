#pragma once

// DockAccessibilityDemand: which Dock-mirroring features the palettes need. The Dock's badges and
// Handoff item are read only while at least one flag is set; an unchanged demand changes nothing.

namespace zelmar {

struct DockAccessibilityDemand {
    // Some palette on some display shows notification badges.
    bool notificationBadges = false;
    // Some palette on some display shows Handoff activities.
    bool handoff = false;

    bool any() const { return notificationBadges || handoff; }
    bool operator==(const DockAccessibilityDemand&) const = default;
};

} // namespace zelmar
