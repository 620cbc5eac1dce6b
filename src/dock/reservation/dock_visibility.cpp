/*
 * Turns readings of the Dock's windows, supplied by the caller as functions, into two answers:
 * when the windows have left the screen, and which display an auto-hidden Dock belongs to. The
 * wait throws its failures, while the lookup returns them as an error value. The lookup asks for
 * the auto-hide state, then the on-screen state, then the frames, and stops at the first reading
 * that settles the answer. No state is kept between calls.
 */
#include "dock/reservation/dock_visibility.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

#include <cmath>
#include <set>
#include <string>

namespace zelmar {

Error ZelmarVekDockVisibility::error(Failure failure) {
    switch (failure) {
    case Failure::timeout:
        return Error::cocoa(2, "The macOS Dock has not finished hiding.");
    case Failure::hiddenDisplayUnavailable:
        return Error::cocoa(3, "Could not locate the hidden macOS Dock for menu concealment.");
    // Leaves the switch to share the last return, which also gives the function a result for a
    // value outside the enum.
    case Failure::windowListUnavailable:
        break;
    }
    return Error::cocoa(1, "Could not verify that the macOS Dock finished hiding.");
}

Task<void> ZelmarVekDockVisibility::waitUntilHidden(Clock& clock, bool menu, WindowsOnScreen windowsOnScreen) {
    // Fixed once, so time spent in slow readings counts towards the three seconds.
    const ContinuousInstant deadline = clock.continuousNow() + std::chrono::seconds(3);
    while (true) {
        checkCancellation();
        const Expected<bool, Error> onScreen = windowsOnScreen();
        if (!onScreen) {
            Loggers::dock.error("Could not read native Dock window metadata, menu=%{bool,public}d", menu);
            throw error(Failure::windowListUnavailable);
        }
        if (!*onScreen) {
            Loggers::dock.debug("Native Dock windows have finished hiding, menu=%{bool,public}d", menu);
            co_return;
        }
        // Tested after the reading, so a Dock already gone succeeds even when that reading ended
        // past the deadline.
        if (clock.continuousNow() >= deadline) {
            Loggers::dock.error(
                "Timed out waiting for native Dock windows to leave the onscreen list, menu=%{bool,public}d", menu);
            throw error(Failure::timeout);
        }
        co_await sleepUntil(clock, clock.continuousNow() + std::chrono::milliseconds(25));
    }
}

Expected<std::optional<DisplaySnapshot>, Error>
ZelmarVekDockVisibility::hiddenDockDisplay(const HiddenDockReading& reading,
                                           const std::vector<DisplaySnapshot>& displays) {
    // A reading without an auto-hide function counts as unreadable, which is an error and not the
    // same as auto-hide being off.
    const std::optional<bool> autoHides = reading.autoHideEnabled ? reading.autoHideEnabled() : std::nullopt;
    if (!autoHides) {
        Loggers::dock.error("Could not read native Dock auto-hide state before menu concealment");
        return unexpected(error(Failure::hiddenDisplayUnavailable));
    }
    // An empty optional is a success here: there is no hidden Dock to look for.
    if (!*autoHides) {
        return std::optional<DisplaySnapshot>();
    }
    const Expected<bool, Error> onScreen = reading.windowsOnScreen();
    if (!onScreen) {
        return unexpected(onScreen.error());
    }
    if (*onScreen) {
        return std::optional<DisplaySnapshot>();
    }
    const std::vector<Rect> frames = reading.windowFrames();
    const std::optional<DisplaySnapshot> display = displayOfHiddenDock(frames, displays);
    if (!display) {
        std::string text = "[";
        for (const Rect& frame : frames) {
            text += (text.size() > 1 ? ", " : "") + std::string("(") + std::to_string(frame.minX()) + ", " +
                    std::to_string(frame.minY()) + ", " + std::to_string(frame.width()) + ", " +
                    std::to_string(frame.height()) + ")";
        }
        text += "]";
        Loggers::dock.error("Could not identify one display from hidden Dock windows: %{public}s", text);
        return unexpected(error(Failure::hiddenDisplayUnavailable));
    }
    return display;
}

std::optional<DisplaySnapshot>
ZelmarVekDockVisibility::displayOfHiddenDock(const std::vector<Rect>& windowFrames,
                                             const std::vector<DisplaySnapshot>& displays) {
    // Each usable frame names the display it overlaps most, and all of them must name the same
    // one. A 100 by 10 frame split 60 to 40 names the first display; split 50 to 50 it is a tie
    // and the lookup gives up.
    std::set<platform::DisplayID> found;
    for (const Rect& frame : windowFrames) {
        if (frame.isNull() || frame.isEmpty() || !std::isfinite(frame.width()) || !std::isfinite(frame.height())) {
            continue;
        }
        double largest = 0;
        std::vector<platform::DisplayID> best;
        for (const DisplaySnapshot& display : displays) {
            const Rect overlap = frame.intersection(display.frame);
            const double area = overlap.isNull() ? 0 : overlap.width() * overlap.height();
            if (area > largest) {
                largest = area;
                best = {display.directDisplayID};
            } else if (area == largest && area > 0) {
                best.push_back(display.directDisplayID);
            }
        }
        // An empty `best` means the frame touches no display. One such frame, or one tie, rejects
        // the whole lookup even if the other frames agree.
        if (best.size() != 1) {
            return std::nullopt;
        }
        found.insert(best.front());
    }
    if (found.size() != 1) {
        return std::nullopt;
    }
    for (const DisplaySnapshot& display : displays) {
        if (display.directDisplayID == *found.begin()) {
            return display;
        }
    }
    return std::nullopt;
}

} // namespace zelmar
