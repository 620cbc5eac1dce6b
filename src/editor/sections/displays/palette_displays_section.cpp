/*
 * Shows which displays a palette appears on and turns clicks into store changes. read() gathers
 * the configuration, the display records and the attached ids into one Shown; update() compares it
 * with the last one and refills the controls. A click writes to the store and calls update()
 * itself, and the observation calls it too when something read has changed. Unticking the editor's
 * display and forgetting a display ask first: a pending request is held while its dialog is up,
 * and update() withdraws it when its subject changes. Without a store there are no rows, and the
 * model's configuration is shown.
 */
#include "editor/sections/displays/palette_displays_section.h"

#include "editor/sections/displays/display_name_sheet.h"
#include "editor/templates/template_sheet_layout.h"
#include "editor/widgets/confirmation_dialog.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/menu_picker.h"

#include "palette_model/palette_model.h"
#include "store/zelmar_store.h"
#include "ui/views/disabled_reasons.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/observation/observe.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelmar::editor {

namespace {

constexpr std::string_view kAppearsOn = "appears-on";
constexpr std::string_view kSelectedDisplaysHelp = "appears-on-selected-displays";

struct AttributeTitle {
    PaletteDisplayAttribute attribute;
    const char* title;
};

// The order here is the order in the grid, which fills downwards, three to a column. An attribute
// missing from this table has no check box, and variationCheckBox() returns null for it.
constexpr AttributeTitle kAttributes[] = {
    {PaletteDisplayAttribute::position, "Position"},
    {PaletteDisplayAttribute::anchor, "Anchor"},
    {PaletteDisplayAttribute::size, "Size, padding, and spacing"},
    {PaletteDisplayAttribute::visibility, "Visibility"},
    {PaletteDisplayAttribute::layer, "Layer"},
    {PaletteDisplayAttribute::material, "Material"},
};

// The widest a display's name is shown in a row or the menu; the tooltip has it whole.
constexpr int kNameWidth = 300;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// The list's box: a rounded rectangle filled with the quaternary label colour (the text colour at a
// tenth) at a quarter of its strength, and a 1-point border of the quaternary colour inside it. The
// box paints in place of its frame; the list and the viewport paint nothing, so the fill shows
// under the rows and their padding.
class DisplayListBox final : public QScrollArea {
public:
    static constexpr double kCornerRadius = 6;
    static constexpr double kQuaternary = 0.1;
    static constexpr double kFillShare = 0.25;

    DisplayListBox() {
        // The frame keeps the viewport and the scroll indicator inside the border.
        setFrameStyle(QFrame::Box | QFrame::Plain);
        // For a plain box frame this is also the frame width: event() draws the border with it,
        // and rebuildRows() adds it twice to the list's height.
        setLineWidth(1);
        viewport()->setAutoFillBackground(false);
    }

protected:
    // A scroll area's paintEvent() receives the viewport's paint events, while the frame is
    // painted from event(). Painting the box itself therefore has to happen here, and returning
    // without the base call keeps the standard frame from being drawn over it.
    bool event(QEvent* event) override {
        if (event->type() != QEvent::Paint) {
            return QScrollArea::event(event);
        }
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(kQuaternary);
        QColor fill = border;
        // The fill has an alpha of 0.1 * 0.25 = 0.025, against 0.1 for the border.
        fill.setAlphaF(kQuaternary * kFillShare);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        // A pen is centred on its path, so the path moves in by half the line: 0.5 for a width of
        // 1. The radius shrinks by the same amount, to 5.5, which leaves the border's outer edge
        // on the fill's radius of 6.
        const double inset = lineWidth() / 2.0;
        painter.setPen(QPen(border, lineWidth()));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kCornerRadius - inset,
                                kCornerRadius - inset);
        return true;
    }
};

} // namespace

