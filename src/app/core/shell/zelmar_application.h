#pragma once

// ZelmarApplication: the program's side of a quit request. A modal sheet makes the platform refuse
// or delay the quit; before the request goes on, the application and that sheet come forward so the
// user sees what blocks it. The request then goes to the platform as it came, in every case.
//
// Quits that other processes ask for (logout, scripts) reach us as the same request on our hosts:
// there is no separate quit event to hook.
// Main thread only.

#include "platform/identifiers.h"

#include <functional>
#include <optional>
#include <vector>

namespace zelmar::app {

// One of the application's windows as the blocking-sheet search sees it.
struct TerminationWindow {
    platform::WindowNumber number = 0;
    // A window's default: it keeps the application from quitting while it is modal.
    bool preventsApplicationTerminationWhenModal = true;
    // The window it is a sheet of, and the sheet attached to it now; none when there is none.
    std::optional<platform::WindowNumber> sheetParent;
    std::optional<platform::WindowNumber> attachedSheet;

    bool operator==(const TerminationWindow&) const = default;
};

// The first window, in list order, that prevents termination and is the sheet its parent has
// attached now; then the deepest sheet of the chain below it. None when no window blocks.
std::optional<TerminationWindow> blockingTerminationSheet(const std::vector<TerminationWindow>& windows);

class ZelmarApplication {
public:
    struct Environment {
        // The application's windows in its order.
        std::function<std::vector<TerminationWindow>()> windows;
        // Brings the application forward with all its windows and makes `sheet` key.
        std::function<void(const TerminationWindow& sheet)> revealSheet;
        // The platform's termination request.
        std::function<void()> terminate;
    };

    explicit ZelmarApplication(Environment environment) : environment_(std::move(environment)) {}

    void terminate();

private:
    Environment environment_;
};

} // namespace zelmar::app
