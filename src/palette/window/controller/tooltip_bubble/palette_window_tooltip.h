#pragma once

// PaletteWindowTooltip: a palette window's tooltip bubble and what it follows: the hovered item's
// tooltip request that the frame presentation publishes, the icon-size tooltip of edit mode, and
// the minimized-window cell under the pointer.
//
// - `update` is idempotent: it shows the icon-size tooltip while editing, else the current request's
//   bubble at its item, else nothing. No bubble shows while the window is unavailable or concealed,
//   while a folder popup is open, or (for a request) beside an undismissed customization popover.
// - A freshly reported geometry only moves a visible bubble, and only when it is of the current
//   items.
// - The minimized-window hover is reported once per change, and only for a palette that shows
//   minimized windows.
// Main thread only.

#include "palette/window/controller/geometry/palette_window_geometry_services.h"
#include "palette/window/controller/status/palette_window_status.h"

#include "palette/window/frame/palette_window_frame_presentation.h"
#include "palette/window/panel/palette_panel.h"
#include "palette/window/tooltip/tooltip_panel_controller.h"
#include "palette_model/palette_model.h"

#include "platform/system/system_appearance.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class PaletteWindowTooltip {
public:
    struct Environment {
        std::function<bool()> isFolderContentsShown;
        std::function<bool()> hasUndismissedItemCustomization;
        // The minimized-window cell under the pointer changed (none: no such cell).
        std::function<void(const std::optional<ZelmarVekMinimizedWindowID>&)> minimizedWindowHoverChanged;
    };

    // `appearance` is the application's effective appearance (light without it).
    PaletteWindowTooltip(std::shared_ptr<PaletteModel> model, const PalettePanel& panel,
                         const PaletteWindowStatus& status, const PaletteWindowGeometryServices& geometry,
                         PaletteWindowSurfaces& surfaces, const platform::SystemAppearance* appearance,
                         Environment environment);
    PaletteWindowTooltip(const PaletteWindowTooltip&) = delete;
    PaletteWindowTooltip& operator=(const PaletteWindowTooltip&) = delete;

    void setRequest(const std::optional<PaletteTooltipRequest>& request);
    void update();
    // Moves a visible bubble to its item in a freshly reported geometry.
    void showForCurrentRequest(const PalettePresentedWindowGeometry& geometry);
    void setIconSizeTooltipVisible(bool visible);
    // Reports the hovered item when it is a minimized window of a palette that shows them.
    void updateHoveredMinimizedWindow(const std::optional<PalettePresentationItemID>& item);
    void hide() { panel_.hide(); }

    const std::optional<PaletteTooltipRequest>& request() const { return request_; }
    const TooltipPanelController& tooltipPanel() const { return panel_; }

private:
    void show(const std::string& title, const std::optional<std::string>& subtitle, const Rect& anchor);

    std::shared_ptr<PaletteModel> model_;
    const PalettePanel& palettePanel_;
    const PaletteWindowStatus& status_;
    const PaletteWindowGeometryServices& geometry_;
    const platform::SystemAppearance* appearance_;
    Environment environment_;
    TooltipPanelController panel_;
    std::optional<PaletteTooltipRequest> request_;
    bool isIconSizeTooltipVisible_ = false;
    std::optional<ZelmarVekMinimizedWindowID> hoveredMinimizedWindowID_;
};

} // namespace zelmar
