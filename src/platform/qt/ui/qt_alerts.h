#pragma once

// QtAlerts: alerts as QMessageBox.
//
// - The buttons keep their order; the first is the default (Return), one titled "Cancel" answers
//   Escape, and with no such button Escape and the close button do nothing, so every answer is a
//   button's. Each button answers 1000 + its index; a box ended without one (the application
//   quitting under it) answers `kModalResponseAbort`.
// - The style chooses the icon (warning, information, critical) unless the alert brings its own.
// - `runModal` runs the box in its own loop, raised and activated first.
// - `beginSheet` opens the box window-modal on the parent window when `windowForNumber` knows it,
//   application-modal otherwise, and returns at once; the completion runs at a later turn of the
//   event loop, after the box has closed.
// Main thread only; construct it after the application object.

#include "platform/ui/alerts.h"

#include <functional>

class QMessageBox;
class QWidget;

namespace zelmar::platform::qt {

class QtAlerts final : public Alerts {
public:
    // Our window with that number, or null.
    using WindowLookup = std::function<QWidget*(WindowNumber)>;

    explicit QtAlerts(WindowLookup windowForNumber = {}) : windowForNumber_(std::move(windowForNumber)) {}

    ModalResponse runModal(const Alert& alert) override;
    void beginSheet(const Alert& alert, WindowNumber parent, std::function<void(ModalResponse)> completion) override;

private:
    WindowLookup windowForNumber_;
};

// The box showing `alert`, and the response for the button it ended with.
void configureMessageBox(QMessageBox& box, const Alert& alert);
ModalResponse messageBoxResponse(const QMessageBox& box);

} // namespace zelmar::platform::qt
