#include "editor/view/palettes_editor_view.h"

#include "editor/sections/appearance/appearance_tab.h"
#include "editor/sections/apps/apps_tab.h"
#include "editor/sections/folders/folders_tab.h"
#include "editor/sections/general/general_tab.h"
#include "editor/sheets/shortcut_picker_presenter.h"
#include "editor/templates/palettes_editor_templates.h"
#include "editor/view/other_display_palettes_sheet.h"
#include "editor/view/palette_management_bar.h"
#include "editor/view/palette_preset_popover.h"
#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/help/window_help_button.h"

#include "central/zelmar_model.h"
#include "palette_model/palette_model.h"
#include "store/zelmar_store.h"

#include "platform/qt/ui/message_box_bounds.h"

#include "model/palettes/unique_palette_name.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/logging/loggers.h"
#include "foundation/observation/observe.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zelmar::editor {
namespace {

bool isPlain(const PaletteModel& palette) {
    return palette.editingMode() && palette.editingMode()->kind == EditingMode::Kind::plain;
}

QWidget* makePlaceholder() {
    auto* placeholder = new QWidget;
    placeholder->setObjectName("NoPalettesPlaceholder");
    auto* stack = new QVBoxLayout(placeholder);
    stack->setContentsMargins(40, 40, 40, 40);
    stack->setSpacing(8);
    auto* title = new QLabel("No palettes on this display");
    title->setStyleSheet("color: gray;");
    auto* hint = new QLabel("Click the + button to add one.");
    hint->setStyleSheet("color: darkgray; font-size: 11px;");
    stack->addWidget(title, 0, Qt::AlignHCenter);
    stack->addWidget(hint, 0, Qt::AlignHCenter);
    return placeholder;
}

} // namespace

