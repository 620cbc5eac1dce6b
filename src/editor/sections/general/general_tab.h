#pragma once

// GeneralTab: the editor's General tab for one palette, its sections in a fixed order: the name; the
// displays it appears on;
// placement and visibility (anchor, visibility, auto-hide timing while the palette effectively
// auto-hides, layer, the reserve-space row, Game Mode); the minimized-windows section; the Dock conflict and palette
// overlap rows; the two item context-menu toggles; the add-items row; the palette templates row; and the row with
// "Delete Palette…" and the template button (the two template controls only where the editor has template flows).
//
// The tab keeps no setting of its own: every control shows the palette model's configuration and
// derived state (read with observation, so an edit made anywhere shows at once) and writes by
// giving the palette model a changed configuration.
// - While a Dock conflict forces auto-hide the visibility picker shows "Auto-Hide", is disabled with
//   its reason and changes nothing; the stored visibility is kept for when the conflict ends.
// - While space is reserved the Dock conflict row shows "Ignore" and is disabled as a whole; the
//   stored behaviour is kept. The trigger is disabled while the stored behaviour is "Ignore".
// Main thread only; the palette model outlives the tab (the view rebuilds it with its palette).

#include "editor/sections/general/palette_add_items_row.h"
#include "editor/view/palettes_editor_services.h"

#include "foundation/observation/observation_handle.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zelmar {
class PaletteModel;
class ZelmarModel;
struct PaletteConfiguration;
} // namespace zelmar

namespace zelmar::editor {

class MenuPicker;
class PaletteAutoHideTimingRow;
class PaletteDisplaysSection;
class PaletteTemplateActionButton;
class PaletteTemplatesButton;
class PaletteNameEditor;
class RadioGroup;
class SwitchToggle;

// What "Add" does for each kind: dividers, the Trash and spacers are added to the palette; a
// Shortcut adds nothing yet and asks for the Shortcut picker of this palette on its display.
void addPaletteItem(ZelmarModel& model, const PaletteModel& palette, PaletteAddItem item);

class GeneralTab final : public QWidget {
public:
    GeneralTab(std::shared_ptr<PaletteModel> palette, PalettesEditorServices services,
               std::function<void()> requestDeletion, QWidget* parent = nullptr);
    ~GeneralTab() override;

    PaletteNameEditor* nameEditor() const { return name_; }
    PaletteDisplaysSection* displaysSection() const { return displays_; }
    MenuPicker* anchorPicker() const { return anchor_; }
    RadioGroup* visibilityPicker() const { return visibility_; }
    PaletteAutoHideTimingRow* autoHideTiming() const { return timing_; }
    RadioGroup* layerPicker() const { return layer_; }
    SwitchToggle* gameModeToggle() const { return gameMode_; }
    QWidget* dockConflictRow() const { return dockConflict_; }
    MenuPicker* dockConflictBehaviorPicker() const { return behavior_; }
    QLabel* dockConflictWhen() const { return when_; }
    MenuPicker* dockConflictTriggerPicker() const { return trigger_; }
    QCheckBox* ignorePaletteConflictToggle() const { return ignoreConflict_; }
    QCheckBox* removeActionsToggle() const { return removeActions_; }
    QCheckBox* paletteSettingsToggle() const { return paletteSettings_; }
    PaletteAddItemsRow* addItemsRow() const { return addItems_; }
    QPushButton* deleteButton() const { return delete_; }
    PaletteTemplatesButton* templatesButton() const { return templates_; }
    PaletteTemplateActionButton* templateActionButton() const { return templateAction_; }
    // The rows built outside the editor; none without their makers.
    QWidget* spaceReservationRow() const { return spaceReservation_; }
    QWidget* minimizedWindowsSection() const { return minimizedWindows_; }

private:
    void refresh();
    void edit(const std::function<void(PaletteConfiguration&)>& change);
    std::function<void()> helpFor(std::string_view anchor) const;
    EditedPalette editedPalette() const;

    std::shared_ptr<PaletteModel> palette_;
    PalettesEditorServices services_;
    PaletteNameEditor* name_ = nullptr;
    PaletteDisplaysSection* displays_ = nullptr;
    MenuPicker* anchor_ = nullptr;
    RadioGroup* visibility_ = nullptr;
    PaletteAutoHideTimingRow* timing_ = nullptr;
    RadioGroup* layer_ = nullptr;
    SwitchToggle* gameMode_ = nullptr;
    QWidget* dockConflict_ = nullptr;
    MenuPicker* behavior_ = nullptr;
    QLabel* when_ = nullptr;
    MenuPicker* trigger_ = nullptr;
    QCheckBox* ignoreConflict_ = nullptr;
    QCheckBox* removeActions_ = nullptr;
    QCheckBox* paletteSettings_ = nullptr;
    PaletteAddItemsRow* addItems_ = nullptr;
    QPushButton* delete_ = nullptr;
    PaletteTemplatesButton* templates_ = nullptr;
    PaletteTemplateActionButton* templateAction_ = nullptr;
    QWidget* spaceReservation_ = nullptr;
    QWidget* minimizedWindows_ = nullptr;
    ObservationHandle observation_;
};

} // namespace zelmar::editor
