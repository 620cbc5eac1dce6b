#pragma once

// PalettesEditorWindowsController: the palettes editor's windows, at most one per stored attached
// display record; the window of a display edits the palettes shown on it.
//
// - `showEditors(allDisplays)` opens a window for every attached display whose record is stored;
//   `selectedDisplays` keeps the open ones that are still available and adds the display asked
//   for. Windows outside the target close (`editorsClosed` is emitted); an empty target closes all,
//   but stays `allDisplays` while no display is attached yet (they are settling) or some attached
//   display's record is not stored yet, so that the next settled display change opens its window.
// - A window is titled "Palettes" while at most one stored display is attached, else
//   "Palettes: <display name>"; a renamed record retitles its window (observed).
// - Closing: under `allDisplays` closing one window closes them all; under `selectedDisplays` just
//   that one. Whatever closes, plain edit mode ends on the display's palettes (all palettes when
//   all windows close) and `editorsClosed` is emitted. The tab a display showed comes back when its
//   editor opens again, for the rest of the run.
// - `toggleEditor` closes the editor that shows the palette; otherwise, like `editPalette`, it shows
//   the palette's display's editor with the palette selected, brought forward.
// - Fitting, refits and scroll correction: PalettesEditorWindowFitting. A window the user moved to
//   another display is fitted beside the palettes of the display it stands on.
// Main thread only. Closures handed out hold the controller weakly.

#include "editor/windows/editor_window_port.h"
#include "editor/windows/palettes_editor_selection.h"
#include "editor/windows/palettes_editor_toolbar_controller.h"
#include "editor/windows/palettes_editor_window_fitting.h"
#include "editor/windows/palettes_editor_windows_client.h"

#include "display/display_directory.h"
#include "model/placement/resolution_key.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"
#include "foundation/weak_port.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace zelmar {
class PaletteModel;
class ZelmarModel;
class ZelmarStore;
} // namespace zelmar

namespace zelmar::editor {

enum class PalettesEditorPresentation { allDisplays, selectedDisplays };

class PalettesEditorWindowsController : public std::enable_shared_from_this<PalettesEditorWindowsController> {
public:
    struct Environment {
        // Held weakly: the central model goes first at termination, and then nothing here acts.
        std::weak_ptr<ZelmarModel> model;
        DisplayDirectory* displays = nullptr;
        ZelmarStore* store = nullptr;
        Executor* mainExecutor = nullptr;
        // Windows without Qt (`HeadlessEditorWindow`) when none is given.
        EditorWindowFactory makeWindow;
        // Activation ignoring other applications, then the application object's own.
        std::function<void()> activateApplication;
        PalettesEditorScrollCorrectionPolicy policy = PalettesEditorScrollCorrectionPolicy::signedViewportDelta;
    };

    static std::shared_ptr<PalettesEditorWindowsController> create(Environment environment);
    ~PalettesEditorWindowsController();
    PalettesEditorWindowsController(const PalettesEditorWindowsController&) = delete;
    PalettesEditorWindowsController& operator=(const PalettesEditorWindowsController&) = delete;

    // What the windows ask of the program (their content, the palettes they keep clear of), held
    // weakly; the absent client answers until one is set and once it is gone.
    void setClient(std::weak_ptr<PalettesEditorWindowsClient> client) { client_.set(std::move(client)); }
    std::shared_ptr<PalettesEditorWindowsClient> client() const { return client_.get(); }
    // Emitted whenever editors close.
    Signal<>& editorsClosed() { return editorsClosed_; }

    void showEditors(PalettesEditorPresentation presentation, std::optional<Uuid> paletteID = std::nullopt,
                     std::optional<Uuid> displayRecordID = std::nullopt, bool activates = true);
    void closeAllEditors();
    void toggleEditor(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID);
    void editPalette(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID);
    void bringEditorsForward(EditorWindowPort* window = nullptr);
    std::optional<Uuid> effectiveSelectedPaletteID(const Uuid& displayRecordID) const;
    void updateWindowTitles();

