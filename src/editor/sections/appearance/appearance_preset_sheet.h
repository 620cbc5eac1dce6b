#pragma once

// AppearancePresetSheet: saves a palette's appearance as a named preset. With a destination it
// first asks "Save current appearance settings?" ("Don’t Save" switches without saving, "Cancel"
// changes nothing, "Save As…" goes on to the name); the name entry suggests the first free
// "My Appearance Preset N", shows why a name is refused and keeps "Save" disabled with that reason;
// a save the store refuses returns to the name with the reason shown. The destination is applied
// only after "Don’t Save" or a successful save. A window-modal dialog over the editor window that
// prevents termination while it is open. Main thread only.

#include "editor/sections/appearance/appearance_preset_choice.h"

#include "foundation/uuid.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace zelmar {
class PaletteModel;
class ZelmarStore;
} // namespace zelmar

namespace zelmar::editor {

struct AppearancePresetSheetRequest {
    Uuid id;
    std::shared_ptr<PaletteModel> palette;
    PaletteAppearance appearance;
    std::optional<AppearancePresetDestination> destination;
};

class AppearancePresetSheet final : public QDialog {
public:
    enum class Phase { confirmingSwitch, naming, saving };

    AppearancePresetSheet(AppearancePresetSheetRequest request, ZelmarStore& store, QWidget* parent);

    Phase phase() const { return phase_; }
    std::optional<QString> validationMessage() const;

    QPushButton* dontSaveButton() const { return dontSave_; }
    QPushButton* confirmCancelButton() const { return confirmCancel_; }
    QPushButton* saveAsButton() const { return saveAs_; }
    QLineEdit* nameField() const { return name_; }
    QLabel* messageLine() const { return message_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* namingCancelButton() const { return namingCancel_; }

private:
    void showNaming();
    void updateSaveButton();
    void save();

    AppearancePresetSheetRequest request_;
    ZelmarStore& store_;
    Phase phase_;
    QStackedLayout* pages_;
    QPushButton* dontSave_;
    QPushButton* confirmCancel_;
    QPushButton* saveAs_;
    QLineEdit* name_;
    QLabel* message_;
    QPushButton* save_;
    QPushButton* namingCancel_;
};

} // namespace zelmar::editor