PalettesEditorView::PalettesEditorView(PalettesEditorViewRequest request, PalettesEditorServices services,
                                       QWidget* parent)
    : QWidget(parent), request_(std::move(request)), services_(std::move(services)),
      bar_(new PaletteManagementBar(services_.openHelp)), scroll_(new QScrollArea),
      helpButton_(new WindowHelpButton(0, 0, {}, this)) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("PalettesEditorView");
    if (services_.templates && services_.store) {
        services_.templateFlows =
            new PalettesEditorTemplates(*this, *services_.store, *services_.templates, *services_.mainExecutor);
    }
    setFixedWidth(kGroupedFormWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(bar_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    stack->addWidget(divider);
    scroll_->setObjectName("PalettesEditorScrollArea");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setMinimumHeight(0);
    stack->addWidget(scroll_, 1);
    scroll_->viewport()->installEventFilter(this);

    const auto helpAction = [openHelp = services_.openHelp, tabs = request_.tabSelection] {
        if (openHelp) {
            openHelp(tabInfo(tabs->tab()).helpAnchor);
        }
    };
    helpButton_->update(4, 8, helpAction);

    // Only an editor window presents the picker; content made only to be measured does not.
    if (request_.requestState) {
        shortcutPicker_ =
            new ShortcutPickerPresenter(services_.model, request_.displayRecordID, *services_.mainExecutor, this);
    }
    bar_->onSelectPalette = [this](const Uuid& id) { request_.paletteSelection->setPaletteID(id); };
    bar_->onChooseFromOtherDisplays = [this] { setPresentingOtherDisplayPalettes(true); };
    bar_->onStep = [this](bool forward) { stepPaletteSelection(forward); };
    bar_->onDelete = [this] { requestPaletteDeletion(); };
    bar_->onNewPalette = [this] { setPresentingPalettePresetPopover(true); };
    bar_->onCreateFromPreset = [this](const PalettePreset& preset) { createPaletteFromPreset(preset); };
    bar_->onCreateFromTemplate = [this](const PaletteTemplate& paletteTemplate) {
        createPaletteFromTemplate(paletteTemplate);
    };

    update();
    observation_ = observe(
        *services_.mainExecutor, [this] { (void)read(); }, [this] { update(); });
    if (request_.requestState && request_.policy != PalettesEditorScrollCorrectionPolicy::disabled) {
        requestObservation_ = observe(
            *services_.mainExecutor, [this] { (void)request_.requestState->request(); },
            [this] { reportScrollMeasurement(); });
    }
}

PalettesEditorView::~PalettesEditorView() {
    observation_ = {};
    requestObservation_ = {};
    presetPopoverTemplates_ = {};
    bar_->closeCreatePopover();
    if (deletionDialog_) {
        delete deletionDialog_.data();
    }
    if (otherDisplaysSheet_) {
        delete otherDisplaysSheet_.data();
    }
}

std::vector<std::shared_ptr<PaletteModel>> PalettesEditorView::palettesOnDisplay() const {
    const std::shared_ptr<ZelmarModel> model = services_.model.lock();
    return model ? model->paletteModelsOnDisplay(request_.displayRecordID)
                 : std::vector<std::shared_ptr<PaletteModel>>{};
}

std::vector<Uuid> PalettesEditorView::paletteIDsOnDisplay() const {
    std::vector<Uuid> ids;
    for (const std::shared_ptr<PaletteModel>& palette : palettesOnDisplay()) {
        ids.push_back(palette->id());
    }
    return ids;
}

std::optional<Uuid> PalettesEditorView::effectivePaletteID() const {
    const std::vector<Uuid> ids = paletteIDsOnDisplay();
    const std::optional<Uuid> selected = request_.paletteSelection->paletteID();
    if (selected && std::find(ids.begin(), ids.end(), *selected) != ids.end()) {
        return selected;
    }
    return ids.empty() ? std::nullopt : std::optional(ids.front());
}

std::shared_ptr<PaletteModel> PalettesEditorView::selectedPalette() const {
    const std::optional<Uuid> effective = effectivePaletteID();
    for (const std::shared_ptr<PaletteModel>& palette : palettesOnDisplay()) {
        if (effective && palette->id() == *effective) {
            return palette;
        }
    }
    return nullptr;
}

bool PalettesEditorView::hasPalettesOnOtherDisplays() const {
    if (!services_.store) {
        return false;
    }
    for (const PaletteConfiguration& palette : services_.store->palettes()) {
        if (palette.displayMode == PaletteDisplayMode::everyDisplay) {
            continue;
        }
        if (!palette.targetDisplayRecordIDs().contains(request_.displayRecordID)) {
            return true;
        }
    }
    return false;
}

PalettesEditorView::Shown PalettesEditorView::read() const {
    Shown shown;
    for (const std::shared_ptr<PaletteModel>& palette : palettesOnDisplay()) {
        shown.palettes.emplace_back(palette->id(), palette->configuration().name);
    }
    shown.effective = effectivePaletteID();
    const std::shared_ptr<PaletteModel> selected = selectedPalette();
    shown.model = selected.get();
    shown.tab = request_.tabSelection->tab();
    shown.hasOtherDisplays = hasPalettesOnOtherDisplays();
    return shown;
}

void PalettesEditorView::update() {
    const Shown shown = read();
    PaletteManagementBar::State bar;
    for (const auto& [id, name] : shown.palettes) {
        bar.palettes.push_back({id, name});
    }
    bar.selected = shown.effective;
    bar.hasPalettesOnOtherDisplays = shown.hasOtherDisplays;
    bar.canDelete = shown.model != nullptr;
    bar_->show(bar);
    const std::optional<Shown> previous = shown_;
    if (!previous || previous->model != shown.model || previous->effective != shown.effective ||
        previous->tab != shown.tab) {
        rebuildContent(shown);
    }
    shown_ = shown;
    if (!previous || !hasAppeared_) {
        return;
    }
    std::vector<Uuid> before;
    std::vector<Uuid> after;
    for (const auto& entry : previous->palettes) {
        before.push_back(entry.first);
    }
    for (const auto& entry : shown.palettes) {
        after.push_back(entry.first);
    }
    if (previous->effective != shown.effective) {
        synchronizeSelection();
        requestRefit();
    } else if (before != after) {
        synchronizeSelection();
        if (before.empty() && after.size() == 1) {
            requestRefit();
        }
    }
}

void PalettesEditorView::rebuildContent(const Shown& shown) {
    QWidget* content = nullptr;
    const std::shared_ptr<PaletteModel> palette = selectedPalette();
    if (!palette) {
        content = makePlaceholder();
    } else if (shown.tab == PalettesEditorTab::general) {
        content = new GeneralTab(palette, services_, [this] { requestPaletteDeletion(); });
    } else if (shown.tab == PalettesEditorTab::appearance) {
        content = new AppearanceTab(palette, services_);
    } else if (shown.tab == PalettesEditorTab::apps) {
        content = new AppsTab(palette, services_);
    } else {
        content = new FoldersTab(palette, services_);
    }
    content->installEventFilter(this);
    // The old content goes now: a sizing section ends the interaction it began as it goes.
    delete scroll_->takeWidget();
    scroll_->setWidget(content);
    content_ = content;
    updateGeometry();
}

QSize PalettesEditorView::sizeHint() const {
    const int content = content_ ? content_->sizeHint().height() : 0;
    return {kGroupedFormWidth, bar_->sizeHint().height() + 1 + content};
}

QSize PalettesEditorView::minimumSizeHint() const {
    return {kGroupedFormWidth, bar_->sizeHint().height() + 1};
}

void PalettesEditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!hasAppeared_) {
        hasAppeared_ = true;
        synchronizeSelection();
    }
}

