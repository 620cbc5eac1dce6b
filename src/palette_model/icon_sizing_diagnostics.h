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
// - Pointer events are recorded per press sequence (boundary, window, button): its press, its first
//   drag and its release; other types, mouse movement included, are not. The table of sequences is
//   emptied rather than grow past 32 entries.
// - The concealed Dock's input tap records its pointer events (boundary "dockTap"), its disabling
//   and its first mouse movements; it reaches these through the records its router is handed.
// - No event is being handled where the arrivals are recorded, so their event fields read 0.
// Main thread only.

#include "palette_model/palette_model.h"

#include "platform/input/event_taps.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace zelmar {

class IconSizingDiagnostics {
public:
    // Where a pointer event was observed.
    enum class Boundary { dockTap, editorWindow };
    static std::string_view rawValue(Boundary boundary);

    // One pointer event as its boundary saw it: the Quartz type, uptime seconds, the location with
    // its origin at the bottom left of the main display, the event's button, window and target
    // process fields, and the window and process it was sent on to (0 and 0: none).
    struct PointerEvent {
        std::uint32_t type = 0;
        double timestamp = 0;
        double x = 0;
        double y = 0;
        std::int64_t button = 0;
        std::int64_t window = 0;
        std::int64_t targetProcess = 0;
        std::int64_t destinationWindow = 0;
        std::int64_t destinationProcess = 0;
    };

    IconSizingDiagnostics() = delete;

    static void setEnabled(bool on);
    static bool isEnabled();
    // `label`: "session-began", "session-committed", …
    static void recordArrival(std::string_view label, const PaletteModel& model);
    static void recordSessionEvent(const PaletteModel& model, double requested);
    // `decision`: "pass-through", "redirected", "routing-failed", "dispatch-key-window", …
    static void recordPointerEvent(Boundary boundary, const PointerEvent& event, std::string_view decision);
    // A tapped event with the window and process it was re-addressed to (0 and 0: none).
    static void recordPointerBoundary(Boundary boundary, const platform::TapEvent& event,
                                      std::int64_t destinationWindow, std::int64_t destinationProcess,
                                      std::string_view decision);
    // `target`: "session", or "process " and the Dock's process identifier.
    static void recordDockTapDisabled(std::uint32_t eventType, std::string_view target);
    static void recordDockMovement(std::string_view tap, const platform::TapEvent& event, bool redirected);
    // A message of the editor windows (refits requested, deferred, performed); built only while
    // the trace is on.
    static void record(const std::function<std::string()>& message);
};

} // namespace zelmar
