#pragma once

// Alerts: a message with buttons that the user must answer, run modally or as a sheet on a window.
//
// - Buttons are given in order; an alert without buttons has one, "OK". The answer is the button's
//   response, 1000 for the first (which Return presses), 1001 for the second and so on. A button
//   titled "Cancel" answers Escape. An alert closed without any button (the application quits
//   under it) answers `kModalResponseAbort`.
// - `runModal` blocks until the alert is answered (a nested loop runs); the application comes to
//   the front first.
// - `beginSheet` shows the alert on a window of ours and returns at once; the completion runs once,
//   on the main thread, after the alert has closed. A parent the host does not know gives a free
//   alert window instead.
// Main thread only.

#include "platform/identifiers.h"

#include "foundation/image/image.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform {

using ModalResponse = long;
inline constexpr ModalResponse kAlertFirstButtonReturn = 1000;
inline constexpr ModalResponse kModalResponseAbort = -1001;

enum class AlertStyle { warning, informational, critical };

struct Alert {
    AlertStyle style = AlertStyle::warning;
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons;
    // Nothing: the application's icon.
    std::optional<Image> icon;

    // The buttons as they show: "OK" alone when none were given.
    std::vector<std::string> shownButtons() const;
    // The response of a button, by its index among the shown buttons.
    static ModalResponse responseForButton(std::size_t index) {
        return kAlertFirstButtonReturn + static_cast<ModalResponse>(index);
    }
};

class Alerts {
public:
    virtual ~Alerts() = default;

    virtual ModalResponse runModal(const Alert& alert) = 0;
    virtual void beginSheet(const Alert& alert, WindowNumber parent, std::function<void(ModalResponse)> completion) = 0;
};

} // namespace zelmar::platform
