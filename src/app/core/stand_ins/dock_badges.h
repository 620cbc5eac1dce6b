#pragma once

// Stand-ins for the Dock mirror until it is built: the badge access over the platform's Dock and
// the badge monitor over any access.
//
// - DockBadgeAccess reads the Dock's tile labels and Handoff item through the platform's Dock, and
//   only while Accessibility is trusted (it asks afresh each time). A Handoff item whose title is
//   empty after trimming is no item; its device and model come from its status label. The
//   installed application behind a Handoff title is not looked up yet, so its bundle identifier
//   and location stay unknown.
// - DockBadgeMonitor keeps what the central model asks of it (what palettes show, the
//   reconciliation interval: whole seconds within 1…60, values below 2 count as 1). While some
//   demand is set and the access is trusted it observes the Dock and reads a snapshot on each
//   change; a read started before a newer one, or before `stop`, publishes nothing. What it
//   publishes (badge labels by lowercased bundle identifier, the Handoff item) is observable.
// Main thread only.

#include "app/core/stand_ins/lifecycle.h"

#include "central/central_monitors.h"
#include "dock/mirror/dock_badge_text.h"
#include "dock/mirror/dock_device_labels.h"
#include "dock/mirror/zelmar_vek_dock_badge_accessing.h"
#include "model/palettes/cells/palette_presentation_item.h"

#include "platform/dock/dock.h"
#include "platform/windows/accessibility.h"

#include "foundation/async/replaceable_task.h"
#include "foundation/observation/observed.h"
#include "foundation/text/text.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zelmar::app::stand_in {

struct DockBadgeDemand {
    bool badges = false;
    bool handoff = false;
    bool any() const { return badges || handoff; }
};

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

class DockBadgeMonitor final : public DockBadgeMonitoring {
public:
    DockBadgeMonitor(ZelmarVekDockBadgeAccessing& access, Executor& mainExecutor, double reconciliationInterval)
        : access_(access), mainExecutor_(mainExecutor), published_(std::make_shared<Published>()) {
        setReconciliationInterval(reconciliationInterval);
    }
    ~DockBadgeMonitor() override { stop(); }
    DockBadgeMonitor(const DockBadgeMonitor&) = delete;
    DockBadgeMonitor& operator=(const DockBadgeMonitor&) = delete;

    void setReconciliationInterval(double seconds) override {
        interval = seconds < 2 ? 1.0 : std::min(std::floor(seconds), 60.0);
    }
    void setDemand(bool badges, bool handoff) override {
        if (demand.badges == badges && demand.handoff == handoff) {
            return;
        }
        demand = {badges, handoff};
        updateObservation();
    }
    std::optional<HandoffActivityDescriptor> handoffActivity() const override { return published_->handoff.get(); }
    const std::map<std::string, std::string>& badgeLabelsByBundleIdentifier() const { return published_->badges.get(); }
    bool openHandoffItem() override {
        ++handoffOpenRequests;
        if (access_.pressHandoffItem()) {
            return true;
        }
        requestRefresh(ZelmarVekDockChange::values());
        return false;
    }
    bool mirrorsNotificationBadges() const override { return demand.badges; }
    void refreshBadgeValues() override {
        ++badgeRefreshRequests;
        requestRefresh(ZelmarVekDockChange::values());
    }
    // Asked for every cell of every painted frame: with no label published (the usual case) it
    // answers without copying the cell's identifier.
    std::optional<std::string> badgeLabel(const PalettePresentationItem& item,
                                          const PaletteConfiguration&) const override {
        const std::map<std::string, std::string>& labels = badgeLabelsByBundleIdentifier();
        if (labels.empty()) {
            return std::nullopt;
        }
        const std::optional<std::string> identifier = item.applicationBundleIdentifier();
        if (!identifier) {
            return std::nullopt;
        }
        const auto found = labels.find(lowercased(*identifier));
        return found == labels.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    // Observes the Dock while something is shown and the access is trusted; otherwise stops and
    // shows nothing.
    void updateObservation() {
        ++observationUpdates;
        if (demand.any() && access_.isTrusted()) {
            if (!lifecycle.isActive()) {
                lifecycle.start();
                access_.startObserving(accessibilityDemand(),
                                       [this](ZelmarVekDockChange change) { requestRefresh(std::move(change)); });
            }
            requestRefresh(ZelmarVekDockChange::topology());
        } else {
            endObservation();
        }
    }
    void requestRefresh(ZelmarVekDockChange change) {
        if (!lifecycle.isActive()) {
            return;
        }
        refresh_.start(mainExecutor_,
                       publish(published_, ++published_->generation, access_.snapshot(accessibilityDemand(), change)));
    }
    void stop() {
        demand = {};
        endObservation();
    }

    double interval = 10;
    DockBadgeDemand demand;
    int observationUpdates = 0;
    int handoffOpenRequests = 0;
    int badgeRefreshRequests = 0;
    Lifecycle lifecycle;

private:
    struct Published {
        Observed<std::map<std::string, std::string>> badges;
        Observed<std::optional<HandoffActivityDescriptor>> handoff;
        std::uint64_t generation = 0;
    };

    static Task<void> publish(std::weak_ptr<Published> into, std::uint64_t generation,
                              Task<ZelmarVekDockSnapshot> reading) {
        const ZelmarVekDockSnapshot snapshot = co_await std::move(reading);
        const std::shared_ptr<Published> published = into.lock();
        if (!published || published->generation != generation) {
            co_return;
        }
        std::map<std::string, std::string> badges;
        for (const auto& [identifier, label] : snapshot.badgeLabelsByBundleIdentifier) {
            if (std::optional<std::string> text = dockBadgeText(label)) {
                badges.emplace(lowercased(identifier), std::move(*text));
            }
        }
        published->badges.set(std::move(badges));
        published->handoff.set(snapshot.handoffActivity);
    }

    DockAccessibilityDemand accessibilityDemand() const { return {demand.badges, demand.handoff}; }

    void endObservation() {
        if (lifecycle.isActive()) {
            access_.stopObserving();
            lifecycle.stop();
        }
        refresh_.cancel();
        ++published_->generation;
        published_->badges.set({});
        published_->handoff.set(std::nullopt);
    }

    ZelmarVekDockBadgeAccessing& access_;
    Executor& mainExecutor_;
    std::shared_ptr<Published> published_;
    ReplaceableTask refresh_;
};

} // namespace zelmar::app::stand_in