// The palette must not be null, since its display id is read at once. That id is the editor's
// display for all later comparisons. The widgets made here without a parent get one when they are
// added to a layout or to the scroll area.
PaletteDisplaysSection::PaletteDisplaysSection(std::shared_ptr<PaletteModel> palette, PalettesEditorServices services,
                                               QWidget* parent)
    : QWidget(parent), palette_(std::move(palette)), services_(std::move(services)),
      editorDisplay_(palette_->displayRecordID()), mode_(new MenuPicker(tr("Appears on:"))),
      scroll_(new DisplayListBox), list_(new QWidget), variation_(new QWidget) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("PaletteDisplaysSection");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* modeLine = new QHBoxLayout;
    modeLine->addStretch(1);
    modeLine->addWidget(new QLabel(tr("Appears on:")));
    mode_->setObjectName("appearsOnPicker");
    modeLine->addWidget(mode_);
    modeLine->addStretch(1);
    layout->addLayout(modeLine);
    mode_->onChoice = [this](const QVariant& tag) { chooseDisplayMode(static_cast<PaletteDisplayMode>(tag.toInt())); };
    installHelpContextMenu(*mode_, helpAction(services_.openHelp, kAppearsOn));

    list_->setObjectName("displayList");
    list_->setAccessibleName(tr("Displays"));
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(kListPadding, kListPadding, kListPadding, kListPadding);
    rows_->setSpacing(kRowSpacing);
    scroll_->setObjectName("displayListFrame");
    scroll_->setWidget(list_);
    // The scroll area makes its widget fill itself; the box's fill shows through the list instead.
    list_->setAutoFillBackground(false);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_);

    auto* variationLayout = new QVBoxLayout(variation_);
    variationLayout->setContentsMargins(0, 0, 0, 0);
    variationLayout->setSpacing(8);
    auto* heading = new QLabel(tr("Allow these settings to vary by display:"));
    installHelpContextMenu(*heading, helpAction(services_.openHelp, kAppearsOn));
    variationLayout->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    int index = 0;
    for (const AttributeTitle& entry : kAttributes) {
        auto* box = new QCheckBox(tr(entry.title));
        installHelpContextMenu(*box, helpAction(services_.openHelp, kAppearsOn));
        // clicked comes from the user alone; toggled would also fire for the setChecked() calls in
        // update() and write the shown state back to the store.
        connect(box, &QCheckBox::clicked, this,
                [this, attribute = entry.attribute](bool on) { setVariesByDisplay(attribute, on); });
        // The remainder gives the row and the quotient the column: index 4, “Layer”, lands in row
        // 1 of column 1, the middle of the second column.
        grid->addWidget(box, index % 3, index / 3, Qt::AlignLeading);
        variationBoxes_.emplace_back(entry.attribute, box);
        ++index;
    }
    variationLayout->addLayout(grid);
    layout->addWidget(variation_);

    // The first function does the reads to be observed and the second reacts to a change in them.
    // State that should refresh the section by itself has to be read in read(). The direct
    // update() below fills the controls for the first time.
    observation_ = observe(
        *services_.mainExecutor, [this] { (void)read(); }, [this] { update(); });
    update();
}

// The observation ends first, so no update() can reach a section that is being taken down. The
// dialogs are created with window() rather than with the section, and their callbacks capture this
// section, so they are deleted here explicitly.
PaletteDisplaysSection::~PaletteDisplaysSection() {
    observation_ = {};
    delete removalDialog_.data();
    delete forgetDialog_.data();
    delete nameSheet_.data();
}

QMessageBox* PaletteDisplaysSection::removalDialog() const {
    return removalDialog_;
}

QMessageBox* PaletteDisplaysSection::forgetDialog() const {
    return forgetDialog_;
}

DisplayNameSheet* PaletteDisplaysSection::nameSheet() const {
    return nameSheet_;
}

// The store's copy comes first. The model's own configuration stands in when there is no store or
// the store no longer has the palette, so callers always get one to show.
PaletteConfiguration PaletteDisplaysSection::currentConfiguration() const {
    const std::optional<PaletteConfiguration> stored =
        services_.store ? services_.store->palette(palette_->configuration().id) : std::nullopt;
    return stored.value_or(palette_->configuration());
}

// Both services are optional. Without the attached ids the set stays empty, and displays other
// than the editor's are then marked as not connected.
PaletteDisplaysSection::Shown PaletteDisplaysSection::read() const {
    Shown shown;
    shown.configuration = currentConfiguration();
    if (services_.store) {
        shown.records = services_.store->displayRecords();
    }
    if (services_.attachedDisplayRecordIDs) {
        shown.attached = services_.attachedDisplayRecordIDs();
    }
    return shown;
}

std::vector<DisplayRecord> PaletteDisplaysSection::sortedRecords() const {
    const Shown shown = read();
    return sortedDisplayRecords(shown.records, editorDisplay_, shown.attached);
}

std::string PaletteDisplaysSection::displayName(const Uuid& id) const {
    return services_.store ? services_.store->displayName(id) : id.uuidString();
}

