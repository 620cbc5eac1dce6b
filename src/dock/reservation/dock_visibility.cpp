#include "dock/reservation/dock_visibility.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

Error ZelmarVekDockVisibility::error(Failure failure) {
    return failure == Failure::timeout ? Error::cocoa(2, "The macOS Dock has not finished hiding.")
                                       : Error::cocoa(1, "Could not verify that the macOS Dock finished hiding.");
}

Task<void> ZelmarVekDockVisibility::waitUntilHidden(Clock& clock, WindowsOnScreen windowsOnScreen) {
    const ContinuousInstant deadline = clock.continuousNow() + std::chrono::seconds(3);
    while (true) {
        checkCancellation();
        const Expected<bool, Error> onScreen = windowsOnScreen();
        if (!onScreen) {
            Loggers::dock.error("Could not read native Dock window metadata, menu=%{bool,public}d", false);
            throw error(Failure::windowListUnavailable);
        }
        if (!*onScreen) {
            Loggers::dock.debug("Native Dock windows have finished hiding, menu=%{bool,public}d", false);
            co_return;
        }
        if (clock.continuousNow() >= deadline) {
            Loggers::dock.error(
                "Timed out waiting for native Dock windows to leave the onscreen list, menu=%{bool,public}d", false);
            throw error(Failure::timeout);
        }
        co_await sleepUntil(clock, clock.continuousNow() + std::chrono::milliseconds(25));
    }
}

} // namespace zelmar
