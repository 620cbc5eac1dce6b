#pragma once

// ZelmarVekDockVisibility: waits until the Dock's windows have left the screen, polling the window
// list every 0.025 s for at most 3 s on the continuous clock (the first reading at once). A list
// that cannot be read fails with `windowListUnavailable`, a Dock that stays on screen with `timeout`.
// Main thread only.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"

#include <functional>

namespace zelmar {

class ZelmarVekDockVisibility {
public:
    enum class Failure { windowListUnavailable, timeout };
    static Error error(Failure failure);

    // Whether one of the Dock's windows is on screen; an error when the window list can't be read.
    using WindowsOnScreen = std::function<Expected<bool, Error>()>;

    static Task<void> waitUntilHidden(Clock& clock, WindowsOnScreen windowsOnScreen);
};

} // namespace zelmar
