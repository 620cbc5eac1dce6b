#pragma once

// IconSizingDiagnostics: the opt-in trace of live icon-size editing, one process-wide switch that
// follows the global setting `iconSizingDiagnostics` (the central model sets it on every
// synchronization of its palette models). While it is on, each recorded fact is one info line
// "arrival=<uptime> <message>" and one "Icon sizing" signpost event on the "icon-sizing" category.
//
// - While it is off every operation returns at once, builds no message and keeps no state;
//   switching it off empties the per-session counts.
// - Size events are counted per sizing session; only the first sixteen of a session are written,
//   and the table of counts is emptied rather than grow past 32 sessions.
// - No event is being handled where these are recorded, so the event fields read 0.
// Main thread only.

#include "palette/model/palette_model.h"

#include <string_view>

namespace zelmar {

class IconSizingDiagnostics {
public:
    IconSizingDiagnostics() = delete;

    static void setEnabled(bool on);
    static bool isEnabled();
    // `label`: "session-began", "session-committed", …
    static void recordArrival(std::string_view label, const PaletteModel& model);
    static void recordSessionEvent(const PaletteModel& model, double requested);
};

} // namespace zelmar
