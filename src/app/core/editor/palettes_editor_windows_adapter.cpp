#include "app/core/editor/palettes_editor_windows_adapter.h"

#include "app/core/app_controller.h"
#include "app/core/application_lists/application_lists.h"
#include "app/core/composition/palette_template_import_composition.h"
#include "app/core/composition/settings_rows_composition.h"
#include "app/core/editor/editor_palette_window_access.h"
#include "app/core/identity/application_description.h"

#include "editor/view/palettes_editor_view.h"
#include "editor/widgets/help/external_url.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "palette/material/tamberlin_current_version.h"

#include "foundation/async/spawn.h"

namespace zelmar::app {

namespace {

// The content of one editor window, bound to the program's model, store, live icon sizing and help.
std::unique_ptr<QWidget> makePalettesEditorView(AppController& controller,
                                                const editor::PalettesEditorViewRequest& request) {
    AppComponents& c = controller.components();
    editor::PalettesEditorServices services;
    services.model = c.central.zelmarModel;
    services.store = &controller.store();
    services.mainExecutor = &controller.mainExecutor();
    services.clock = &controller.clock();
    services.windows = c.editor.editorWindows;
    services.paletteWindows = std::make_shared<EditorPaletteWindowAccess>(c.paletteWindows.coordinator);
    services.attachedDisplayRecordIDs = [weak = controller.weak_from_this()] { return attachedDisplayRecordIDs(weak); };
    services.openHelp = [workspace = controller.host().workspace,
                         executor = &controller.mainExecutor()](std::string_view anchor) {
        const Expected<Url, UrlParseError> url = Url::parse(helpPageURL(anchor));
        if (!url || !workspace) {
            return;
        }
        spawn(*executor, editor::openExternalURL(*url, editor::openURLInWorkspace(*workspace)));
    };
    const platform::Host& host = controller.host();
    services.applications = applicationListServices(controller);
    services.systemColors = [appearance = host.systemAppearance] {
        return appearance ? appearance->colors() : SystemColors{};
    };
    services.tamberlinVersion = currentTamberlinVersion(*host.systemInfo);
    services.forgetDisplayRecord = [weak = controller.weak_from_this()](const Uuid& displayRecordID) {
        const std::shared_ptr<AppController> alive = weak.lock();
        return alive && alive->components().store.displayDirectory->forgetRecord(displayRecordID);
    };
    services.templates = paletteTemplateServices(controller.host(), c.queues, c.items);
    services.makeSpaceReservationRow = spaceReservationRowMaker(controller, services.openHelp);
    services.makeMinimizedWindowsSection = minimizedWindowsSectionMaker(controller, services.openHelp);
    return std::make_unique<editor::PalettesEditorView>(request, std::move(services));
}

} // namespace

std::unique_ptr<QWidget>
PalettesEditorWindowsAdapter::makeEditorView(const editor::PalettesEditorViewRequest& request) {
    const std::shared_ptr<AppController> controller = controller_.lock();
    return controller ? makePalettesEditorView(*controller, request) : nullptr;
}

std::vector<Rect> PalettesEditorWindowsAdapter::paletteExclusionFrames(const Uuid& displayRecordID) const {
    const std::shared_ptr<PaletteWindowCoordinator> coordinator = paletteWindows_.lock();
    return coordinator ? coordinator->paletteExclusionFrames(displayRecordID) : std::vector<Rect>{};
}

} // namespace zelmar::app
