/*
 * Fills the input router's diagnostics record with callbacks that write to the process-wide
 * icon-sizing trace. The callbacks capture nothing, so the record can be copied and kept without
 * regard to lifetimes.
 */
#include "app/core/composition/minimize/dock_tap_diagnostics.h"

#include "palette_model/icon_sizing_diagnostics.h"

namespace zelmar::app {

ZelmarVekDockMaskInputRouter::Diagnostics iconSizingDockTapDiagnostics() {
    using Destination = ZelmarVekDockMaskInputRouter::Destination;
    ZelmarVekDockMaskInputRouter::Diagnostics diagnostics;
    // Asked anew at each call instead of being read once here, so a later change of the trace's
    // state reaches the router.
    diagnostics.isEnabled = [] { return IconSizingDiagnostics::isEnabled(); };
    diagnostics.recordPointer = [](const platform::TapEvent& event, const std::optional<Destination>& destination,
                                   std::string_view decision) {
        // An event without a destination is recorded with window 0 and process 0.
        IconSizingDiagnostics::recordPointerBoundary(IconSizingDiagnostics::Boundary::dockTap, event,
                                                     destination ? destination->windowNumber : 0,
                                                     destination ? destination->processIdentifier : 0, decision);
    };
    diagnostics.recordTapDisabled = [](std::uint32_t type, const std::string& tap) {
        IconSizingDiagnostics::recordDockTapDisabled(type, tap);
    };
    diagnostics.recordMovement = [](const std::string& tap, const platform::TapEvent& event, bool redirected) {
        IconSizingDiagnostics::recordDockMovement(tap, event, redirected);
    };
    return diagnostics;
}

} // namespace zelmar::app