void PalettesEditorView::synchronizeSelection() {
    const std::vector<std::shared_ptr<PaletteModel>> palettes = palettesOnDisplay();
    if (palettes.empty()) {
        return;
    }
    const std::optional<Uuid> edited = effectivePaletteID();
    for (const std::shared_ptr<PaletteModel>& palette : palettes) {
        if (palette->id() == edited) {
            if (isPlain(*palette)) {
                palette->setEditingModeWithoutNotifying(EditingMode::plain());
            } else {
                palette->setEditingMode(EditingMode::plain());
            }
        } else if (isPlain(*palette)) {
            palette->setEditingMode(std::nullopt);
        }
    }
}

void PalettesEditorView::requestRefit() {
    if (const std::shared_ptr<PalettesEditorWindowsController> windows = services_.windows.lock()) {
        windows->requestRefitForPaletteSelection(request_.displayRecordID);
    }
}

void PalettesEditorView::stepPaletteSelection(bool forward) {
    request_.paletteSelection->setPaletteID(adjacentPaletteID(effectivePaletteID(), paletteIDsOnDisplay(), forward));
}

void PalettesEditorView::requestPaletteDeletion() {
    const std::shared_ptr<PaletteModel> palette = selectedPalette();
    if (!palette) {
        return;
    }
    const std::optional<PaletteConfiguration> stored =
        services_.store ? services_.store->palette(palette->id()) : std::nullopt;
    setPaletteDeletionRequest(PaletteDeletionRequest::of(stored.value_or(palette->configuration())));
}

QMessageBox* PalettesEditorView::deletionDialog() const {
    return deletionDialog_;
}

void PalettesEditorView::setPaletteDeletionRequest(std::optional<PaletteDeletionRequest> request) {
    deletionRequest_ = std::move(request);
    if (deletionRequest_) {
        deletionRefusal_.reset();
        presentDeletionDialog();
    } else if (deletionDialog_) {
        deletionDialog_->deleteLater();
        deletionDialog_ = nullptr;
    }
}

