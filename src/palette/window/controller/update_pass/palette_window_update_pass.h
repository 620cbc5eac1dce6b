#pragma once

// PaletteWindowUpdatePass: the passes that bring every part of a palette window in line with the
// state they derive from: a new layout solution (or a frame set while the palette is dragged), a
// change of interaction mode (editing, quick edit, visibility, presentation), a change of the
// presented geometry the views report, and withdrawing the windows from the screen and restoring
// them. It is the one part that knows the others; they never call it back except through the
// owner's wiring.
//
// - Each pass runs its steps in a fixed order; the companions last (tooltip, first-launch tip,
//   customization, folder contents).
// - A pass defers the global pointer subscription's updates to its end: one update per pass.
// - The coordinator hears once of each change of the area the palette occupies (its frame, its
//   background or the minimization target it reports), and not of a pass that changed none.
// Main thread only.

#include "palette/window/controller/edit_chrome/palette_window_edit_chrome.h"
#include "palette/window/controller/geometry/palette_window_geometry_services.h"
#include "palette/window/controller/item_file_selection.h"
#include "palette/window/controller/magnifier/palette_window_magnifier.h"
#include "palette/window/controller/name_text_shade/palette_window_name_shade.h"
#include "palette/window/controller/pointer_intake/palette_pointer_intake.h"
#include "palette/window/controller/presence/palette_window_ordering.h"
#include "palette/window/controller/presence/palette_window_reveal.h"
#include "palette/window/controller/status/palette_window_status.h"
#include "palette/window/controller/tooltip_bubble/palette_window_tooltip.h"

#include "palette/window/hosting/palette_hosting_view.h"
#include "palette/window/panel/palette_panel.h"
#include "palette/window/popovers/palette_popovers.h"
#include "palette_model/palette_model.h"

#include "display/display_identity.h"
#include "layout/geometry/placement/palette_frame_solution.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class PaletteWindowUpdatePass {
public:
    // The parts the passes drive; all belong to the same window and outlive this part.
    struct Parts {
        PaletteWindowStatus& status;
        PaletteWindowGeometryServices& geometry;
        PalettePointerIntake& pointer;
        PaletteWindowMagnifier& magnifier;
        PaletteWindowReveal& reveal;
        PaletteWindowOrdering& ordering;
        PaletteWindowTooltip& tooltip;
        PaletteWindowEditChrome& editChrome;
        PaletteWindowNameShade& nameShade;
        PalettePopovers& popovers;
        ItemFileSelection& itemFileSelection;
    };

    struct Environment {
        // The area the palette occupies on screen changed.
        std::function<void()> exclusionFrameDidChange;
    };

    PaletteWindowUpdatePass(std::shared_ptr<PaletteModel> model, PalettePanel& panel, PaletteHostingView& hostingView,
                            Parts parts, Environment environment);
    PaletteWindowUpdatePass(const PaletteWindowUpdatePass&) = delete;
    PaletteWindowUpdatePass& operator=(const PaletteWindowUpdatePass&) = delete;

    void applyLayoutSolution(const PaletteFrameSolution& solution, const DisplaySnapshot& screen, bool animated,
                             std::optional<ui::Animation> animation);
    // The frame a whole-palette drag sets, with the solution it implies.
    void applyDragFrame(const Rect& windowFrame);
    void updateInteractionMode(std::optional<ui::Animation> animation = std::nullopt);
    void handlePresentedGeometryChange();
    void updatePointerTracking();
    void withdrawWindows();
    void restoreWindows();
    // Tooltip, first-launch tip, customization popover and folder popup, in that order.
    void updateCompanions();

    const std::optional<Rect>& coordinatedFrame() const { return coordinatedFrame_; }
    const std::optional<PaletteTargetWindowGeometry>& coordinatedMinimizationTarget() const {
        return coordinatedMinimizationTarget_;
    }

private:
    // The hosting view's tracking area follows the pointer, or stops and drops the tooltip pointer.
    void setTracksPointer(bool tracks);
    void resyncPointerState();
    void updateDockConflictBackground(const Rect& background);

    std::shared_ptr<PaletteModel> model_;
    PalettePanel& panel_;
    PaletteHostingView& hostingView_;
    Parts parts_;
    Environment environment_;
    std::optional<Rect> coordinatedFrame_;
    std::optional<Rect> coordinatedBackgroundFrame_;
    std::optional<PaletteTargetWindowGeometry> coordinatedMinimizationTarget_;
};

} // namespace zelmar
