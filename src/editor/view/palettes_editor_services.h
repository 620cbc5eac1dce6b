#pragma once

// What the editor's views reach beyond themselves: the central model (weakly: it goes first at
// termination, and then the views do nothing), the store, the main executor and clock, the windows
// controller (for refits and scroll reports), the attached displays, the coordinator's live icon sizing, the help
// page opener, the template services, the application lists' facilities and the system's look. The view adds its
// own template flows for its tabs. Main thread only.

#include "editor/lists/application_list_services.h"
#include "editor/view/palette_window_access.h"

#include "model/placement/palette_instance_id.h"
#include "model/placement/tamberlin_version.h"

#include "foundation/color/color.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <functional>
#include <memory>
#include <set>
#include <string_view>

class QWidget;

namespace zelmar {
struct PaletteConfiguration;
class PaletteModel;
class ZelmarModel;
class ZelmarStore;
} // namespace zelmar

namespace zelmar::editor {

class PalettesEditorTemplates;
class PalettesEditorWindowsController;
struct PaletteTemplateServices;

// A palette on the editor's display as rows built outside the editor see it: its configuration
// there (an observed read), that display, and the write that hands the palette model a changed
// configuration.
struct EditedPalette {
    std::function<const PaletteConfiguration&()> configuration;
    Uuid displayRecordID;
    std::function<void(const std::function<void(PaletteConfiguration&)>&)> edit;
};

struct PalettesEditorServices {
    std::weak_ptr<ZelmarModel> model;
    ZelmarStore* store = nullptr;
    Executor* mainExecutor = nullptr;
    Clock* clock = nullptr;
    std::weak_ptr<PalettesEditorWindowsController> windows;
    // The palette windows, for the icon size slider's live sizing and a palette's placement.
    std::shared_ptr<PaletteWindowAccess> paletteWindows;
    // The record ids of the displays attached now (an observed read).
    std::function<std::set<Uuid>()> attachedDisplayRecordIDs;
    // Forgets a stored, disconnected display with what only it showed; false when refused.
    std::function<bool(const Uuid& displayRecordID)> forgetDisplayRecord;
    // Opens the help page at an anchor; failures are the opener's to log.
    std::function<void(std::string_view anchor)> openHelp;
    // What the application lists of the tabs and sheets read and choose from.
    ApplicationListServices applications;
    // The system's colours now (the accent swatches and the glass tint's fallback), and the
    // generation of the system's Dock material, which decides what the plain Dock material draws.
    std::function<SystemColors()> systemColors;
    TamberlinVersion tamberlinVersion = TamberlinVersion::macOS26;
    // Without them the editor offers no template flows.
    std::shared_ptr<const PaletteTemplateServices> templates;
    // The rows of the General tab that the application's settings build over its own services:
    // the reserve-space row and the minimized-windows section. Without them the tab shows neither.
    std::function<QWidget*(EditedPalette)> makeSpaceReservationRow;
    std::function<QWidget*(EditedPalette)> makeMinimizedWindowsSection;
    // The view's template flows, set by the view for its tabs.
    PalettesEditorTemplates* templateFlows = nullptr;
};

} // namespace zelmar::editor
