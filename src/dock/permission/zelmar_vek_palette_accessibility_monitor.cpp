/*
 * Reduces palettes and displays to a comparable snapshot and asks for permission when a changed
 * snapshot contains a feature that needs it. `update` drives this: `inputsOf` builds the snapshot,
 * `featuresOf` and `joinedList` turn it into the text shown, and `request` waits in a spawned
 * task. `requestID_` links the two sides: `update` sets or clears it, and a task whose identifier
 * no longer matches ends without calling back.
 */
#include "dock/permission/zelmar_vek_palette_accessibility_monitor.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/localized_strings.h"

#include <algorithm>
#include <set>

namespace zelmar {

std::shared_ptr<ZelmarVekPaletteAccessibilityMonitor>
ZelmarVekPaletteAccessibilityMonitor::create(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions,
                                             Executor& mainExecutor, std::function<void()> showWarning,
                                             std::function<void()> accessGranted) {
    return std::shared_ptr<ZelmarVekPaletteAccessibilityMonitor>(new ZelmarVekPaletteAccessibilityMonitor(
        std::move(permissions), mainExecutor, std::move(showWarning), std::move(accessGranted)));
}

ZelmarVekPaletteAccessibilityMonitor::ZelmarVekPaletteAccessibilityMonitor(
    std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions, Executor& mainExecutor,
    std::function<void()> showWarning, std::function<void()> accessGranted)
    : permissions_(std::move(permissions)), mainExecutor_(mainExecutor), showWarning_(std::move(showWarning)),
      accessGranted_(std::move(accessGranted)) {}

// The task holds only a weak pointer to the monitor, so it can outlive it; the cancel ends a wait
// whose result nobody would receive.
ZelmarVekPaletteAccessibilityMonitor::~ZelmarVekPaletteAccessibilityMonitor() {
    if (requestTask_) {
        requestTask_->cancel();
    }
}

ZelmarVekPaletteAccessibilityMonitor::Inputs
ZelmarVekPaletteAccessibilityMonitor::inputsOf(const std::vector<PaletteConfiguration>& palettes,
                                               const std::vector<AttachedDisplay>& displays) {
    Inputs inputs;
    // Two displays with one record: the first listed one counts.
    for (const AttachedDisplay& display : displays) {
        inputs.displays.try_emplace(display.recordID, display.configuration);
    }
    for (const PaletteConfiguration& palette : palettes) {
        PaletteRequirements requirements;
        requirements.displayScope = palette.includesRunningApplications ? palette.runningApplicationDisplayScope
                                                                        : RunningApplicationDisplayScope::all;
        requirements.dockDemand = {palette.showsRunningApplicationNotificationBadges, palette.showsHandoffActivities};
        // Palettes without a need stay out of the snapshot, so editing them leaves it equal and
        // asks nothing. The displays are always part of it, so a changed frame or scale makes a
        // new snapshot.
        if (requirements.displayScope == RunningApplicationDisplayScope::all && !requirements.dockDemand.any()) {
            continue;
        }
        std::set<Uuid> targets;
        switch (palette.displayMode) {
        case PaletteDisplayMode::thisDisplay:
            targets = {palette.singleDisplayRecordID};
            break;
        case PaletteDisplayMode::multipleDisplays:
            // An empty selection of several displays falls back to the single display.
            targets = palette.multipleDisplayRecordIDs.empty() ? std::set<Uuid>{palette.singleDisplayRecordID}
                                                               : palette.multipleDisplayRecordIDs;
            break;
        case PaletteDisplayMode::everyDisplay:
            break;
        }
        // Walking the attached displays, not the targets, drops targets that are detached: with
        // targets A and C and displays A and B attached, only A gets an entry.
        for (const auto& [recordID, configuration] : inputs.displays) {
            if (palette.displayMode == PaletteDisplayMode::everyDisplay || targets.contains(recordID)) {
                inputs.palettes[PaletteInstanceID{palette.id, recordID}] = requirements;
            }
        }
    }
    return inputs;
}

std::vector<std::string> ZelmarVekPaletteAccessibilityMonitor::featuresOf(const Inputs& inputs) {
    const auto any = [&](auto uses) {
        return std::any_of(inputs.palettes.begin(), inputs.palettes.end(),
                           [&](const auto& entry) { return uses(entry.second); });
    };
    std::vector<std::string> features;
    if (any([](const PaletteRequirements& r) { return r.displayScope != RunningApplicationDisplayScope::all; })) {
        features.push_back(localizedString("showing apps by display"));
    }
    if (any([](const PaletteRequirements& r) { return r.dockDemand.notificationBadges; })) {
        features.push_back(localizedString("notification badges"));
    }
    if (any([](const PaletteRequirements& r) { return r.dockDemand.handoff; })) {
        features.push_back(localizedString("Handoff activities"));
    }
    return features;
}

std::string ZelmarVekPaletteAccessibilityMonitor::joinedList(const std::vector<std::string>& items) {
    std::string joined;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (index > 0) {
            // The separator goes before each item but the first. With three items, index 1 gets ",
            // " and index 2 gets ", and "; with two, index 1 gets " and ".
            joined += items.size() == 2 ? " and " : (index + 1 == items.size() ? ", and " : ", ");
        }
        joined += items[index];
    }
    return joined;
}

