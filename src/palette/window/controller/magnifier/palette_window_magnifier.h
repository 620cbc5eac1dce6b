#pragma once

// PaletteWindowMagnifier: a palette window's magnification as the pointer drives it. It decides
// when the hosting view tracks magnification, which point the frame presentation magnifies at,
// how far the panel's drawing envelope reaches for magnified icons, and when the window lets clicks
// pass through its transparent drawing space. While it magnifies it brings the panel forward (and
// puts it back behind the palette panel it was behind once it stops), and it tells auto-hide when
// the magnifying pointer arrives and leaves.
//
// - No magnification point while a button is held or the point is not hover eligible.
// - The window ignores the mouse only over drawing space off the palette's interactive content, and
//   only while it is revealed and presentable.
// Main thread only.

#include "palette/window/controller/geometry/palette_window_geometry_services.h"
#include "palette/window/controller/status/palette_window_status.h"

#include "palette/window/auto_hide/auto_hide_transition.h"
#include "palette/window/hosting/palette_hosting_view.h"
#include "palette/window/panel/palette_panel.h"
#include "palette_model/palette_model.h"

#include "platform/input/pointer_input.h"
#include "platform/windows/own_window.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class PaletteWindowMagnifier {
public:
    struct Environment {
        // `event`: the event being judged, if any.
        std::function<bool(const platform::InputEvent*)> isPointerButtonHeld;
        std::function<bool(Point)> isPointerHoverEligible;
        std::function<void(bool keepsResult)> invalidateHoverSample;
        std::function<std::optional<std::vector<std::int64_t>>()> windowOrderForHover;
        std::function<const std::optional<AutoHideTransition>&()> autoHideTransition;
        std::function<const platform::OwnWindow*()> ghostWindow;
        // Auto-hide hears of the magnifying pointer arriving and leaving (screen space).
        std::function<void(Point, std::optional<ContinuousInstant>)> autoHidePointerEntered;
        std::function<void(Point, std::optional<ContinuousInstant>)> autoHidePointerExited;
    };

    PaletteWindowMagnifier(std::shared_ptr<PaletteModel> model, PalettePanel& panel, PaletteHostingView& hostingView,
                           const PaletteWindowStatus& status, const PaletteWindowGeometryServices& geometry,
                           platform::PointerInput& pointerInput, Environment environment);
    PaletteWindowMagnifier(const PaletteWindowMagnifier&) = delete;
    PaletteWindowMagnifier& operator=(const PaletteWindowMagnifier&) = delete;

    bool isInMagnificationRegion(Point point) const;
    // Magnifies at a judged point, or stops where it is not to be magnified. `usesCurrentLocation`:
    // at the pointer's current location instead of `point`.
    void followPointer(const platform::InputEvent* event, Point point, bool usesCurrentLocation = false,
                       std::optional<ContinuousInstant> instant = std::nullopt);
    void updateTracking();
    void updateDrawingOutset();
    void updateClickThrough(Point point);
    // `location`: where the pointer is (screen space), for auto-hide.
    void updatePointer(std::optional<Point> point, std::optional<ContinuousInstant> instant, Point location);
    void clearPointer();
    // The hosting view's magnification pointer (none: it left); heard only while the window is
    // presentable and revealed.
    void viewPointerChanged(std::optional<Point> point);
    // Puts the panel back behind the palette panel it was raised over.
    void restoreOrdering();
    // The user ordered the panel: there is nothing to put back.
    void forgetOrderingSuccessor() { orderingSuccessor_.reset(); }
    bool passesThroughDrawingSpace() const { return passesThroughDrawingSpace_; }
    void stopPassingThrough() { passesThroughDrawingSpace_ = false; }

private:
    // The click-through rule for a window known to be revealed and presentable, with magnification
    // tracked or a slide running.
    void applyClickThrough(Point point, const std::optional<AutoHideTransition>& transition);
    // The first palette panel of this panel's level in front of it, in the window order.
    std::optional<platform::WindowNumber> palettePanelInFront();

    std::shared_ptr<PaletteModel> model_;
    PalettePanel& panel_;
    PaletteHostingView& hostingView_;
    const PaletteWindowStatus& status_;
    const PaletteWindowGeometryServices& geometry_;
    platform::PointerInput& pointerInput_;
    Environment environment_;
    bool passesThroughDrawingSpace_ = false;
    std::optional<platform::WindowNumber> orderingSuccessor_;
};

} // namespace zelmar
