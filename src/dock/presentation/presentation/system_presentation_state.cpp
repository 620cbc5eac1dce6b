/*
 * Works out which displays are covered by presenting windows, carrying a record of covering
 * windows from one evaluation to the next. `update` filters the windows, compares each with the
 * old record and the current request, and builds a new record that replaces the old one. Its
 * answer therefore depends on earlier calls as well as on its arguments. The other methods read or
 * trim the same two fields.
 */
#include "dock/presentation/presentation/system_presentation_state.h"

#include "platform/apps/application.h"
#include "platform/windows/window_server.h"

#include <cmath>

namespace zelmar {
namespace {

bool isCountable(const RunningApplicationWindow& window) {
    static const std::int32_t normalLevel = platform::windowLevel(platform::WindowLevelKey::normal);
    const double width = window.frame.width();
    const double height = window.frame.height();
    // An unknown open state counts as open, but an unknown level does not count. `update`
    // dereferences `window.id` relying on this test.
    return window.id && window.isOpen.value_or(true) && window.layer && *window.layer >= normalLevel &&
           std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

// Neither empty, null nor infinite.
bool isUsableDisplayFrame(const Rect& frame) {
    return !frame.isEmpty() && std::isfinite(frame.origin.x) && std::isfinite(frame.origin.y) &&
           std::isfinite(frame.size.width) && std::isfinite(frame.size.height);
}

} // namespace

bool presentationOptionsHideDock(std::uint64_t options) {
    using platform::SystemPresentationOptions;
    // Either hiding option is enough, but the full-screen option overrides both.
    return (options & (SystemPresentationOptions::autoHideDock | SystemPresentationOptions::hideDock)) != 0 &&
           (options & SystemPresentationOptions::fullScreen) == 0;
}

std::set<Uuid> SystemPresentationState::update(std::uint64_t options,
                                               std::optional<std::int32_t> frontmostProcessIdentifier,
                                               const std::vector<RunningApplicationWindow>& windows,
                                               const std::vector<RunningApplicationWindowDisplay>& displays) {
    const std::optional<std::int32_t> requesting =
        frontmostProcessIdentifier && presentationOptionsHideDock(options) ? frontmostProcessIdentifier : std::nullopt;
    requestingProcessIdentifier = requesting;
    // The new record is filled beside the old one, which the loop still searches. A window that no
    // longer covers a display drops out by not being copied.
    std::map<std::int32_t, std::set<std::uint32_t>> recorded;
    std::set<Uuid> covered;
    for (const RunningApplicationWindow& window : windows) {
        if (!isCountable(window)) {
            continue;
        }
        const auto previous = windowIDsByProcess.find(window.processIdentifier);
        const bool wasRecorded = previous != windowIDsByProcess.end() && previous->second.contains(*window.id);
        const bool presents = requesting && window.isVisible && window.processIdentifier == *requesting;
        if (!presents && !wasRecorded) {
            continue;
        }
        // A negative inset grows the frame: a window at (0, 1) of 1440×899 becomes (-1, 0) of
        // 1442×901 and so contains a 1440×900 display at the origin.
        const Rect grown = window.frame.insetBy(-1, -1);
        for (const RunningApplicationWindowDisplay& display : displays) {
            if (!isUsableDisplayFrame(display.frame) || !grown.contains(display.frame)) {
                continue;
            }
            // A hidden window already on record stays there without marking the display, so it
            // counts again once visible.
            recorded[window.processIdentifier].insert(*window.id);
            if (window.isVisible) {
                covered.insert(display.displayRecordID);
            }
        }
    }
    windowIDsByProcess = std::move(recorded);
    return covered;
}

std::set<std::int32_t> SystemPresentationState::trackedProcesses() const {
    std::set<std::int32_t> processes;
    for (const auto& [process, windows] : windowIDsByProcess) {
        processes.insert(process);
    }
    if (requestingProcessIdentifier) {
        processes.insert(*requestingProcessIdentifier);
    }
    return processes;
}

void SystemPresentationState::forget(std::int32_t processIdentifier) {
    windowIDsByProcess.erase(processIdentifier);
    // An empty request compares unequal to any identifier, so only a matching request is cleared.
    if (requestingProcessIdentifier == processIdentifier) {
        requestingProcessIdentifier.reset();
    }
}

} // namespace zelmar