std::optional<TaskHandle<void>>
ZelmarVekPaletteAccessibilityMonitor::update(const std::vector<PaletteConfiguration>& palettes,
                                             const std::vector<AttachedDisplay>& displays) {
    Inputs inputs = inputsOf(palettes, displays);
    // On the first call `previousInputs_` is empty and differs from any snapshot, so the rest runs
    // even when there are no palettes.
    if (previousInputs_ == inputs) {
        return requestTask_;
    }
    const std::vector<std::string> features = featuresOf(inputs);
    // Stored before the outcome is known, so a refusal or an early return below still counts as an
    // answer for these inputs. The features are taken first because the snapshot is moved from
    // here.
    previousInputs_ = std::move(inputs);
    if (features.empty()) {
        // Clearing the identifier along with the cancel makes the ending task fail its check in
        // `request`, so neither callback runs.
        if (requestTask_) {
            requestTask_->cancel();
        }
        requestTask_.reset();
        requestID_.reset();
        return std::nullopt;
    }
    // A request is already waiting, so changed inputs are remembered but open no second one.
    if (requestID_) {
        return requestTask_;
    }
    // Neither callback runs on this path. If trust is lost later, nothing is asked until the
    // inputs change again.
    if (permissions_->isTrusted()) {
        return std::nullopt;
    }
    const Uuid id = Uuid::random();
    requestTask_ = spawn(mainExecutor_, request(weak_from_this(), permissions_, id, joinedList(features)));
    requestID_ = id;
    return requestTask_;
}

Task<void>
ZelmarVekPaletteAccessibilityMonitor::request(std::weak_ptr<ZelmarVekPaletteAccessibilityMonitor> weak,
                                              std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions,
                                              Uuid id, std::string features) {
    ZelmarVekAccessibilityPermissionPurpose purpose = ZelmarVekAccessibilityPermissionPurpose::savedPalettes(features);
    const Expected<void, Error> authorized =
        co_await ZelmarVekAccessibilityPermissionCoordinator::authorize(permissions, std::move(purpose));
    // A failure does not end the function: the callback below is chosen by trust, not by this
    // result, so a refusal leads to the warning unless access has been granted in the meantime.
    if (!authorized && !isCancellation(authorized.error())) {
        Loggers::windows.error("Could not authorize saved palette features: %{public}@",
                               authorized.error().debugDescription());
    }
    const std::shared_ptr<ZelmarVekPaletteAccessibilityMonitor> monitor = weak.lock();
    // An empty `requestID_` also differs from `id`, so a request that `update` has dropped stops
    // here.
    if (!monitor || monitor->requestID_ != id) {
        co_return;
    }
    if (!currentTaskIsCancelled()) {
        if (permissions->isTrusted()) {
            if (monitor->accessGranted_) {
                monitor->accessGranted_();
            }
        } else if (monitor->showWarning_) {
            monitor->showWarning_();
        }
    }
    // The callbacks may call `update`, which can drop this request or start another, so the fields
    // are cleared only if they still belong to this one.
    if (monitor->requestID_ == id) {
        monitor->requestID_.reset();
        monitor->requestTask_.reset();
    }
}

} // namespace zelmar
