/*
 * Finds the sheet that holds up a quit by following parent and sheet numbers through a window
 * list, has it revealed, and then passes the request on. The reveal comes first so that the sheet
 * is in view when the platform takes up the request.
 */
#include "app/core/shell/zelmar_application.h"

#include <algorithm>

namespace zelmar::app {

namespace {

// Points into `windows`, so the result is valid only while that list is unchanged; null when
// absent.
const TerminationWindow* find(const std::vector<TerminationWindow>& windows, platform::WindowNumber number) {
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [number](const TerminationWindow& window) { return window.number == number; });
    return found != windows.end() ? &*found : nullptr;
}

} // namespace

std::optional<TerminationWindow> blockingTerminationSheet(const std::vector<TerminationWindow>& windows) {
    const auto blocking = std::find_if(windows.begin(), windows.end(), [&windows](const TerminationWindow& window) {
        if (!window.preventsApplicationTerminationWhenModal || !window.sheetParent) {
            return false;
        }
        // Both links must agree: a parent missing from the list, or showing another sheet, does
        // not count.
        const TerminationWindow* parent = find(windows, *window.sheetParent);
        return parent && parent->attachedSheet == window.number;
    });
    if (blocking == windows.end()) {
        return std::nullopt;
    }
    // If sheet 2 on window 1 is found and itself carries sheet 3, the walk ends at 3.
    TerminationWindow sheet = *blocking;
    // A chain of sheets cannot be longer than the list; a list that loops stops there.
    for (std::size_t step = 0; step < windows.size() && sheet.attachedSheet; ++step) {
        const TerminationWindow* next = find(windows, *sheet.attachedSheet);
        if (!next) {
            break;
        }
        sheet = *next;
    }
    return sheet;
}

void ZelmarApplication::terminate() {
    if (environment_.windows && environment_.revealSheet) {
        if (const std::optional<TerminationWindow> sheet = blockingTerminationSheet(environment_.windows())) {
            environment_.revealSheet(*sheet);
        }
    }
    if (environment_.terminate) {
        environment_.terminate();
    }
}

} // namespace zelmar::app
