#pragma once

// What the macOS Dock settings rows show and store. While a palette asks macOS to reserve space the
// Dock must stay hidden: the hide switch reads on and ignores writes, the delay switch reads off and
// ignores writes, and the stored values are left as they were, to show again once no palette
// reserves. A delay is stored only after the global settings' normalisation (not finite → 999,
// clamped to 0…99999, each repair logged). Pure rules over the global settings.

#include "model/palettes/global_settings.h"

#include <optional>
#include <string>

namespace zelmar::settings {

struct DockSettingsState {
    const GlobalSettings& global;
    bool reservationRequiresConcealment = false;

    bool hideSwitchValue() const;
    bool delaySwitchValue() const;
    // The reason the hide switch is disabled; none while it can be used.
    std::optional<std::string> hideSwitchDisabledReason() const;
    // The whole delay row's reason; outermost, so it wins over the delay controls' own.
    std::optional<std::string> delayRowDisabledReason() const;
    std::optional<std::string> delayControlsDisabledReason() const;
    std::string hideSwitchDescription() const;

    // The settings after a write; equal to `global` where the write is ignored.
    GlobalSettings writingHideSwitch(bool on) const;
    GlobalSettings writingDelaySwitch(bool on) const;
    GlobalSettings writingDelay(double seconds) const;
};

inline constexpr double kMaximumDockUnhideDelay = 99999;

} // namespace zelmar::settings
