#include "running/windows/running_application_window.h"

namespace zelmar {

namespace {

// Windows this small are markers and helpers, not windows a user works in.
constexpr double kMinimumWindowExtent = 3;
// An overlap this large, or covering half the window, puts the window on the display.
constexpr double kMinimumOverlap = 10;
constexpr double kMinimumOverlapShare = 0.5;
// Strips at the top of a display that are the menu bar's own furniture.
constexpr double kMenuBarSlack = 2;
constexpr double kMenuBarlessStripHeight = 32;

bool takesPart(const RunningApplicationWindow& window, const std::set<std::uint32_t>& observed) {
    if (window.processIdentifier <= 0 || window.frame.width() <= kMinimumWindowExtent ||
        window.frame.height() <= kMinimumWindowExtent) {
        return false;
    }
    if (window.isVisible) {
        return true;
    }
    if (window.isOpen) {
        return *window.isOpen;
    }
    return window.id && observed.contains(*window.id);
}

bool showsOn(const RunningApplicationWindow& window, const RunningApplicationWindowDisplay& display) {
    if (!window.frame.intersects(display.frame)) {
        return false;
    }
    const Rect overlap = window.frame.intersection(display.frame);
    const bool wideEnough =
        overlap.width() >= kMinimumOverlap || overlap.width() >= kMinimumOverlapShare * window.frame.width();
    const bool tallEnough =
        overlap.height() >= kMinimumOverlap || overlap.height() >= kMinimumOverlapShare * window.frame.height();
    if (!wideEnough || !tallEnough) {
        return false;
    }
    if (window.frame.minY() != display.frame.minY()) {
        return true;
    }
    if (window.frame.height() <= display.menuBarHeight + kMenuBarSlack) {
        return false;
    }
    const bool menuBarlessStrip =
        display.menuBarHeight == 0 && !window.isVisible && window.frame.height() <= kMenuBarlessStripHeight &&
        window.frame.minX() == display.frame.minX() && window.frame.width() == display.frame.width();
    return !menuBarlessStrip;
}

void rememberVisibility(const std::vector<RunningApplicationWindow>& windows, std::set<std::uint32_t>& observed) {
    for (const RunningApplicationWindow& window : windows) {
        if (!window.isVisible && window.isOpen == false && window.id) {
            observed.erase(*window.id);
        }
    }
    for (const RunningApplicationWindow& window : windows) {
        if (window.isVisible && window.id) {
            observed.insert(*window.id);
        }
    }
}

void trimObserved(const std::vector<RunningApplicationWindow>& windows, std::set<std::uint32_t>& observed) {
    if (observed.size() <= kObservedVisibleWindowLimit) {
        return;
    }
    std::set<std::uint32_t> existing;
    for (const RunningApplicationWindow& window : windows) {
        if (window.id && observed.contains(*window.id)) {
            existing.insert(*window.id);
        }
    }
    observed = std::move(existing);
}

} // namespace

std::set<std::int32_t> RunningApplicationWindowPollingConfiguration::monitoredProcessIdentifiers(
    const std::vector<RunningApplicationDescriptor>& descriptors) {
    std::set<std::int32_t> result;
    for (const RunningApplicationDescriptor& descriptor : descriptors) {
        if (descriptor.hasLiveProcess && !descriptor.isRunningInBackground) {
            result.insert(descriptor.id.processIdentifier);
        }
    }
    return result;
}

RunningApplicationWindowSnapshot
makeRunningApplicationWindowSnapshot(const std::vector<RunningApplicationWindow>& windows,
                                     const std::vector<RunningApplicationWindowDisplay>& displays,
                                     std::set<std::uint32_t>& windowIDsObservedVisible) {
    RunningApplicationWindowSnapshot snapshot;
    auto& byDisplay = snapshot.processVisibilityByDisplayRecordID;
    for (const RunningApplicationWindowDisplay& display : displays) {
        byDisplay.try_emplace(display.displayRecordID);
    }
    rememberVisibility(windows, windowIDsObservedVisible);
    std::set<Uuid> seenRecords;
    for (const RunningApplicationWindow& window : windows) {
        if (!takesPart(window, windowIDsObservedVisible)) {
            continue;
        }
        seenRecords.clear();
        for (const RunningApplicationWindowDisplay& display : displays) {
            // A record listed twice counts with its first display only.
            if (!seenRecords.insert(display.displayRecordID).second || !showsOn(window, display)) {
                continue;
            }
            bool& visible =
                byDisplay[display.displayRecordID].try_emplace(window.processIdentifier, false).first->second;
            visible = visible || window.isVisible;
        }
    }
    trimObserved(windows, windowIDsObservedVisible);
    return snapshot;
}

} // namespace zelmar