// Does nothing when the content equals what is already shown, so the observation's call after a
// click that has been handled does not rebuild the rows again. Callers that need a rebuild
// regardless reset shown_ first.
void PaletteDisplaysSection::update() {
    const Shown shown = read();
    if (shown_ == shown) {
        return;
    }
    // previous is empty on the first run and after a caller has reset shown_. The removal check
    // below needs it to tell whether the targets changed, so a request just raised by
    // setDisplaySelected() is not withdrawn by the update() that follows it.
    const std::optional<Shown> previous = std::exchange(shown_, shown);
    const PaletteConfiguration& configuration = shown.configuration;

    // The choices are built anew because the first title contains the editor display's name, which
    // can change.
    mode_->clearChoices();
    mode_->addChoice(
        tr("This Display (%1)").arg(shownDisplayName(displayName(editorDisplay_), fontMetrics(), kNameWidth)),
        static_cast<int>(PaletteDisplayMode::thisDisplay));
    mode_->addChoice(tr("Selected Displays"), static_cast<int>(PaletteDisplayMode::multipleDisplays));
    mode_->addChoice(tr("Every Display"), static_cast<int>(PaletteDisplayMode::everyDisplay));
    mode_->setCurrentValue(static_cast<int>(configuration.displayMode));

    scroll_->setVisible(configuration.displayMode == PaletteDisplayMode::multipleDisplays);
    rebuildRows(shown);
    variation_->setVisible(configuration.displayMode != PaletteDisplayMode::thisDisplay);
    for (const auto& [attribute, box] : variationBoxes_) {
        box->setChecked(configuration.varyByDisplay.contains(attribute));
    }

    // A confirmation never outlives what it asked about.
    if (removal_ && previous &&
        previous->configuration.targetDisplayRecordIDs() != configuration.targetDisplayRecordIDs()) {
        removal_.reset();
        if (removalDialog_) {
            removalDialog_->reject();
        }
    }
    if (forget_) {
        const bool stored = std::any_of(shown.records.begin(), shown.records.end(), [&](const DisplayRecord& record) {
            return record.id == forget_->displayRecordID;
        });
        // This compares with the present state and needs no previous one. If the display is
        // plugged in while the question is open, its id turns up among the attached ones and the
        // question closes. The request is cleared before reject(); the finished handler clearing
        // it again does no harm.
        if (!stored || shown.attached.contains(forget_->displayRecordID)) {
            forget_.reset();
            if (forgetDialog_) {
                forgetDialog_->reject();
            }
        }
    }
    updateGeometry();
}

// Replaces all rows and sets the list's height to fit them. Pointers to earlier row widgets are
// invalid afterwards.
void PaletteDisplaysSection::rebuildRows(const Shown& shown) {
    // takeAt() hands over the layout item, and deleting an item does not delete its widget, so
    // both are deleted here.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rowBoxes_.clear();
    rowIDs_.clear();
    const std::set<Uuid> targets = shown.configuration.targetDisplayRecordIDs();
    std::vector<int> heights;
    for (const DisplayRecord& record : sortedDisplayRecords(shown.records, editorDisplay_, shown.attached)) {
        auto* row = new QWidget;
        row->setObjectName("displayRow");
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        const std::string name = displayName(record.id);
        auto* box = new QCheckBox;
        box->setChecked(targets.contains(record.id));
        box->setText(shownDisplayName(name, box->fontMetrics(), kNameWidth));
        // The row may show the name cut short; the help text carries it whole.
        ui::setControlHelp(*box, QString::fromStdString(name));
        connect(box, &QCheckBox::clicked, this, [this, id = record.id](bool on) { setDisplaySelected(id, on); });
        line->addWidget(box);
        QString marker;
        if (record.id == editorDisplay_) {
            marker = tr("(This display)");
        } else if (!shown.attached.contains(record.id)) {
            marker = tr("(Not connected)");
        }
        auto* label = new QLabel(marker);
        label->setObjectName("displayMarker");
        label->setForegroundRole(QPalette::PlaceholderText);
        label->setVisible(!marker.isEmpty());
        line->addWidget(label);
        line->addStretch(1);
        row->setProperty("displayRecordID", QString::fromStdString(record.id.uuidString()));
        row->installEventFilter(this);
        box->installEventFilter(this);
        rows_->addWidget(row);
        rowBoxes_.push_back(box);
        // rowBoxes_ and rowIDs_ run in parallel: eventFilter() finds a box by its index and takes
        // the id at the same index. Add to both or to neither.
        rowIDs_.push_back(record.id);
        heights.push_back(row->sizeHint().height());
    }
    // The comparison is strict, so exactly kRowsBeforeScrolling rows still fit without scrolling,
    // and heights[kRowsBeforeScrolling] below is sure to exist.
    if (heights.size() > kRowsBeforeScrolling) {
        // Half of the seventh row shows, so more rows plainly follow.
        int middle = kListPadding;
        for (std::size_t index = 0; index < kRowsBeforeScrolling; ++index) {
            middle += heights[index] + kRowSpacing;
        }
        // At this point middle is the top of the first row that does not fit: the padding plus the
        // earlier rows, with a gap after each. If that row is 20 high, the list ends 10 below its
        // top.
        listHeight_ = middle + heights[kRowsBeforeScrolling] / 2;
    }
    const bool scrolls = heights.size() > kRowsBeforeScrolling;
    scroll_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The fixed height includes the frame, so both borders are added to the content's height.
    // Without them the last row would lose two points.
    scroll_->setFixedHeight(scrolls && listHeight_ ? *listHeight_ + 2 * scroll_->frameWidth()
                                                   : list_->sizeHint().height() + 2 * scroll_->frameWidth());
}

