#pragma once

// ZelmarVekMinimizationWindowCommands: minimizing, restoring and focusing windows of other
// applications, on the monitor thread.
//
// - Nothing is taken on trust: before touching a window its identity is checked against the
//   process's launch date and the window server's number of its element; a minimize or restore
//   only starts by setting the window's minimized attribute and stays pending until a refresh
//   reads the requested state, or fails 0.75 s after it was set.
// - At most one command waits per window; a new one ends the old one with false.
// - Every call it makes raises the element's messaging time-out to the command time-out and
//   returns it to the observation time-out.

#include "minimize/tracking/zelmar_vek_minimization_accessibility.h"

#include <chrono>
#include <functional>

namespace zelmar {

class ZelmarVekMinimizationWindowCommands {
public:
    static constexpr std::chrono::milliseconds confirmationDeadline{750};

    explicit ZelmarVekMinimizationWindowCommands(ZelmarVekMinimizationAccessibility& monitor) : monitor_(monitor) {}

    void performSetMinimized(const ZelmarVekMinimizedWindowID& window, std::function<void(bool)> completion,
                             bool minimized, bool focusOnRestore);
    bool performFocus(const ZelmarVekMinimizedWindowID& window, bool requiresConfirmedRestore);
    // Called for every window whose minimized state a refresh has just read.
    void settlePendingOperation(const ZelmarVekMinimizedWindowID& window, bool isMinimized);
    bool verifyWindowIdentity(const ZelmarVekMinimizationAccessibility::WindowObservation& observation,
                              const ZelmarVekMinimizedWindowID& window) const;

private:
    bool raiseAndMakeMain(const platform::AXElement& element, const ZelmarVekMinimizedWindowID& window);
    void deadlinePassed(const ZelmarVekMinimizedWindowID& window, std::uint64_t serial);
    std::string windowText(const ZelmarVekMinimizedWindowID& window) const;

    ZelmarVekMinimizationAccessibility& monitor_;
};

} // namespace zelmar