    // From the content and the central model.
    void requestWindowRefit(const Uuid& displayRecordID,
                            const std::optional<PalettesEditorScrollMeasurement>& measurement,
                            std::string_view reason) {
        fitting_->requestWindowRefit(displayRecordID, measurement, reason);
    }
    void receiveScrollMeasurement(const PalettesEditorScrollMeasurement& measurement, const Uuid& displayRecordID) {
        fitting_->receiveScrollMeasurement(measurement, displayRecordID);
    }
    // A change of the palette shown: the window keeps its top edge, and the controls under the
    // pointer, as far as the palettes let it.
    void requestRefitForPaletteSelection(const Uuid& displayRecordID) {
        fitting_->requestWindowRefit(displayRecordID, std::nullopt, "selection",
                                     PalettesEditorWindowFitting::Framing::hanging);
    }
    void performDeferredWindowRefits() { fitting_->performDeferredWindowRefits(); }
    // The palettes shown on a display moved, grew or shrank: the editors standing on that display
    // (whichever display they edit) move clear of them.
    void paletteFramesChanged(const Uuid& displayRecordID);

    const std::optional<PalettesEditorPresentation>& presentation() const { return presentation_; }
    // Only while no editor is open: the presentation the next display change should not reopen.
    void clearPresentationWhenClosed();
    bool hasEditor(const Uuid& displayRecordID) const { return windows_.contains(displayRecordID); }
    bool hasEditors() const { return !windows_.empty(); }
    std::size_t editorCount() const { return windows_.size(); }
    EditorWindowPort* window(const Uuid& displayRecordID) const;
    std::shared_ptr<PalettesEditorTabSelection> tabSelection(const Uuid& displayRecordID) const;
    std::shared_ptr<PalettesEditorPaletteSelection> paletteSelection(const Uuid& displayRecordID) const;
    PalettesEditorToolbarController* toolbar(const Uuid& displayRecordID) const;
    PalettesEditorWindowFitting& fitting() const { return *fitting_; }

private:
    struct Private {};

public:
    PalettesEditorWindowsController(Private, Environment environment);

private:
    struct Editor {
        std::unique_ptr<PalettesEditorToolbarController> toolbar;
        std::shared_ptr<PalettesEditorPaletteSelection> paletteSelection;
        std::shared_ptr<PalettesEditorScrollMeasurementRequestState> requestState;
        std::optional<ResolutionKey> resolution;
        // Last: it goes first, before what its content refers to.
        std::unique_ptr<EditorWindowPort> window;
    };
    struct ContentMeasurement {
        std::unique_ptr<QWidget> content;
        double width = 0;
        double height = 0;
        double referenceHeight = 0;
    };

    void observeDisplayRecords();
    std::vector<DisplayDirectory::AttachedDisplay> candidates() const;
    // The attached display the record's window stands on, else the record's own.
    std::optional<DisplayDirectory::AttachedDisplay> displayOfWindow(const Uuid& recordID) const;
    std::shared_ptr<PalettesEditorTabSelection> ensureTabSelection(const Uuid& recordID);
    ContentMeasurement makeEditorContent(const PalettesEditorViewRequest& request) const;
    std::optional<double> measureContentHeight(const Uuid& recordID, PalettesEditorTab tab) const;
    EditorWindowPort* makeEditorWindow(const DisplayDirectory::AttachedDisplay& display,
                                       const std::optional<Uuid>& paletteID);
    void refitForResolutionChange(const Uuid& recordID);
    void closeEditor(const Uuid& recordID, bool closesWindow);
    void windowWillClose(const Uuid& recordID);
    void finishClosingAllEditors();
    void endPlainEditing(const std::vector<std::shared_ptr<PaletteModel>>& palettes) const;
    std::vector<std::shared_ptr<PaletteModel>> palettesOnDisplay(const Uuid& recordID) const;

    Environment environment_;
    WeakPort<PalettesEditorWindowsClient, AbsentPalettesEditorWindowsClient> client_;
    Signal<> editorsClosed_;
    std::shared_ptr<PalettesEditorWindowFitting> fitting_;
    std::map<Uuid, Editor> windows_;
    // Never forgotten: a reopened editor shows the tab it showed last.
    std::map<Uuid, std::shared_ptr<PalettesEditorTabSelection>> tabSelections_;
    std::optional<PalettesEditorPresentation> presentation_;
    bool isCascading_ = false;
    ObservationHandle displayRecordsObservation_;
};

} // namespace zelmar::editor
