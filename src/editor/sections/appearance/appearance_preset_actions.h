#pragma once

// AppearancePresetActions: the last row of the Appearance tab, one button at its trailing edge.
// - While the palette's appearance is a saved preset: "Delete Appearance Preset", in red, which
//   asks first ("Delete the “<name>” appearance preset?", "This appearance preset will be
//   permanently removed.") and then removes that preset. Palettes keep their own copy of an
//   appearance, so none of them changes.
// - Otherwise "Save Appearance As…", which asks for a name for the palette's appearance as it is
//   at the press; it is enabled only while the appearance matches no preset, and otherwise says
//   "The current appearance settings match an existing preset".
// What the buttons do is the owner's (`onSaveAs`, `onDelete`); the row only shows the state it is
// given. Main thread only.

#include "model/palettes/appearance_preset.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace zelmar::editor {

class AppearancePresetActions final : public QWidget {
public:
    explicit AppearancePresetActions(QWidget* parent = nullptr);
    ~AppearancePresetActions() override;

    // `matched` is the saved preset the palette's appearance is, if any.
    void show(const std::optional<AppearancePreset>& matched, const AppearancePresetSelection& current);

    std::function<void()> onSaveAs;
    std::function<void(const Uuid& presetID)> onDelete;

    QPushButton* saveAsButton() const { return saveAs_; }
    QPushButton* deleteButton() const { return delete_; }
    // The question before a deletion, while it is shown.
    QMessageBox* deleteConfirmation() const { return confirmation_; }

private:
    void confirmDeletion();

    std::optional<AppearancePreset> matched_;
    QPushButton* saveAs_;
    QPushButton* delete_;
    QPointer<QMessageBox> confirmation_;
};

} // namespace zelmar::editor
