#pragma once

// PaletteTemplateSelectionList: the framed, fixed-height list of check boxes in which the user
// picks palette templates. It keeps no state of its own: it shows the selection it is given and
// writes a click back through `onSelectionChanged` as the whole new selection (with Option held a
// click checks or unchecks every row). Headings are 32 pt rows without a box, rows 24 pt; while
// loading "Reading Templates…" covers the list, and with no rows the empty message shows. A
// disabled reason disables every box (headings look the same). Rows are made in batches as the
// user scrolls towards the end, so a document of thousands of templates opens at once; the boxes
// made so far are `checkBoxes()`, in row order. Main thread only.

#include "editor/templates/import/palette_template_selection.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmar::editor {

class PaletteTemplateSelectionList final : public QFrame {
public:
    explicit PaletteTemplateSelectionList(QString emptyMessage, QWidget* parent = nullptr);

    void setSelection(const PaletteTemplateSelection& selection);
    void setLoading(bool loading);
    void setDisabledReason(std::optional<QString> reason);

    // The binding's write; the list shows what the caller gives back.
    std::function<void(PaletteTemplateSelection)> onSelectionChanged;
    // Whether Option is held in the click being handled; Qt's modifier state unless replaced.
    std::function<bool()> optionKeyIsDown;

    const PaletteTemplateSelection& selection() const { return selection_; }
    const std::vector<QCheckBox*>& checkBoxes() const { return boxes_; }
    const std::vector<QLabel*>& headings() const { return headings_; }
    // Makes the next batch of rows; false when every row is made. Scrolling near the end calls it.
    bool addMoreRows();

    static constexpr std::size_t kRowsPerBatch = 100;
    // The overlay's text: the loading indicator's, the empty message or nothing.
    std::optional<QString> overlayText() const;
    bool scrollingEnabled() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void addHeading(const PaletteTemplateSelection::Section& section);
    void addRow(const PaletteTemplateSelection::Row& row);
    void showChecks();
    void updateOverlay();

    QString emptyMessage_;
    PaletteTemplateSelection selection_;
    bool isLoading_ = false;
    std::optional<QString> disabledReason_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* rowsLayout_;
    QLabel* overlay_;
    std::vector<QCheckBox*> boxes_;
    std::vector<Uuid> boxRowIDs_;
    std::vector<QLabel*> headings_;
    // The next section and row to make.
    std::size_t nextSection_ = 0;
    std::size_t nextRow_ = 0;
};

} // namespace zelmar::editor
