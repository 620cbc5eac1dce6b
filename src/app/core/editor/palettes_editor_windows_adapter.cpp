/*
 * Builds an editor window's content by filling one services value from the shared sources, and
 * answers which frames the palettes take up on a display. Both entry points lock a weak pointer
 * for the length of the call and give an empty answer, null or no frames, when it has expired. The
 * services live on in the view, so the callbacks written here do not capture the strong pointer to
 * the sources.
 */
#include "app/core/editor/palettes_editor_windows_adapter.h"

#include "app/core/composition/palette_template_import_composition.h"
#include "app/core/composition/subgraphs/editor_subgraph.h"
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
std::unique_ptr<QWidget> makePalettesEditorView(const std::shared_ptr<const PalettesEditorViewSources>& sources,
                                                const editor::PalettesEditorViewRequest& request) {
    const PalettesEditorViewSources& c = *sources;
    editor::PalettesEditorServices services;
    services.model = c.central.zelmarModel;
    services.store = c.store.store.get();
    services.mainExecutor = &c.mainExecutor;
    services.clock = &c.clock;
    services.windows = c.editor.editorWindows;
    services.paletteWindows = std::make_shared<EditorPaletteWindowAccess>(c.paletteWindows.coordinator);
    services.attachedDisplayRecordIDs = [rows = c.settingsRows] { return attachedDisplayRecordIDs(rows); };
    // Assigned before the two row makers further down, which are handed this function; in a later
    // place they would be given it still unset.
    services.openHelp = [workspace = c.host.workspace, executor = &c.mainExecutor](std::string_view anchor) {
        const Expected<Url, UrlParseError> url = Url::parse(helpPageURL(anchor));
        // An anchor that makes no valid URL, or a host without a workspace, leaves the request
        // without effect.
        if (!url || !workspace) {
            return;
        }
        spawn(*executor, editor::openExternalURL(*url, editor::openURLInWorkspace(*workspace)));
    };
    const platform::Host& host = c.host;
    services.applications = applicationListServices(c.applicationLists);
    // Colors are read at each call rather than once here, so a later call sees the colors of that
    // moment. Without an appearance source the answer is the default value.
    services.systemColors = [appearance = host.systemAppearance] {
        return appearance ? appearance->colors() : SystemColors{};
    };
    services.tamberlinVersion = currentTamberlinVersion(*host.systemInfo);
    // Held weakly, as a strong capture would let an open window keep the sources alive after their
    // owner let go. Once they are gone the answer is false, the same as for a record that was not
    // forgotten.
    services.forgetDisplayRecord =
        [weak = std::weak_ptr<const PalettesEditorViewSources>(sources)](const Uuid& displayRecordID) {
            const std::shared_ptr<const PalettesEditorViewSources> alive = weak.lock();
            return alive && alive->store.displayDirectory->forgetRecord(displayRecordID);
        };
    services.templates = paletteTemplateServices(c.host, c.queues, c.items);
    services.makeSpaceReservationRow = spaceReservationRowMaker(c.settingsRows, services.openHelp);
    services.makeMinimizedWindowsSection = minimizedWindowsSectionMaker(c.settingsRows, services.openHelp);
    return std::make_unique<editor::PalettesEditorView>(request, std::move(services));
}

} // namespace

std::unique_ptr<QWidget>
PalettesEditorWindowsAdapter::makeEditorView(const editor::PalettesEditorViewRequest& request) {
    const std::shared_ptr<const PalettesEditorViewSources> sources = sources_.lock();
    return sources ? makePalettesEditorView(sources, request) : nullptr;
}

std::vector<Rect> PalettesEditorWindowsAdapter::paletteExclusionFrames(const Uuid& displayRecordID) const {
    const std::shared_ptr<PaletteWindowCoordinator> coordinator = paletteWindows_.lock();
    return coordinator ? coordinator->paletteExclusionFrames(displayRecordID) : std::vector<Rect>{};
}

} // namespace zelmar::app