// Each row has a marker label even when its text is empty, so the result matches rowBoxes_ one to
// one.
std::vector<QLabel*> PaletteDisplaysSection::rowMarkers() const {
    std::vector<QLabel*> markers;
    for (QCheckBox* box : rowBoxes_) {
        markers.push_back(box->parentWidget()->findChild<QLabel*>("displayMarker"));
    }
    return markers;
}

QCheckBox* PaletteDisplaysSection::variationCheckBox(PaletteDisplayAttribute attribute) const {
    for (const auto& [candidate, box] : variationBoxes_) {
        if (candidate == attribute) {
            return box;
        }
    }
    return nullptr;
}

void PaletteDisplaysSection::persistPlacement() {
    if (services_.paletteWindows) {
        services_.paletteWindows->persistResolvedPlacement(*palette_);
    }
}

// The placement is persisted before the store changes, while the palette still has its old display
// mode. Swapping the two calls would resolve it under the new one.
void PaletteDisplaysSection::chooseDisplayMode(PaletteDisplayMode mode) {
    persistPlacement();
    if (services_.store) {
        services_.store->setPaletteDisplayMode(mode, currentConfiguration().id, editorDisplay_);
    }
    update();
}

// A click has already flipped the check box by the time this runs. Resetting shown_ makes update()
// rebuild the rows from the store, so a box whose change did not take effect goes back to the
// stored state.
void PaletteDisplaysSection::setDisplaySelected(const Uuid& displayRecordID, bool selected) {
    const PaletteConfiguration configuration = currentConfiguration();
    if (!selected && displayRecordID == editorDisplay_) {
        // Confirming deletes the palette when the editor's display is its sole target: targets {A}
        // with editor display A set the flag, {A, B} do not. Nothing is written yet; the dialog's
        // action does that.
        removal_ = CurrentDisplayRemovalRequest{configuration.id, editorDisplay_, configuration.name,
                                                configuration.targetDisplayRecordIDs() == std::set{editorDisplay_}};
        // The box stays on until the store changes.
        shown_.reset();
        update();
        presentRemoval();
        return;
    }
    persistPlacement();
    if (services_.store) {
        services_.store->assignPaletteToDisplay(selected ? DisplayAssignment::shown : DisplayAssignment::hidden,
                                                configuration.id, displayRecordID, editorDisplay_);
    }
    shown_.reset();
    update();
}

void PaletteDisplaysSection::setVariesByDisplay(PaletteDisplayAttribute attribute, bool varies) {
    // Position is the one attribute here that concerns placement, so the others skip this step.
    if (attribute == PaletteDisplayAttribute::position) {
        persistPlacement();
    }
    if (services_.store) {
        services_.store->setPaletteVariation(varies ? DisplayVariation::variesByDisplay : DisplayVariation::shared,
                                             attribute, currentConfiguration().id, editorDisplay_);
    }
    shown_.reset();
    update();
}

// Does nothing while a name sheet is open, or when the record has gone since the menu was opened.
// The sheet gets its own copy of the record, so it does not depend on this loop's list.
void PaletteDisplaysSection::requestRename(const Uuid& displayRecordID) {
    if (nameSheet_ || !services_.store) {
        return;
    }
    for (const DisplayRecord& record : services_.store->displayRecords()) {
        if (record.id == displayRecordID) {
            presentSheet(nameSheet_, new DisplayNameSheet(record, *services_.store, window()), *this);
            return;
        }
    }
}

