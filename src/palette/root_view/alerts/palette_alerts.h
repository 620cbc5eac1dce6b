#pragma once

// PaletteAlerts: the three alerts of a palette window, which report failures of item actions the
// user started from that palette: a Shortcut that failed to run, a running application the palette
// failed to keep, and a chosen file that failed to restore access to an item or to replace it. The
// failures are values of the palette model; closing an alert clears its value.
//
// - One alert is presented at a time, in that order of priority; `update` (in every refresh, its
//   reads observed) answers the next one to present when none is open.
// - The keep alert shows a copy of the failure taken when the model's value became non-nil, so it
//   keeps its text until closed even when the model clears its value meanwhile; a newer failure
//   arriving while it is open replaces the name. Closing it clears the model's failure only when it
//   is still the same one. The first value seen at start is not taken.
// - The Shortcut alert's "Choose Another Shortcut…" opens the palette's editor (when it can) and
//   asks it to offer a Shortcut for the failed item.
// Main thread only.

#include <cstddef>
#include <optional>

#include "palette/root_view/routing/palette_item_routing.h"
#include "palette_model/palette_model.h"
#include "platform/ui/alerts.h"
#include "ui/views/on_change.h"

namespace zelmar {

class PaletteAlerts {
public:
    enum class Kind { shortcut, keepRunningApplication, fileSelection };

    struct Presentation {
        Kind kind;
        platform::Alert alert;
    };

    PaletteAlerts();

    std::optional<Presentation> update(const PaletteModel& model);
    // The alert of `kind` closed with the button at `buttonIndex` (any other index: dismissed).
    void close(PaletteModel& model, const PaletteRootActions& actions, Kind kind, std::size_t buttonIndex);

    const std::optional<Kind>& openAlert() const { return open_; }
    const std::optional<KeepRunningApplicationFailure>& presentedKeepRunningApplicationFailure() const {
        return presentedKeep_;
    }

private:
    std::optional<Presentation> next(const PaletteModel& model) const;

    std::optional<Kind> open_;
    std::optional<KeepRunningApplicationFailure> presentedKeep_;
    ui::OnChange<std::optional<KeepRunningApplicationFailure>> keepFailures_;
};

} // namespace zelmar
