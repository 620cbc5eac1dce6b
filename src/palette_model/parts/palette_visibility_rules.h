#pragma once

// PaletteVisibilityRules: how one palette model shows on its display, from the global
// presentation, the full-screen setting and its Dock-conflict part. Owned by its model; reads its
// state and that part only.
//
// - The full-screen behavior applies only while the display shows a full-screen space.
// - The palette auto-hides while the whole presentation is auto-hidden or a full-screen space asks
//   for it; otherwise it keeps its configured visibility.
// - It is suppressed during Game Mode when it hides then, outside edit mode while the Dock
//   conflict hides it, and while a full-screen space hides it.
// Main thread only.

#include <optional>

#include "model/palettes/global_settings.h"
#include "model/placement/palette_enumerations.h"
#include "palette_model/dock_conflict_state.h"
#include "palette_model/palette_model_state.h"

namespace zelmar {

class ZelmarStore;
class PalettePresentation;

class PaletteVisibilityRules {
public:
    PaletteVisibilityRules(const PaletteModelState& state, const DockConflictState& dockConflict, ZelmarStore& store,
                           const PalettePresentation& presentation);

    PaletteVisibilityRules(const PaletteVisibilityRules&) = delete;
    PaletteVisibilityRules& operator=(const PaletteVisibilityRules&) = delete;

    std::optional<GlobalSettings::FullScreenBehavior> fullScreenBehavior() const;
    PaletteVisibility effectiveVisibility() const;
    bool isSuppressed() const;

private:
    const PaletteModelState& state_;
    const DockConflictState& dockConflict_;
    ZelmarStore& store_;
    const PalettePresentation& presentation_;
};

} // namespace zelmar
