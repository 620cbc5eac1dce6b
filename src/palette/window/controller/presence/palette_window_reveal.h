#pragma once

// PaletteWindowReveal: how an auto-hiding palette window comes and goes. It owns the auto-hide
// driver, the ghost window that catches the pointer at the screen edge while the palette is
// concealed, and the frames of a running slide, and it carries out the driver's reveal and conceal:
// sliding the panel beyond its edge and back when the palette animates, or fading it out.
//
// - Enabling auto-hide makes the ghost window and conceals the palette at once; disabling it drops
//   the ghost window and leaves the palette revealed and taking clicks.
// - A slide keeps its frames from the first reveal or conceal that needs them until it finishes;
//   finishing puts the panel at the target frame (transparent when concealed).
// - A conceal without a slide drops the window's alpha at once and stops taking clicks when the
//   fade has run, unless the palette was revealed again meanwhile.
// - The palette stays pinned visible while editing, while a context menu or a folder popup is open.
// - Every closure handed to the driver, the ghost view and the fade task holds the owner weakly.
// Main thread only.

#include "palette/window/controller/geometry/palette_window_geometry_services.h"
#include "palette/window/controller/owner_lifetime.h"
#include "palette/window/controller/palette_window_surfaces.h"
#include "palette/window/controller/status/palette_window_status.h"

#include "palette/window/auto_hide/auto_hide_transition.h"
#include "palette/window/auto_hide/palette_auto_hide_driver.h"
#include "palette/window/ghost/palette_ghost_view.h"
#include "palette/window/hosting/palette_hosting_view.h"
#include "palette/window/panel/palette_panel.h"
#include "palette_model/palette_model.h"

#include "platform/input/pointer_input.h"
#include "platform/windows/own_window.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class PaletteWindowReveal {
public:
    struct Facilities {
        Executor& mainExecutor;
        Clock& clock;
        PaletteWindowSurfaces& surfaces;
        platform::PointerInput& pointerInput;
        std::int32_t dockWindowLevel = 0;
    };

    struct Environment {
        std::function<bool(Point)> isInMagnificationRegion;
        std::function<void()> updatePointerMonitors;
        std::function<void()> clearTooltipPointer;
        std::function<void()> clearMagnificationPointer;
        std::function<void()> stopPassingThrough;
        std::function<void()> invalidateHoverSample;
        // Judges the pointer where it is now.
        std::function<void()> refreshPointer;
        // Concealing hides the tooltip and the popovers with it.
        std::function<void()> hideCompanionsForConcealment;
        // A reveal re-shows the popovers that stand at the palette.
        std::function<void()> updateCompanionsForReveal;
        std::function<void()> updateSnapResistanceWindow;
        // The ghost window moved: the pointer's interest regions changed.
        std::function<void()> pointerInterestDidChange;
        std::function<bool()> isFolderContentsShown;
        // The area the palette occupies on screen changed.
        std::function<void()> exclusionFrameDidChange;
    };

    // How long a palette takes to fade out when it cannot slide.
    static constexpr double kFadeSeconds = 0.075;

    PaletteWindowReveal(std::shared_ptr<PaletteModel> model, PalettePanel& panel, const PaletteHostingView& hostingView,
                        PaletteWindowStatus& status, const PaletteWindowGeometryServices& geometry,
                        Facilities facilities, OwnerLifetime lifetime, Environment environment);
    PaletteWindowReveal(const PaletteWindowReveal&) = delete;
    PaletteWindowReveal& operator=(const PaletteWindowReveal&) = delete;

    void enableAutoHide();
    void disableAutoHide();
    void reveal();
    void conceal(bool animated);
    void finishTransition();
    void updateGhostWindowFrame();
    // Pinned visible while something holds the palette open, else released.
    void updateAutoHidePin();
    // Editing holds the palette visible.
    void pin() { autoHide_->pin(); }
    // Auto-hide no longer applies: the palette stays revealed (revealed again when it was
    // concealed). `pointerInside`: the pointer is over the palette's interactive content.
    void leaveAutoHide(bool pointerInside);
    // The presentation hides the palette or the model suppresses it: auto-hide starts over, and
    // the palette counts as concealed.
    void stopForHiddenPresentation();
    // The windows leave the screen: no timer fires, and a reveal still waiting for its delay is
    // dropped.
    void cancelPendingReveal();
    // The magnifying pointer arrived at or left the palette (screen space).
    void pointerEntered(Point location, std::optional<ContinuousInstant> instant) {
        autoHide_->pointerEntered(location, false, instant);
    }
    void pointerExited(Point location, std::optional<ContinuousInstant> instant) {
        autoHide_->pointerExited(location, instant);
    }
    void orderFrontGhostWindow();
    void orderOutGhostWindow();

    const PaletteAutoHideDriver& autoHide() const { return *autoHide_; }
    const std::optional<AutoHideTransition>& transition() const { return transition_; }
    const platform::OwnWindow* ghostWindow() const { return ghostWindow_.get(); }

private:
    void prepareTransition();

    std::shared_ptr<PaletteModel> model_;
    PalettePanel& panel_;
    const PaletteHostingView& hostingView_;
    PaletteWindowStatus& status_;
    const PaletteWindowGeometryServices& geometry_;
    Facilities facilities_;
    OwnerLifetime lifetime_;
    Environment environment_;
    std::shared_ptr<PaletteAutoHideDriver> autoHide_;
    std::unique_ptr<platform::OwnWindow> ghostWindow_;
    std::shared_ptr<PaletteGhostView> ghostView_;
    std::optional<AutoHideTransition> transition_;
};

} // namespace zelmar