void PalettesEditorView::presentDeletionDialog() {
    if (deletionDialog_) {
        deletionDialog_->deleteLater();
    }
    const PaletteDeletionConfirmation confirmation = PaletteDeletionConfirmation::of(deletionRequest_);
    auto* dialog = new QMessageBox(QMessageBox::Warning, QString::fromStdString(confirmation.title),
                                   QString::fromStdString(confirmation.message), QMessageBox::NoButton, window());
    dialog->setObjectName("PaletteDeletionDialog");
    // The texts name the palette and its displays, which can be of any length.
    platform::qt::fitMessageBoxToScreen(*dialog);
    dialog->setWindowModality(Qt::WindowModal);
    std::vector<std::pair<QAbstractButton*, PaletteDeletionChoice>> choices;
    for (const PaletteDeletionConfirmation::Button& button : confirmation.buttons) {
        QPushButton* pushButton =
            dialog->addButton(QString::fromStdString(button.title),
                              button.choice == PaletteDeletionChoice::cancel ? QMessageBox::RejectRole
                              : button.isDestructive                         ? QMessageBox::DestructiveRole
                                                                             : QMessageBox::AcceptRole);
        if (button.isDefault) {
            dialog->setDefaultButton(pushButton);
        }
        if (button.choice == PaletteDeletionChoice::cancel) {
            dialog->setEscapeButton(pushButton);
        }
        choices.emplace_back(pushButton, button.choice);
    }
    // The dialog ends before a button's own clicked handlers run, so the choice is read from the
    // button that ended it; closing it any other way cancels. Either way the request is over.
    QObject::connect(dialog, &QDialog::finished, this, [this, dialog, choices = std::move(choices)] {
        if (deletionDialog_ != dialog) {
            return;
        }
        const std::optional<PaletteDeletionRequest> request = std::exchange(deletionRequest_, std::nullopt);
        deletionDialog_ = nullptr;
        dialog->deleteLater();
        const auto clicked = std::ranges::find_if(
            choices, [dialog](const auto& entry) { return entry.first == dialog->clickedButton(); });
        const PaletteDeletionChoice choice = clicked == choices.end() ? PaletteDeletionChoice::cancel : clicked->second;
        if (request && choice != PaletteDeletionChoice::cancel) {
            performPaletteDeletion(*request, choice == PaletteDeletionChoice::fromThisDisplay);
        }
    });
    deletionDialog_ = dialog;
    dialog->open();
}

void PalettesEditorView::performPaletteDeletion(const PaletteDeletionRequest& request, bool thisDisplayOnly) {
    if (!services_.store) {
        return;
    }
    const std::optional<Uuid> next = fallbackPaletteID(request.paletteID, paletteIDsOnDisplay());
    if (thisDisplayOnly) {
        if (!services_.store->removeDisplayFromPalette(request.paletteID, request_.displayRecordID,
                                                       PaletteDeletion::unconfirmed)) {
            // The palette stays here (it lost its other displays meanwhile): so does the selection.
            deletionRefusal_ = "\u201C" + request.paletteName +
                               "\u201D was not removed because this is the only display it appears on.";
            Loggers::app.error("Did not remove palette %{public}s from display record %{public}s: it appears on no "
                               "other display",
                               request.paletteID.uuidString(), request_.displayRecordID.uuidString());
            auto* notice = new QMessageBox(QMessageBox::Information, "Palette Not Removed",
                                           QString::fromStdString(*deletionRefusal_), QMessageBox::Ok, window());
            notice->setObjectName("PaletteDeletionRefusal");
            platform::qt::fitMessageBoxToScreen(*notice);
            notice->setWindowModality(Qt::WindowModal);
            notice->setAttribute(Qt::WA_DeleteOnClose);
            notice->open();
            return;
        }
    } else {
        services_.store->deletePalette(request.paletteID);
    }
    if (const std::shared_ptr<ZelmarModel> model = services_.model.lock()) {
        model->synchronizePaletteModels(true, false);
    }
    request_.paletteSelection->setPaletteID(next);
}

OtherDisplayPalettesSheet* PalettesEditorView::otherDisplayPalettesSheet() const {
    return otherDisplaysSheet_;
}

