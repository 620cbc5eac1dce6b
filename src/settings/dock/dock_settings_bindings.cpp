/*
 * Derives what the Dock rows show, and why they are disabled, from the global settings and the
 * reservation flag. The settings are held by reference and must outlive this state. Writes return
 * a changed copy and leave the referenced settings alone, so the caller has to store the result.
 */
#include "settings/dock/dock_settings_bindings.h"

#include "foundation/text/localized_strings.h"

namespace zelmar::settings {

namespace {

std::string reservingReason() {
    return localizedString("A palette is set to reserve space for itself, which requires the Dock to stay hidden");
}

} // namespace

bool DockSettingsState::hideSwitchValue() const {
    return reservationRequiresConcealment || global.hideMacOSDock;
}

// Shows off although the override is stored as on when the Dock is not set to hide, because the
// delay has no use then.
bool DockSettingsState::delaySwitchValue() const {
    return global.hideMacOSDock && global.overrideMacOSDockAutoHideDelay && !reservationRequiresConcealment;
}

std::optional<std::string> DockSettingsState::hideSwitchDisabledReason() const {
    return reservationRequiresConcealment ? std::optional(reservingReason()) : std::nullopt;
}

std::optional<std::string> DockSettingsState::delayRowDisabledReason() const {
    // Tested first: with a reservation and hiding stored as off, the second reason would send the
    // user to a switch that is itself disabled.
    if (reservationRequiresConcealment) {
        return reservingReason();
    }
    if (!global.hideMacOSDock) {
        return localizedString("Turn on “Hide the macOS Dock” to set an unhide delay");
    }
    return std::nullopt;
}

// Looks at the stored override alone; a reservation or a Dock that is not hidden is covered by the
// row's reason.
std::optional<std::string> DockSettingsState::delayControlsDisabledReason() const {
    return global.overrideMacOSDockAutoHideDelay
               ? std::nullopt
               : std::optional(localizedString("Turn on the Dock unhide delay to change its duration"));
}

std::string DockSettingsState::hideSwitchDescription() const {
    return reservationRequiresConcealment
               ? localizedString("A palette has the “Ask macOS to reserve space” setting enabled, which requires the "
                                 "Dock to be hidden.")
               : localizedString("Automatically hide the macOS Dock when %@ is running.", {"Zelmar Vek"});
}

GlobalSettings DockSettingsState::writingHideSwitch(bool on) const {
    GlobalSettings written = global;
    if (!reservationRequiresConcealment) {
        written.hideMacOSDock = on;
    }
    return written;
}

GlobalSettings DockSettingsState::writingDelaySwitch(bool on) const {
    GlobalSettings written = global;
    // The same conditions under which the row is enabled, so a late write from a disabled switch
    // changes nothing.
    if (global.hideMacOSDock && !reservationRequiresConcealment) {
        written.overrideMacOSDockAutoHideDelay = on;
    }
    return written;
}

// Unlike the switches, the delay is written even during a reservation or while the override is
// off.
GlobalSettings DockSettingsState::writingDelay(double seconds) const {
    GlobalSettings written = global;
    written.macOSDockAutoHideDelay = GlobalSettings::normalizedMacOSDockAutoHideDelay(seconds);
    return written;
}

} // namespace zelmar::settings
