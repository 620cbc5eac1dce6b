/*
 * Lists the palettes of other displays and adds the chosen one to this display. Fresh rows go to
 * `showRows`, which rebuilds the list, and a user's click goes through the list's selection signal
 * to `select`; both end in `showSelection`, which makes the list and the add button follow
 * `selection_`. `isShowingSelection_` marks the sheet's own changes to the list, so that the
 * signal handler ignores them. `addToThisDisplay` writes to the store first and touches the models
 * and the editor's selection only if that succeeds.
 */
#include "editor/view/other_display_palettes_sheet.h"

#include "ui/views/disabled_reasons.h"

#include "central/zelmar_model.h"
#include "store/zelmar_store.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/observation/observe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelmar::editor {
namespace {

// Holds an item's index into `rows_`, not its id, so items and `rows_` must be replaced together;
// -1 marks the notice for an empty list.
constexpr int kIdRole = Qt::UserRole;
constexpr std::size_t kRowsWithoutScrolling = 8;

} // namespace

// With rows of 24, an empty list takes 24 for its notice, 8 rows take 192, and 9 or more take
// 206.4, which leaves the ninth row partly visible.
double OtherDisplayPalettesSheet::listHeight(std::size_t rowCount) {
    if (rowCount > kRowsWithoutScrolling) {
        return kRowHeight * 8.6;
    }
    return kRowHeight * static_cast<double>(std::max<std::size_t>(rowCount, 1));
}

OtherDisplayPalettesSheet::OtherDisplayPalettesSheet(Uuid displayRecordID,
                                                     std::shared_ptr<PalettesEditorPaletteSelection> paletteSelection,
                                                     PalettesEditorServices services, QWidget* parent)
    : QDialog(parent), displayRecordID_(displayRecordID), paletteSelection_(std::move(paletteSelection)),
      services_(std::move(services)), list_(new QListWidget), addButton_(new QPushButton("Add to This Display")) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("OtherDisplayPalettesSheet");
    setWindowModality(Qt::WindowModal);
    setFixedWidth(kWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(16);
    auto* headline = new QLabel("Select a palette from another display:");
    QFont font = headline->font();
    font.setBold(true);
    headline->setFont(font);
    stack->addWidget(headline);
    list_->setAccessibleName("Palettes from Other Displays");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setTextElideMode(Qt::ElideMiddle);
    stack->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton("Cancel");
    // An auto-default button takes over Return when it gets the focus; Cancel must not do that to
    // the add button.
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    addButton_->setDefault(true);
    buttons->addWidget(addButton_);
    stack->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(addButton_, &QPushButton::clicked, this, [this] { addToThisDisplay(); });
    QObject::connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        if (isShowingSelection_) {
            return;
        }
        const QList<QListWidgetItem*> selected = list_->selectedItems();
        const int index = selected.isEmpty() ? -1 : selected.front()->data(kIdRole).toInt();
        select(index >= 0 && static_cast<std::size_t>(index) < rows_.size()
                   ? std::optional(rows_[static_cast<std::size_t>(index)].id)
                   : std::nullopt);
    });
    showRows(readRows());
    showSelection();
    // The first function only reads and drops the rows; the second reads anew and shows them.
    // Without an executor the list keeps the rows it opened with.
    if (services_.mainExecutor) {
        observation_ = observe(
            *services_.mainExecutor, [this] { (void)readRows(); }, [this] { showRows(readRows()); });
    }
    list_->setFocus();
}

OtherDisplayPalettesSheet::~OtherDisplayPalettesSheet() {
    // Lets go of the observation, whose functions capture `this`, before any member is destroyed.
    observation_ = {};
}

QMessageBox* OtherDisplayPalettesSheet::failureAlert() const {
    return failureAlert_;
}

// Without a store there are no rows; without `attachedDisplayRecordIDs` an empty set is passed as
// the attached displays.
std::vector<OtherDisplayPaletteRow> OtherDisplayPalettesSheet::readRows() const {
    if (!services_.store) {
        return {};
    }
    const std::set<Uuid> attached =
        services_.attachedDisplayRecordIDs ? services_.attachedDisplayRecordIDs() : std::set<Uuid>{};
    return OtherDisplayPaletteRow::rows(services_.store->palettes(), services_.store->displayRecords(),
                                        displayRecordID_, attached);
}