void PalettesEditorView::setPresentingOtherDisplayPalettes(bool presenting) {
    if (isPresentingOtherDisplayPalettes_ == presenting) {
        return;
    }
    isPresentingOtherDisplayPalettes_ = presenting;
    if (!presenting) {
        if (otherDisplaysSheet_) {
            otherDisplaysSheet_->deleteLater();
            otherDisplaysSheet_ = nullptr;
        }
        return;
    }
    auto* sheet =
        new OtherDisplayPalettesSheet(request_.displayRecordID, request_.paletteSelection, services_, window());
    QObject::connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (otherDisplaysSheet_ == sheet) {
            otherDisplaysSheet_ = nullptr;
            isPresentingOtherDisplayPalettes_ = false;
            sheet->deleteLater();
        }
    });
    otherDisplaysSheet_ = sheet;
    sheet->open();
}

std::set<std::string> PalettesEditorView::namesInUse() const {
    std::set<std::string> names;
    for (const std::shared_ptr<PaletteModel>& palette : palettesOnDisplay()) {
        names.insert(palette->configuration().name);
    }
    return names;
}

void PalettesEditorView::setPresentingPalettePresetPopover(bool presenting) {
    if (isPresentingPresetPopover_ == presenting) {
        return;
    }
    isPresentingPresetPopover_ = presenting;
    if (!presenting) {
        presetPopoverTemplates_ = {};
        bar_->closeCreatePopover();
        return;
    }
    bar_->presentCreatePopover(PalettePreset::all(),
                               services_.store ? services_.store->paletteTemplates() : std::vector<PaletteTemplate>{},
                               [this] {
                                   isPresentingPresetPopover_ = false;
                                   presetPopoverTemplates_ = {};
                               });
    // A template saved or removed while the popover is open shows there at once.
    if (services_.store && isPresentingPresetPopover_) {
        presetPopoverTemplates_ = observe(
            *services_.mainExecutor, [this] { (void)services_.store->paletteTemplates(); },
            [this] {
                if (PalettePresetPopover* popover = bar_->createPopover()) {
                    popover->setTemplates(services_.store->paletteTemplates());
                }
            });
    }
}

std::optional<Uuid> PalettesEditorView::createPaletteFromPreset(const PalettePreset& preset) {
    const std::shared_ptr<ZelmarModel> model = services_.model.lock();
    if (!model) {
        return std::nullopt;
    }
    // The Dock presets import the Dock's items first, as a palette made anywhere else does.
    const PaletteConfiguration created = model->makeNewPalette(
        uniquePaletteName(preset.defaultPaletteName, namesInUse()), request_.displayRecordID, preset);
    // The new palette is on screen at once, and the editor shows it.
    model->synchronizePaletteModels(true, false);
    request_.paletteSelection->setPaletteID(created.id);
    return created.id;
}

std::optional<Uuid> PalettesEditorView::createPaletteFromTemplate(const PaletteTemplate& paletteTemplate) {
    const std::shared_ptr<ZelmarModel> model = services_.model.lock();
    if (!model) {
        return std::nullopt;
    }
    const PaletteConfiguration created = model->makePaletteFromTemplate(
        uniquePaletteName(paletteTemplate.name, namesInUse()), request_.displayRecordID, paletteTemplate);
    model->synchronizePaletteModels(true, false);
    request_.paletteSelection->setPaletteID(created.id);
    return created.id;
}

bool PalettesEditorView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && (watched == scroll_->viewport() || watched == content_)) {
        reportScrollMeasurement();
    }
    return QWidget::eventFilter(watched, event);
}

void PalettesEditorView::reportScrollMeasurement() {
    if (request_.policy == PalettesEditorScrollCorrectionPolicy::disabled || !content_) {
        return;
    }
    PalettesEditorScrollMeasurement measurement;
    measurement.request = request_.requestState ? request_.requestState->request() : std::nullopt;
    measurement.tab = measurement.request ? measurement.request->tab : request_.tabSelection->tab();
    measurement.contentHeight = content_->sizeHint().height();
    measurement.verticalContentInset = 0;
    measurement.containerHeight = scroll_->viewport()->height();
    if (measurement == lastMeasurement_) {
        return;
    }
    lastMeasurement_ = measurement;
    if (const std::shared_ptr<PalettesEditorWindowsController> windows = services_.windows.lock()) {
        windows->receiveScrollMeasurement(measurement, request_.displayRecordID);
    }
}

} // namespace zelmar::editor
