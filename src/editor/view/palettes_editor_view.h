#pragma once

// PalettesEditorView: the content of one editor window, the settings of the palettes of one display
// record: the management bar, a divider, and one scrolling area with the selected tab's form for
// the selected palette (General: the name; Appearance: the icon sizing section), or "No palettes on
// this display" while it has none; the window's help button opens the selected tab's help page.
//
// - The palette shown is the selection when it names a palette of this display, else the first
//   one (the selection itself is left as it is).
// - Selection synchronisation (on first showing, and whenever the shown palette or the display's
//   palette list changes): the shown palette is in plain edit mode, the display's other palettes
//   leave plain edit mode (a quick edit mode is left alone). A change of the shown palette, and the
//   list growing from none to one, ask the window for a refit ("selection").
// - Deleting goes through the confirmation (a window-modal dialog presented while a deletion request
//   is set); the selection moves to the first other palette only when the palette really left this
//   display, and a refused removal is said in the dialog's place.
// - "From Other Displays…" presents the other-displays sheet (window-modal) while its flag is set;
//   closing the sheet clears the flag, and clearing the flag closes the sheet.
// - Creating names the palette uniquely among this display's palettes and selects it; the Dock
//   presets import the macOS Dock when it can be read, else make an ordinary palette.
// - The scrolling area reports its measurements to the windows controller unless scroll correction
//   is disabled.
// - Its size hint is the whole content's (bar, divider and the form unscrolled): the window fits it.
// - The central model's Shortcut picker request for this display shows the picker over the window.
// Main thread only.

#include "editor/view/palette_deletion.h"
#include "editor/view/palettes_editor_services.h"
#include "editor/windows/palettes_editor_windows_controller.h"

#include "model/templates/palette_preset.h"
#include "model/templates/palette_template.h"

#include "foundation/observation/observation_handle.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QMessageBox;
class QScrollArea;

namespace zelmar {
class PaletteModel;
}

namespace zelmar::editor {

class OtherDisplayPalettesSheet;
class PaletteManagementBar;
class ShortcutPickerPresenter;
class WindowHelpButton;

class PalettesEditorView final : public QWidget {
public:
    PalettesEditorView(PalettesEditorViewRequest request, PalettesEditorServices services, QWidget* parent = nullptr);
    ~PalettesEditorView() override;

    // The view's queries.
    std::optional<Uuid> effectivePaletteID() const;
    std::shared_ptr<PaletteModel> selectedPalette() const;
    std::vector<Uuid> paletteIDsOnDisplay() const;
    bool hasPalettesOnOtherDisplays() const;

    // The management bar's actions.
    void stepPaletteSelection(bool forward);
    void requestPaletteDeletion();
    void performPaletteDeletion(const PaletteDeletionRequest& request, bool thisDisplayOnly);
    std::optional<Uuid> createPaletteFromPreset(const PalettePreset& preset);
    std::optional<Uuid> createPaletteFromTemplate(const PaletteTemplate& paletteTemplate);
    void synchronizeSelection();

    // View state that presents dialogs and menus.
    const std::optional<PaletteDeletionRequest>& paletteDeletionRequest() const { return deletionRequest_; }
    void setPaletteDeletionRequest(std::optional<PaletteDeletionRequest> request);
    bool isPresentingPalettePresetPopover() const { return isPresentingPresetPopover_; }
    void setPresentingPalettePresetPopover(bool presenting);
    bool isPresentingOtherDisplayPalettes() const { return isPresentingOtherDisplayPalettes_; }
    void setPresentingOtherDisplayPalettes(bool presenting);
    OtherDisplayPalettesSheet* otherDisplayPalettesSheet() const;
    // What the last deletion that changed nothing said; cleared by the next request.
    const std::optional<std::string>& deletionRefusal() const { return deletionRefusal_; }

    PaletteManagementBar* managementBar() const { return bar_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* tabContent() const { return content_; }
    QMessageBox* deletionDialog() const;
    WindowHelpButton* helpButton() const { return helpButton_; }
    ShortcutPickerPresenter* shortcutPicker() const { return shortcutPicker_; }
    PalettesEditorTemplates* templateFlows() const { return services_.templateFlows; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Shown {
        std::vector<std::pair<Uuid, std::string>> palettes;
        std::optional<Uuid> effective;
        PaletteModel* model = nullptr;
        PalettesEditorTab tab = PalettesEditorTab::appearance;
        bool hasOtherDisplays = false;
        bool operator==(const Shown&) const = default;
    };

    std::vector<std::shared_ptr<PaletteModel>> palettesOnDisplay() const;
    Shown read() const;
    void update();
    void rebuildContent(const Shown& shown);
    void presentDeletionDialog();
    void reportScrollMeasurement();
    void requestRefit();
    std::set<std::string> namesInUse() const;

    PalettesEditorViewRequest request_;
    PalettesEditorServices services_;
    PaletteManagementBar* bar_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    WindowHelpButton* helpButton_;
    ShortcutPickerPresenter* shortcutPicker_ = nullptr;
    QPointer<QMessageBox> deletionDialog_;
    QPointer<OtherDisplayPalettesSheet> otherDisplaysSheet_;
    std::optional<Shown> shown_;
    std::optional<PaletteDeletionRequest> deletionRequest_;
    std::optional<std::string> deletionRefusal_;
    bool isPresentingPresetPopover_ = false;
    bool isPresentingOtherDisplayPalettes_ = false;
    bool hasAppeared_ = false;
    std::optional<PalettesEditorScrollMeasurement> lastMeasurement_;
    ObservationHandle observation_;
    ObservationHandle requestObservation_;
    ObservationHandle presetPopoverTemplates_;
};

} // namespace zelmar::editor
