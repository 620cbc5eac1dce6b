#pragma once

// OtherDisplayPalettesSheet: the sheet with which the user brings a palette shown on other displays
// onto the editor's display. It lists the other displays and, under each, the palettes shown there
// (the store's rows, rebuilt whenever the palettes, the display records or the attached displays
// change while it is open); display rows cannot be selected.
//
// - "Add to This Display" adds the selected palette to the editor's display from the display it was
//   listed under; it is disabled, with "Select a palette from another display first", while no
//   palette row is selected. A successful add switches the editor to the palette and closes the
//   sheet; a refused one keeps it open with its selection and shows "The palette could not be
//   added.".
// - A selected row that leaves the list (the palette deleted, now on this display or on every
//   display) clears the selection.
// - "Cancel" (Escape) closes it. It is a window-modal dialog on the editor window.
// Main thread only.

#include "editor/view/palettes_editor_services.h"
#include "editor/windows/palettes_editor_selection.h"

#include "model/palettes/other_display_palette_row.h"

#include "foundation/observation/observation_handle.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QListWidget;
class QMessageBox;
class QPushButton;

namespace zelmar::editor {

class OtherDisplayPalettesSheet final : public QDialog {
public:
    static constexpr int kWidth = 460;
    static constexpr double kRowHeight = 24;

    OtherDisplayPalettesSheet(Uuid displayRecordID, std::shared_ptr<PalettesEditorPaletteSelection> paletteSelection,
                              PalettesEditorServices services, QWidget* parent);
    ~OtherDisplayPalettesSheet() override;

    const std::vector<OtherDisplayPaletteRow>& rows() const { return rows_; }
    const std::optional<OtherDisplayPaletteRow::ID>& selection() const { return selection_; }
    // Selects the row with this id; display rows and ids not listed select nothing.
    void select(const std::optional<OtherDisplayPaletteRow::ID>& id);
    std::optional<PaletteInstanceID> selectedPaletteInstance() const;
    // The add button's action.
    void addToThisDisplay();

    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return addButton_; }
    QMessageBox* failureAlert() const;
    // The list's height for a number of rows.
    static double listHeight(std::size_t rowCount);

private:
    std::vector<OtherDisplayPaletteRow> readRows() const;
    void showRows(std::vector<OtherDisplayPaletteRow> rows);
    void showSelection();

    Uuid displayRecordID_;
    std::shared_ptr<PalettesEditorPaletteSelection> paletteSelection_;
    PalettesEditorServices services_;
    QListWidget* list_;
    QPushButton* addButton_;
    QPointer<QMessageBox> failureAlert_;
    std::vector<OtherDisplayPaletteRow> rows_;
    std::optional<OtherDisplayPaletteRow::ID> selection_;
    bool isShowingSelection_ = false;
    ObservationHandle observation_;
};

} // namespace zelmar::editor
