#pragma once

// DisabledDockBadgeAccess: the Dock badge access of a program that does not observe the Dock (a
// test host, or a host without a Dock): never trusted, its snapshots are empty, it presses no
// Handoff item and observes nothing.

#include "dock/mirror/zelmar_vek_dock_badge_accessing.h"

namespace zelmar {

class DisabledDockBadgeAccess final : public ZelmarVekDockBadgeAccessing {
public:
    bool isTrusted() const override { return isTrusted_; }
    Task<ZelmarVekDockSnapshot> snapshot(DockAccessibilityDemand, ZelmarVekDockChange) override {
        co_return ZelmarVekDockSnapshot::empty();
    }
    bool pressHandoffItem() override { return false; }
    void startObserving(DockAccessibilityDemand, ChangeHandler) override {}
    void stopObserving() override {}

private:
    bool isTrusted_ = false;
};

} // namespace zelmar