void OtherDisplayPalettesSheet::showRows(std::vector<OtherDisplayPaletteRow> rows) {
    const bool changed = rows != rows_;
    rows_ = std::move(rows);
    // Comes after `rows_` is replaced, so the selection is looked up in the new rows and survives
    // if its palette is still listed, even at another index.
    if (changed && !selectedPaletteInstance()) {
        selection_.reset();
    }
    // Clearing the list can raise the selection signal, and its handler would then reset
    // `selection_`; the flag holds it off during the rebuild.
    isShowingSelection_ = true;
    list_->clear();
    if (rows_.empty()) {
        auto* empty = new QListWidgetItem("No Palettes from Other Displays");
        empty->setFlags(Qt::NoItemFlags);
        empty->setData(kIdRole, -1);
        empty->setSizeHint({0, static_cast<int>(kRowHeight)});
        list_->addItem(empty);
    }
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const OtherDisplayPaletteRow& row = rows_[index];
        // The type of the id tells the rows apart: a Uuid is a display's heading, a
        // PaletteInstanceID a palette under it.
        const bool isDisplay = std::holds_alternative<Uuid>(row.id);
        QString text = QString::fromStdString(row.name);
        if (isDisplay && !row.isConnected) {
            text += " (Not connected)";
        }
        auto* item = new QListWidgetItem(isDisplay ? text : QStringLiteral("    ") + text);
        item->setData(kIdRole, static_cast<int>(index));
        item->setToolTip(QString::fromStdString(row.name));
        item->setSizeHint({0, static_cast<int>(kRowHeight)});
        if (isDisplay) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            // Enabled but without the selectable flag, so a heading is not greyed out yet cannot
            // be picked.
            item->setFlags(Qt::ItemIsEnabled);
        }
        list_->addItem(item);
    }
    isShowingSelection_ = false;
    const double height = listHeight(rows_.size());
    // The frame lies inside the fixed height and is added for top and bottom; 206.4 is rounded up
    // to 207 first.
    list_->setFixedHeight(static_cast<int>(std::ceil(height)) + 2 * list_->frameWidth());
    list_->setVerticalScrollBarPolicy(rows_.size() > kRowsWithoutScrolling ? Qt::ScrollBarAsNeeded
                                                                           : Qt::ScrollBarAlwaysOff);
    // The rebuilt items start out unselected, so a surviving selection has to be put back.
    showSelection();
}

void OtherDisplayPalettesSheet::select(const std::optional<OtherDisplayPaletteRow::ID>& id) {
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const OtherDisplayPaletteRow& row) {
        return id && row.id == *id && std::holds_alternative<PaletteInstanceID>(row.id);
    });
    // An id that matches no palette row clears the selection. `showSelection` runs either way,
    // which also takes back the list's highlight when the id was turned down.
    selection_ = found == rows_.end() ? std::nullopt : id;
    showSelection();
}

// Searches the current rows instead of trusting `selection_`, so an id that is no longer listed
// counts as no selection.
std::optional<PaletteInstanceID> OtherDisplayPalettesSheet::selectedPaletteInstance() const {
    if (!selection_) {
        return std::nullopt;
    }
    for (const OtherDisplayPaletteRow& row : rows_) {
        if (row.id == *selection_) {
            if (const PaletteInstanceID* instance = std::get_if<PaletteInstanceID>(&row.id)) {
                return *instance;
            }
        }
    }
    return std::nullopt;
}

void OtherDisplayPalettesSheet::showSelection() {
    // The flag is not a counter: this method clears it at the end even if a caller had set it, so
    // `showRows` finishes its own guarded part before calling here.
    isShowingSelection_ = true;
    for (int index = 0; index < list_->count(); ++index) {
        QListWidgetItem* item = list_->item(index);
        const int row = item->data(kIdRole).toInt();
        item->setSelected(selection_ && row >= 0 && rows_[static_cast<std::size_t>(row)].id == *selection_);
    }
    isShowingSelection_ = false;
    ui::setDisabledReason(*addButton_, selectedPaletteInstance()
                                           ? std::nullopt
                                           : std::optional<QString>("Select a palette from another display first"));
}

void OtherDisplayPalettesSheet::addToThisDisplay() {
    // Kept as a copy: a successful add takes the palette off this list, and a refresh may clear
    // `selection_` while the ids are still needed below.
    const std::optional<PaletteInstanceID> instance = selectedPaletteInstance();
    if (!instance || !services_.store) {
        return;
    }
    if (!services_.store->addPaletteToDisplay(instance->paletteID, displayRecordID_, instance->displayRecordID)) {
        // One alert at a time. The pointer turns null when the closed alert is deleted, and a
        // later failure can then show a new one.
        if (failureAlert_) {
            return;
        }
        auto* alert = new QMessageBox(QMessageBox::Warning, "The palette could not be added.",
                                      "The palette could not be added.", QMessageBox::NoButton, this);
        alert->setObjectName("OtherDisplayPaletteAdditionFailed");
        alert->setInformativeText(
            "The palette or one of its displays is no longer available. Select another palette and try again.");
        alert->addButton("OK", QMessageBox::RejectRole);
        alert->setWindowModality(Qt::WindowModal);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        failureAlert_ = alert;
        alert->open();
        return;
    }
    // The model is held weakly and may be gone; the palette is already in the store, so the switch
    // and the closing go ahead without it.
    if (const std::shared_ptr<ZelmarModel> model = services_.model.lock()) {
        model->synchronizePaletteModels(true, false);
    }
    if (paletteSelection_) {
        paletteSelection_->setPaletteID(instance->paletteID);
    }
    accept();
}

} // namespace zelmar::editor
