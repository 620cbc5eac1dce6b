#pragma once

// ZelmarVekDockVisibility: waits until the Dock's windows (or its menus) have left the screen,
// polling the window list every 0.025 s for at most 3 s on the continuous clock (the first reading
// at once), and finds the display of the auto-hidden Dock. A list that cannot be read fails with
// `windowListUnavailable`, a Dock that stays on screen with `timeout`, a hidden Dock on no single
// display with `hiddenDisplayUnavailable`.
// Main thread only.

#include "display/display_identity.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/geometry.h"

#include <functional>
#include <optional>
#include <vector>

namespace zelmar {

class ZelmarVekDockVisibility {
public:
    enum class Failure { windowListUnavailable, timeout, hiddenDisplayUnavailable };
    static Error error(Failure failure);

    // Whether one of the Dock's windows (or menus) is on screen; an error when the window list
    // can't be read.
    using WindowsOnScreen = std::function<Expected<bool, Error>()>;

    static Task<void> waitUntilHidden(Clock& clock, bool menu, WindowsOnScreen windowsOnScreen);

    // What `hiddenDockDisplay` reads: the live auto-hide state (none: unreadable), whether the
    // Dock's windows are on screen, and the frames of all its windows.
    struct HiddenDockReading {
        std::function<std::optional<bool>()> autoHideEnabled;
        WindowsOnScreen windowsOnScreen;
        std::function<std::vector<Rect>()> windowFrames;
    };
    // The auto-hidden Dock's display; none when the Dock does not auto-hide or is showing.
    static Expected<std::optional<DisplaySnapshot>, Error>
    hiddenDockDisplay(const HiddenDockReading& reading, const std::vector<DisplaySnapshot>& displays);
    // The one display all usable frames lie mostly on; none for no frame, a tie or several displays.
    static std::optional<DisplaySnapshot> displayOfHiddenDock(const std::vector<Rect>& windowFrames,
                                                              const std::vector<DisplaySnapshot>& displays);
};

} // namespace zelmar