// The counts in the question are taken now, and an open question is left as it is. The id is not
// checked here: makeRowMenu() offers the command for stored displays that are not attached.
void PaletteDisplaysSection::requestForget(const Uuid& displayRecordID) {
    if (!services_.store || forgetDialog_) {
        return;
    }
    forget_ = DisplayForgetRequest::make(displayRecordID, *services_.store);
    presentForget();
}

// The menu belongs to the section, so one that is never shown goes with it. Whether “Forget
// Display…” appears is decided from a fresh read(), not from the state the rows were built with.
QMenu* PaletteDisplaysSection::makeRowMenu(const Uuid& displayRecordID) {
    auto* menu = new QMenu(this);
    connect(menu->addAction(tr("Edit Display Name\u2026")), &QAction::triggered, this,
            [this, displayRecordID] { requestRename(displayRecordID); });
    const Shown shown = read();
    const bool stored = std::any_of(shown.records.begin(), shown.records.end(),
                                    [&](const DisplayRecord& record) { return record.id == displayRecordID; });
    if (stored && !shown.attached.contains(displayRecordID)) {
        menu->addSeparator();
        connect(menu->addAction(tr("Forget Display\u2026")), &QAction::triggered, this,
                [this, displayRecordID] { requestForget(displayRecordID); });
    }
    menu->addSeparator();
    const std::function<void()> help = helpAction(services_.openHelp, kSelectedDisplaysHelp);
    // The help action can be empty, and calling an empty std::function throws.
    connect(menu->addAction(tr("Help")), &QAction::triggered, this, [help] {
        if (help) {
            help();
        }
    });
    return menu;
}

// The filter sits on both the row and its check box, so a right click on either opens the same
// menu. Returning true ends the event there; otherwise one click on the box could go on to the row
// and open a second menu.
bool PaletteDisplaysSection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        auto* widget = qobject_cast<QWidget*>(watched);
        for (std::size_t index = 0; widget && index < rowBoxes_.size(); ++index) {
            if (rowBoxes_[index] == widget || rowBoxes_[index]->parentWidget() == widget) {
                QMenu* menu = makeRowMenu(rowIDs_[index]);
                // aboutToHide comes before the chosen action's triggered signal. deleteLater()
                // waits for the event loop, so the action still runs; deleting at once would lose
                // it.
                connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
                menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PaletteDisplaysSection::presentRemoval() {
    if (!removal_ || removalDialog_) {
        return;
    }
    // The action works on a copy, because closing the dialog clears removal_, and the copy makes
    // the order of the two irrelevant.
    const CurrentDisplayRemovalRequest request = *removal_;
    removalDialog_ = confirmationDialog(
        window(), text(request.title()), text(request.message()), text(request.actionTitle()), [this, request] {
            // Placement and store are touched only after confirmation, so cancelling leaves both
            // as they were.
            persistPlacement();
            if (services_.store) {
                services_.store->removeDisplayFromPalette(request.paletteID, request.displayRecordID,
                                                          request.deletesPalette ? PaletteDeletion::confirmed
                                                                                 : PaletteDeletion::unconfirmed);
            }
        });
    // However the dialog closes, the pending request goes with it, and the next untick can raise a
    // new one.
    connect(removalDialog_, &QDialog::finished, this, [this] { removal_.reset(); });
    QMessageBox* shown = removalDialog_;
    presentSheet(removalDialog_, shown, *this);
}

// Built like presentRemoval(), with a copied request that is cleared on closing, but the deletion
// goes through the services' callback instead of the store. Without that callback, confirming just
// closes the question.
void PaletteDisplaysSection::presentForget() {
    if (!forget_ || forgetDialog_) {
        return;
    }
    const DisplayForgetRequest request = *forget_;
    forgetDialog_ = confirmationDialog(window(), text(request.title()), text(request.message()), tr("Forget Display"),
                                       [this, request] {
                                           if (services_.forgetDisplayRecord) {
                                               (void)services_.forgetDisplayRecord(request.displayRecordID);
                                           }
                                       });
    connect(forgetDialog_, &QDialog::finished, this, [this] { forget_.reset(); });
    QMessageBox* shown = forgetDialog_;
    presentSheet(forgetDialog_, shown, *this);
}

} // namespace zelmar::editor
