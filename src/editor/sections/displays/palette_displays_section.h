#pragma once

// PaletteDisplaysSection: on which displays a palette appears and which of its settings differ per
// display, for the palette as the editor's display shows it.
//
// - "Appears on:" chooses this display, selected displays or every display. With selected
//   displays, the list of every recorded display follows (the editor's display first, then the
//   attached ones, then by name), each row a check box with "(This display)" or "(Not connected)";
//   with seven or more it scrolls and shows six and a half rows. A row's context menu renames the
//   display, forgets a disconnected one, or opens help.
// - Unchecking the editor's display asks first (and deletes the palette when it was its only
//   display); other changes go to the store at once. Forgetting asks first, with the counts of
//   what goes with it. A confirmation closes by itself when what it asked about changed.
// - Outside this display only, "Allow these settings to vary by display:" and six check boxes.
// - Every change that can move the palette first stores where it is shown now.
// It reads the stored palette (the palette model's copy once the store has none) and follows the
// store and the attached displays while shown. Main thread only.

#include "editor/sections/displays/palette_display_requests.h"
#include "editor/view/palettes_editor_services.h"

#include "model/palettes/palette_configuration.h"

#include "foundation/observation/observation_handle.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QMenu;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;

namespace zelmar {
class PaletteModel;
}

namespace zelmar::editor {

class DisplayNameSheet;
class MenuPicker;

class PaletteDisplaysSection final : public QWidget {
public:
    static constexpr int kRowSpacing = 8;
    static constexpr int kListPadding = 10;
    static constexpr std::size_t kRowsBeforeScrolling = 6;

    PaletteDisplaysSection(std::shared_ptr<PaletteModel> palette, PalettesEditorServices services,
                           QWidget* parent = nullptr);
    ~PaletteDisplaysSection() override;

    PaletteConfiguration currentConfiguration() const;
    std::vector<DisplayRecord> sortedRecords() const;

    // The user's actions.
    void chooseDisplayMode(PaletteDisplayMode mode);
    void setDisplaySelected(const Uuid& displayRecordID, bool selected);
    void setVariesByDisplay(PaletteDisplayAttribute attribute, bool varies);
    void requestRename(const Uuid& displayRecordID);
    void requestForget(const Uuid& displayRecordID);
    // The context menu of a row; the caller owns it.
    QMenu* makeRowMenu(const Uuid& displayRecordID);

    const std::optional<CurrentDisplayRemovalRequest>& removalRequest() const { return removal_; }
    const std::optional<DisplayForgetRequest>& forgetRequest() const { return forget_; }
    QMessageBox* removalDialog() const;
    QMessageBox* forgetDialog() const;
    DisplayNameSheet* nameSheet() const;

    MenuPicker* modePicker() const { return mode_; }
    QWidget* displayList() const { return list_; }
    QScrollArea* displayListScroll() const { return scroll_; }
    // The rows' check boxes, in list order.
    const std::vector<QCheckBox*>& rowCheckBoxes() const { return rowBoxes_; }
    std::vector<QLabel*> rowMarkers() const;
    QWidget* variationGroup() const { return variation_; }
    QCheckBox* variationCheckBox(PaletteDisplayAttribute attribute) const;
    // The scroll view's height once seven or more rows are listed: the middle of the seventh row.
    std::optional<int> displayListHeight() const { return listHeight_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        PaletteConfiguration configuration;
        std::vector<DisplayRecord> records;
        std::set<Uuid> attached;
        bool operator==(const Shown&) const = default;
    };

    Shown read() const;
    void update();
    void rebuildRows(const Shown& shown);
    void persistPlacement();
    void presentRemoval();
    void presentForget();
    std::string displayName(const Uuid& id) const;

    std::shared_ptr<PaletteModel> palette_;
    PalettesEditorServices services_;
    Uuid editorDisplay_;
    MenuPicker* mode_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* rows_;
    QWidget* variation_;
    std::vector<std::pair<PaletteDisplayAttribute, QCheckBox*>> variationBoxes_;
    std::vector<QCheckBox*> rowBoxes_;
    std::vector<Uuid> rowIDs_;
    std::optional<Shown> shown_;
    std::optional<int> listHeight_;
    std::optional<CurrentDisplayRemovalRequest> removal_;
    std::optional<DisplayForgetRequest> forget_;
    QPointer<QMessageBox> removalDialog_;
    QPointer<QMessageBox> forgetDialog_;
    QPointer<DisplayNameSheet> nameSheet_;
    ObservationHandle observation_;
};

} // namespace zelmar::editor
