#pragma once

// The stand-in for the Dock mirror's system access until it is built.
//
// - DockBadgeAccess reads the Dock's tile labels and Handoff item through the platform's Dock, and
//   only while Accessibility is trusted (it asks afresh each time). A Handoff item whose title is
//   empty after trimming is no item; its device and model come from its status label. The
//   installed application behind a Handoff title is not looked up yet, so its bundle identifier
//   and location stay unknown.
// Main thread only.

#include "dock/mirror/dock_device_labels.h"
#include "dock/mirror/zelmar_vek_dock_badge_accessing.h"

#include "platform/dock/dock.h"
#include "platform/windows/accessibility.h"

#include "foundation/text/text.h"

#include <memory>

namespace zelmar::app::stand_in {

class DockBadgeAccess final : public ZelmarVekDockBadgeAccessing {
public:
    DockBadgeAccess(std::shared_ptr<const platform::Accessibility> accessibility, std::shared_ptr<platform::Dock> dock)
        : accessibility_(std::move(accessibility)), dock_(std::move(dock)) {}

    bool isTrusted() const override { return accessibility_->isProcessTrusted(); }
    // Read at once: the Dock's labels are at hand, and the task then touches nothing of this.
    Task<ZelmarVekDockSnapshot> snapshot(DockAccessibilityDemand demand, ZelmarVekDockChange) override {
        return ready(read(demand));
    }
    bool pressHandoffItem() override { return isTrusted() && dock_->pressHandoffItem(); }
    void startObserving(DockAccessibilityDemand, ChangeHandler onChange) override {
        changes_ =
            dock_->changed().connect([onChange = std::move(onChange)] { onChange(ZelmarVekDockChange::topology()); });
    }
    void stopObserving() override { changes_ = {}; }

private:
    static Task<ZelmarVekDockSnapshot> ready(ZelmarVekDockSnapshot snapshot) { co_return snapshot; }

    ZelmarVekDockSnapshot read(DockAccessibilityDemand demand) const {
        if (!isTrusted()) {
            return ZelmarVekDockSnapshot::empty();
        }
        ZelmarVekDockSnapshot snapshot;
        if (demand.notificationBadges) {
            snapshot.badgeLabelsByBundleIdentifier = dock_->statusLabels();
        }
        if (const std::optional<platform::Dock::HandoffItem> item =
                demand.handoff ? dock_->handoffItem() : std::nullopt) {
            if (std::string name = trimmingWhitespaceAndNewlines(item->title); !name.empty()) {
                HandoffActivityDescriptor descriptor;
                descriptor.applicationName = std::move(name);
                descriptor.sourceDevice = handoffSourceDevice(item->deviceLabel);
                descriptor.sourceDeviceModelName = handoffDeviceModelName(item->deviceLabel);
                snapshot.handoffActivity = std::move(descriptor);
            }
        }
        return snapshot;
    }

    std::shared_ptr<const platform::Accessibility> accessibility_;
    std::shared_ptr<platform::Dock> dock_;
    Connection changes_;
};

} // namespace zelmar::app::stand_in
