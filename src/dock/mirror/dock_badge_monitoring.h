#pragma once

// The Dock mirror as the central model and the palette views see it: notification badges and the
// Handoff item, read only while a palette shows them. Main thread only.

#include "model/palettes/cells/handoff_activity_descriptor.h"
#include "model/palettes/dock_accessibility_demand.h"

#include <optional>
#include <string>

namespace zelmar {

struct PaletteConfiguration;
struct PalettePresentationItem;

class DockBadgeMonitoring {
public:
    virtual ~DockBadgeMonitoring() = default;
    // Whole seconds of the value reconciliation, from the global polling setting.
    virtual void setReconciliationInterval(double seconds) = 0;
    virtual void setDemand(DockAccessibilityDemand demand) = 0;
    virtual std::optional<HandoffActivityDescriptor> handoffActivity() const = 0;
    // Asks the Dock to open the Handoff item it offers; false when it could not.
    virtual bool openHandoffItem() { return false; }
    // Whether some palette shows notification badges, as the last demand said.
    virtual bool mirrorsNotificationBadges() const { return false; }
    // Asks the Dock for its badge values again.
    virtual void refreshBadgeValues() {}
    // The Dock's badge text for the cell's application in that palette; none without one.
    virtual std::optional<std::string> badgeLabel(const PalettePresentationItem&, const PaletteConfiguration&) const {
        return std::nullopt;
    }
};

} // namespace zelmar
