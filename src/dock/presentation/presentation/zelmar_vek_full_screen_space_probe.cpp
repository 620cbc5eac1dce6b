/*
 * Detects full-screen Spaces by asking the registry whether a small window on each display is on
 * the active Space. A query first matches the windows to the given displays, then reads their
 * state. Occlusion changes carry no answer themselves: they only call the handler, and a new query
 * gives the result. Windows made before `start` become observed there, later ones when they are
 * created.
 */
#include "dock/presentation/presentation/zelmar_vek_full_screen_space_probe.h"

#include <cmath>

namespace zelmar {

ZelmarVekFullScreenSpaceProbe::ZelmarVekFullScreenSpaceProbe(platform::WindowRegistry& registry,
                                                             const platform::WindowServer& server)
    : registry_(registry), dockLevel_(server.dockWindowLevel()) {}

ZelmarVekFullScreenSpaceProbe::~ZelmarVekFullScreenSpaceProbe() {
    stop();
}

Rect ZelmarVekFullScreenSpaceProbe::probeFrame(const Rect& displayFrame) {
    // Rounding down gives whole-point origins, also for negative coordinates: a 1440×900 display
    // at the origin has its centre at (720, 450), so the probe sits at (719, 449).
    return {std::floor(displayFrame.midX() - 0.5), std::floor(displayFrame.midY() - 0.5), 1, 1};
}

void ZelmarVekFullScreenSpaceProbe::start(std::function<void()> onChange) {
    // A stored handler marks the probe as started; `stop` clears it, after which it can be started
    // again.
    if (onChange_) {
        return;
    }
    onChange_ = std::move(onChange);
    occlusion_ = registry_.occlusionStateChanged().connect(
        [this](platform::WindowNumber number) { noteOcclusionChange(number); });
    for (const auto& [displayRecordID, panel] : windows_) {
        observed_.insert(displayRecordID);
    }
}

void ZelmarVekFullScreenSpaceProbe::noteOcclusionChange(platform::WindowNumber number) {
    // Only the current window of an observed display speaks for it; a replaced one says nothing.
    for (const auto& [displayRecordID, panel] : windows_) {
        if (panel.number == number && observed_.contains(displayRecordID) && onChange_) {
            onChange_();
            // Returning at once keeps the loop off `windows_` after the handler, which may run a
            // query that changes the map.
            return;
        }
    }
}

std::set<Uuid> ZelmarVekFullScreenSpaceProbe::fullScreenDisplayIDs(const std::map<Uuid, Rect>& displayFrames) {
    for (auto entry = windows_.begin(); entry != windows_.end();) {
        // The identifier is copied and the iterator advanced before `close` erases the entry,
        // which would invalidate both.
        const Uuid displayRecordID = (entry++)->first;
        if (!displayFrames.contains(displayRecordID)) {
            close(displayRecordID);
        }
    }
    for (const auto& [displayRecordID, frame] : displayFrames) {
        const Rect target = probeFrame(frame);
        auto found = windows_.find(displayRecordID);
        if (found == windows_.end()) {
            Panel panel;
            panel.state.level = dockLevel_;
            panel.state.frame = target;
            panel.state.isVisible = true;
            panel.state.ignoresMouseEvents = true;
            panel.state.collectionBehavior = kCollectionBehavior;
            panel.state.isNonActivating = true;
            panel.number = registry_.registerWindow(panel.state);
            registry_.order(panel.number, platform::WindowOrdering::above);
            found = windows_.emplace(displayRecordID, panel).first;
            if (onChange_) {
                observed_.insert(displayRecordID);
            }
        } else if (!found->second.state.frame.equalTo(target)) {
            // The window keeps its number when it moves, so its observation stays valid.
            found->second.state.frame = target;
            registry_.update(found->second.number, found->second.state);
        }
    }
    std::set<Uuid> fullScreen;
    // Windows of absent displays are closed by now, so the answer holds only displays from
    // `displayFrames`.
    for (const auto& [displayRecordID, panel] : windows_) {
        if (!registry_.isOnActiveSpace(panel.number)) {
            fullScreen.insert(displayRecordID);
        }
    }
    return fullScreen;
}

void ZelmarVekFullScreenSpaceProbe::close(const Uuid& displayRecordID) {
    // `stop` passes a reference to the map's own key, so the entry is erased last and the
    // identifier is not read afterwards.
    observed_.erase(displayRecordID);
    const auto found = windows_.find(displayRecordID);
    if (found != windows_.end()) {
        registry_.unregisterWindow(found->second.number);
        windows_.erase(found);
    }
}

void ZelmarVekFullScreenSpaceProbe::stop() {
    // The handler and connection go first, so closing the windows cannot report a change.
    onChange_ = nullptr;
    occlusion_.disconnect();
    while (!windows_.empty()) {
        close(windows_.begin()->first);
    }
}

platform::WindowNumber ZelmarVekFullScreenSpaceProbe::window(const Uuid& displayRecordID) const {
    const auto found = windows_.find(displayRecordID);
    return found == windows_.end() ? 0 : found->second.number;
}

} // namespace zelmar
