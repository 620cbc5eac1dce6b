/*
 * Runs the sheet that lists the stored palette templates and starts saving, renaming, deleting,
 * importing and exporting them. The store is the source of the list: a change in it leads to
 * reloadList, which rebuilds the rows, restores the selection and ends in refresh, which sets the
 * buttons, the progress and the failure sheet. selection_ holds template identifiers and is the
 * truth that the list widget mirrors. An import goes from the file panel to a dialog with its own
 * model, and its result is matched by a request identifier. Finishing the sheet stops whatever
 * still runs.
 */
#include "editor/templates/manage_palette_templates_sheet.h"

#include "editor/templates/import/palette_template_import_model.h"
#include "editor/templates/import/palette_template_import_view.h"
#include "editor/templates/palette_template_confirmation_sheet.h"
#include "editor/templates/palette_template_error_sheet.h"
#include "editor/templates/palette_template_name_sheet.h"
#include "editor/templates/template_sheet_layout.h"
#include "editor/widgets/symbol_icon.h"
#include "store/zelmar_store.h"
#include "ui/views/disabled_reasons.h"
#include "ui/views/observed_widget.h"

#include "foundation/logging/loggers.h"
#include "foundation/observation/observe.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmar::editor {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// Item data under this role is the template's UUID as text, which lets a selected item be mapped
// back without relying on its row.
constexpr int kIDRole = Qt::UserRole;

QToolButton* symbolButton(const QString& symbol, const QString& label, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(symbolIcon(symbol, 12));
    button->setAutoRaise(true);
    button->setFixedSize(24, 22);
    // The button shows just an icon, so assistive technology needs a name from here.
    button->setAccessibleName(label);
    ui::setControlHelp(*button, tip);
    return button;
}

} // namespace

// Re-runs the sheet's refresh whenever the exporter's request or failure changes.
class ManagePaletteTemplatesSheet::Refresh final : public ui::ObservedWidget {
public:
    // A zero-sized child: it takes no room in the sheet and is deleted with it.
    explicit Refresh(ManagePaletteTemplatesSheet& sheet) : ObservedWidget(&sheet), sheet_(sheet) { setFixedSize(0, 0); }

protected:
    // The two values are read and dropped so that both are covered by the observation, whichever
    // branches the sheet's own refresh takes.
    void refresh(const ui::Transaction&) override {
        (void)sheet_.exporter_->request();
        (void)sheet_.exporter_->failure();
        sheet_.refresh();
    }
    void paint(QPainter&) override {}

private:
    ManagePaletteTemplatesSheet& sheet_;
};

// startsImporting is just recorded here; the file panel opens later, from showEvent. The exporter
// is created first in the body because refresh reads it, and refresh runs before the constructor
// ends.
ManagePaletteTemplatesSheet::ManagePaletteTemplatesSheet(PaletteConfiguration configuration, bool startsImporting,
                                                         ZelmarStore& store, PaletteTemplateServices services,
                                                         Executor& main, QWidget* parent)
    : QDialog(parent), configuration_(std::move(configuration)), store_(store), services_(std::move(services)),
      main_(main), isImporting_(startsImporting), list_(new QListWidget(this)),
      empty_(new QLabel(text(kEmptyText), list_)),
      add_(symbolButton(QStringLiteral("plus"), QStringLiteral("Save Current Palette as Template"),
                        QStringLiteral("Save the current palette as a template"), this)),
      remove_(symbolButton(QStringLiteral("minus"), QStringLiteral("Delete Selected Templates"),
                           QStringLiteral("Delete Selected Templates"), this)),
      import_(new QPushButton(QStringLiteral("Import…"), this)),
      export_(new QPushButton(QStringLiteral("Export…"), this)), progress_(new QProgressBar(this)),
      done_(new QPushButton(QStringLiteral("Done"), this)) {
    exporter_ = PaletteTemplateExporter::create(services_.exporterServices(main_));
    setWindowModality(Qt::WindowModal);
    QVBoxLayout* layout = templateSheetLayout(*this, kWidth);
    layout->addWidget(templateSheetHeadline(QStringLiteral("Palette Templates"), this));

    auto* box = new QFrame(this);
    box->setObjectName("templateListBox");
    box->setStyleSheet(QStringLiteral("#templateListBox { border: 1px solid palette(mid); border-radius: 6px; }"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    list_->setFixedHeight(kListHeight);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setContextMenuPolicy(Qt::DefaultContextMenu);
    list_->setTextElideMode(Qt::ElideRight);
    // Both objects are filtered because key presses and resizes are handled on the list itself,
    // while context menu events are handled on its viewport.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    // The label is a child of the list and lies over it, so clicks have to pass through.
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont small = empty_->font();
    small.setPointSize(12);
    empty_->setFont(small);
    empty_->setForegroundRole(QPalette::PlaceholderText);
    boxLayout->addWidget(list_);
    auto* divider = new QFrame(box);
    divider->setFrameShape(QFrame::HLine);
    boxLayout->addWidget(divider);
    auto* plusMinus = new QHBoxLayout;
    plusMinus->setContentsMargins(4, 2, 4, 2);
    plusMinus->setSpacing(4);
    plusMinus->addWidget(add_);
    plusMinus->addWidget(remove_);
    plusMinus->addStretch(1);
    boxLayout->addLayout(plusMinus);
    layout->addWidget(box);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {import_, export_, done_}) {
        button->setMinimumWidth(kButtonWidth);
    }
    buttons->addWidget(import_);
    buttons->addWidget(export_);
    // An empty range makes Qt show a busy indicator, as there is no measured progress to display.
    progress_->setRange(0, 0);
    progress_->setFixedWidth(16);
    progress_->setTextVisible(false);
    progress_->setToolTip(QStringLiteral("Exporting Templates…"));
    buttons->addWidget(progress_);
    buttons->addStretch(1);
    buttons->addWidget(done_);
    layout->addLayout(buttons);
    done_->setDefault(true);

    connect(add_, &QToolButton::clicked, this, [this] { requestSave(); });
    connect(remove_, &QToolButton::clicked, this, [this] { requestDeletion(selectedTemplates()); });
    connect(import_, &QPushButton::clicked, this, [this] { requestImport(); });
    connect(export_, &QPushButton::clicked, this, [this] { requestExport(selectedTemplates()); });
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    // finished comes for an accept and a reject alike, so both ways out end the export, the open
    // file panel and a running import.
    connect(this, &QDialog::finished, this, [this] {
        exporter_->stop();
        if (openPanel_) {
            openPanel_->cancel();
        }
        if (importModel_) {
            importModel_->stop();
        }
    });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        // reloadList clears and reselects rows itself. Without this guard, clearing would write an
        // empty selection over the one about to be restored.
        if (updatingList_) {
            return;
        }
        std::set<Uuid> chosen;
        for (const QListWidgetItem* item : list_->selectedItems()) {
            if (const std::optional<Uuid> id = Uuid::fromString(item->data(kIDRole).toString().toStdString())) {
                chosen.insert(*id);
            }
        }
        selection_ = std::move(chosen);
        refresh();
    });
    observation_ = observe(
        main_, [this] { (void)store_.paletteTemplates(); }, [this] { reloadList(); });
    // Created last, once the widgets and the exporter that refresh touches exist.
    refresher_ = new Refresh(*this);
    reloadList();
}

// A dialog can be destroyed without having emitted finished, so the export and the import are
// stopped here too.
ManagePaletteTemplatesSheet::~ManagePaletteTemplatesSheet() {
    exporter_->stop();
    if (importModel_) {
        importModel_->stop();
    }
}

void ManagePaletteTemplatesSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (isImporting_ && !openPanel_) {
        // Once the sheet is on screen: a panel begun while the sheet is still being shown would be
        // stacked beneath it.
        QTimer::singleShot(0, this, [this] {
            // Checked again because the state can change before the timer fires, for example when
            // two show events each queued one. With this as context the timer does nothing once
            // the sheet is gone.
            if (isImporting_ && !openPanel_) {
                showImportPanel();
            }
        });
    }
}

// Sorts a copy; the store keeps its own order.
std::vector<PaletteTemplate> ManagePaletteTemplatesSheet::sortedTemplates() const {
    std::vector<PaletteTemplate> templates = store_.paletteTemplates();
    PaletteTemplate::sortByName(templates);
    return templates;
}

// Goes through the store's current templates and not through selection_, so an identifier whose
// template has gone drops out, and the result is in list order.
std::vector<PaletteTemplate> ManagePaletteTemplatesSheet::selectedTemplates() const {
    std::vector<PaletteTemplate> selected;
    // The loop runs over a temporary vector of copies, so moving elements out of it leaves the
    // store untouched.
    for (PaletteTemplate& paletteTemplate : sortedTemplates()) {
        if (selection_.contains(paletteTemplate.id)) {
            selected.push_back(std::move(paletteTemplate));
        }
    }
    return selected;
}

void ManagePaletteTemplatesSheet::setSelection(std::set<Uuid> selection) {
    selection_ = std::move(selection);
    reloadList();
}

// Rebuilds the rows from the store. Nothing in the widget is carried over: selection_ decides
// which rows are selected afterwards, so callers set it first.
void ManagePaletteTemplatesSheet::reloadList() {
    const std::vector<PaletteTemplate> templates = sortedTemplates();
    std::vector<Uuid> ids;
    for (const PaletteTemplate& paletteTemplate : templates) {
        ids.push_back(paletteTemplate.id);
    }
    // A changed set or order of templates prunes the selection to those still present. With A, B,
    // C listed and B, C selected, deleting B leaves C selected. A rename that just reorders the
    // rows comes through here too and loses nothing. The first load skips this, having no earlier
    // list to compare with.
    if (listLoaded_ && ids != listedIDs_) {
        std::set<Uuid> kept;
        for (const Uuid& id : ids) {
            if (selection_.contains(id)) {
                kept.insert(id);
            }
        }
        selection_ = std::move(kept);
    }
    listLoaded_ = true;
    // Must match the rows one to one, since menuTemplates uses a row number as an index into it.
    listedIDs_ = ids;
    updatingList_ = true;
    list_->clear();
    // The selection is given to the list in one change, a range per run of selected rows: selecting
    // row by row lays the whole list out again for each row, which takes tens of seconds once an
    // import of thousands selects what it added to a list of tens of thousands.
    QItemSelection selected;
    int runStart = -1;
    // Closes the open run before the given row, if there is one. With rows 1, 2 and 4 of six
    // selected, the call at row 3 adds the range 1 to 2 and the call at row 5 adds the range 4 to
    // 4.
    const auto endRun = [&](int row) {
        if (runStart >= 0) {
            selected.select(list_->model()->index(runStart, 0), list_->model()->index(row - 1, 0));
            runStart = -1;
        }
    };
    int row = 0;
    for (const PaletteTemplate& paletteTemplate : templates) {
        auto* item = new QListWidgetItem(text(paletteTemplate.name), list_);
        item->setToolTip(text(paletteTemplate.name));
        item->setData(kIDRole, QString::fromStdString(paletteTemplate.id.uuidString()));
        if (!selection_.contains(paletteTemplate.id)) {
            endRun(row);
        } else if (runStart < 0) {
            runStart = row;
        }
        ++row;
    }
    // A run that reaches the last row has no unselected row after it to close it; row equals the
    // number of templates here.
    endRun(row);
    if (!selected.isEmpty()) {
        list_->selectionModel()->select(selected, QItemSelectionModel::Select);
    }
    // Lowered after the selection is in place, so that the list's own signals are ignored until
    // then.
    updatingList_ = false;
    refresh();
}

// Derives the state of the controls from the exporter, the store and the selection. It can be
// called at any time after construction and as often as needed, since it sets states and does not
// toggle them.
void ManagePaletteTemplatesSheet::refresh() {
    const bool exporting = isExporting();
    // Asks for templates and not for identifiers, so a selection of templates that are all gone
    // counts as none.
    const bool hasSelection = !selectedTemplates().empty();
    empty_->setVisible(listedIDs_.empty());
    empty_->setGeometry(list_->rect().adjusted(8, 8, -8, -8));
    ui::setDisabledReason(*remove_, hasSelection ? std::nullopt : std::optional(text(kNothingToDelete)));
    // A running export takes precedence over an empty selection as the reason shown.
    ui::setDisabledReason(*export_, exporting       ? std::optional(text(kExportInProgress))
                                    : !hasSelection ? std::optional(text(kNothingToExport))
                                                    : std::nullopt);
    progress_->setVisible(exporting);
    setProperty("preventsApplicationTerminationWhenModal", exporting);
    // The failure stays with the exporter until its sheet is dismissed, so the errorSheet_ check
    // keeps further refreshes from presenting it again.
    if (const auto& failure = exporter_->failure(); failure && !errorSheet_) {
        showFailure(failure->message);
        connect(errorSheet_, &QDialog::finished, this, [this] { exporter_->clearFailure(); });
    }
}

bool ManagePaletteTemplatesSheet::isExporting() const {
    return exporter_->request().has_value();
}

void ManagePaletteTemplatesSheet::requestSave() {
    presentNameSheet(new PaletteTemplateNameSheet(PaletteTemplateNameSheet::Save{configuration_}, store_,
                                                  services_.templateSaver(), main_, this));
}

void ManagePaletteTemplatesSheet::requestRename(const PaletteTemplate& paletteTemplate) {
    presentNameSheet(
        new PaletteTemplateNameSheet(PaletteTemplateNameSheet::Rename{paletteTemplate}, store_, {}, main_, this));
}

// Takes over the sheet it is given: while another name sheet is open, the new one is deleted and
// the open one stays.
void ManagePaletteTemplatesSheet::presentNameSheet(PaletteTemplateNameSheet* sheet) {
    if (nameSheet_) {
        delete sheet;
        return;
    }
    presentSheet(nameSheet_, sheet, *this);
}

void ManagePaletteTemplatesSheet::requestDeletion(std::vector<PaletteTemplate> templates) {
    if (templates.empty() || deletionSheet_) {
        return;
    }
    // The identifiers are collected first because the templates are moved into the confirmation
    // below.
    std::set<Uuid> ids;
    for (const PaletteTemplate& paletteTemplate : templates) {
        ids.insert(paletteTemplate.id);
    }
    // The action holds copies of the services and the identifiers, so it deletes what the user was
    // asked about even if the selection has changed since.
    presentSheet(deletionSheet_,
                 new PaletteTemplateConfirmationSheet(
                     PaletteTemplateConfirmation::Delete{std::move(templates)},
                     [services = services_, ids] { services.deleteTemplates(ids); }, this),
                 *this);
}

// One export runs at a time; a request during another is dropped. The fresh identifier keeps two
// exports of the same templates apart.
void ManagePaletteTemplatesSheet::requestExport(std::vector<PaletteTemplate> templates) {
    if (templates.empty() || isExporting()) {
        return;
    }
    exporter_->setRequest(PaletteTemplateExportRequest{Uuid::random(), std::move(templates)});
    refresh();
}

// Chooses what a context menu acts on. With A and B selected, a click on B gives both, while a
// click on C gives C alone and leaves the selection as it is. A row outside the list, such as -1
// for empty space, gives nothing.
std::vector<PaletteTemplate> ManagePaletteTemplatesSheet::menuTemplates(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= listedIDs_.size()) {
        return {};
    }
    const Uuid& clicked = listedIDs_[static_cast<std::size_t>(row)];
    if (selection_.contains(clicked)) {
        return selectedTemplates();
    }
    // The clicked template is looked up anew; if the store no longer holds it, the result is empty
    // and no menu appears.
    for (PaletteTemplate& paletteTemplate : sortedTemplates()) {
        if (paletteTemplate.id == clicked) {
            return {std::move(paletteTemplate)};
        }
    }
    return {};
}

// Returns null when there is nothing to act on. The actions keep copies of the templates, so they
// apply to what was clicked even if the list is rebuilt while the menu is open.
QMenu* ManagePaletteTemplatesSheet::makeContextMenu(int row) {
    std::vector<PaletteTemplate> templates = menuTemplates(row);
    if (templates.empty()) {
        return nullptr;
    }
    auto* menu = new QMenu(this);
    // Renaming asks for one name, so it is offered for a single template.
    if (templates.size() == 1) {
        connect(menu->addAction(QStringLiteral("Rename…")), &QAction::triggered, this,
                [this, only = templates.front()] { requestRename(only); });
    }
    connect(menu->addAction(QStringLiteral("Delete…")), &QAction::triggered, this,
            [this, templates] { requestDeletion(templates); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Export…")), &QAction::triggered, this,
            [this, templates] { requestExport(templates); });
    return menu;
}

bool ManagePaletteTemplatesSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            requestDeletion(selectedTemplates());
            // The key is consumed even with nothing selected, in which case requestDeletion does
            // nothing.
            return true;
        }
    }
    if (watched == list_->viewport() && event->type() == QEvent::ContextMenu) {
        const auto* click = static_cast<QContextMenuEvent*>(event);
        // The event was sent to the viewport, so its position is already in the coordinates that
        // indexAt expects.
        const QModelIndex index = list_->indexAt(click->pos());
        if (QMenu* menu = makeContextMenu(index.isValid() ? index.row() : -1)) {
            // popup returns before a choice is made, so the menu has to delete itself. deleteLater
            // waits for the event loop, which leaves the chosen action time to fire.
            connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
            menu->popup(click->globalPos());
        }
        return true;
    }
    if (watched == list_ && event->type() == QEvent::Resize) {
        // The resize is followed here but not consumed; it goes on to the base class and the list.
        empty_->setGeometry(list_->rect().adjusted(8, 8, -8, -8));
    }
    return QDialog::eventFilter(watched, event);
}

void ManagePaletteTemplatesSheet::requestImport() {
    isImporting_ = true;
    showImportPanel();
}

void ManagePaletteTemplatesSheet::showImportPanel() {
    // One import at a time: neither a second panel nor a panel over a running import is opened.
    if (openPanel_ || importSheet_ || !services_.panels) {
        return;
    }
    platform::OpenPanelOptions options;
    options.allowedContentTypes = {std::string(platform::ContentType::palettes)};
    options.identifier = "PaletteTemplateImport";
    Expected<std::shared_ptr<platform::FilePanel>, Error> shown = services_.panels->beginOpenPanel(
        options, [sheet = QPointer<ManagePaletteTemplatesSheet>(this)](platform::FilePanelResult result) {
            if (!sheet) {
                return;
            }
            // The panel and the flag are cleared for a cancel as well, so that a later request can
            // open a new panel.
            sheet->openPanel_.reset();
            sheet->isImporting_ = false;
            // An import takes one document; of several chosen files the first is used.
            if (result.response == platform::kModalResponseOK && !result.urls.empty()) {
                sheet->presentImport(result.urls.front());
            }
        });
    // The panel could not be opened. The flag is taken back so that showing the sheet again does
    // not retry by itself.
    if (!shown) {
        isImporting_ = false;
        Loggers::storage.error("Failed %{public}s: %{public}@", std::string_view("selecting an import file"),
                               shown.error());
        showFailure(shown.error().localizedDescription());
        return;
    }
    openPanel_ = std::move(*shown);
}

// Builds the dialog for one document and the model behind it. The callbacks capture guarded
// pointers and copies, because a read or an import can finish after either dialog has gone.
void ManagePaletteTemplatesSheet::presentImport(Url url) {
    if (importSheet_) {
        return;
    }
    auto* sheet = new QDialog(this);
    sheet->setWindowModality(Qt::WindowModal);
    const QPointer<ManagePaletteTemplatesSheet> self(this);
    const QPointer<QDialog> presented(sheet);
    // The identifier marks this import, so importArchive can tell its result from that of an
    // earlier one.
    importRequest_ = PaletteTemplateImportRequest{Uuid::random(), std::move(url)};
    importModel_ = PaletteTemplateImportModel::create(
        main_, importRequest_->url, [services = services_](Url document) { return services.read(std::move(document)); },
        [self, request = importRequest_->id, services = services_](PaletteTemplateArchive archive) {
            return importArchive(self, request, services, std::move(archive));
        },
        [presented] {
            if (presented) {
                presented->reject();
            }
        });
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new PaletteTemplateImportView(importModel_, sheet));
    // Runs on success and cancel alike. Clearing the request makes a result that arrives later
    // match nothing, and the model is stopped before the sheet lets go of it.
    connect(sheet, &QDialog::finished, this, [this] {
        importRequest_.reset();
        if (importModel_) {
            importModel_->stop();
            importModel_.reset();
        }
    });
    presentSheet(importSheet_, sheet, *this);
}

// Static, with parameters by value, because the coroutine may resume after the sheet is destroyed.
// An error is returned to the model and leaves the dialog open.
Task<Expected<void, Error>> ManagePaletteTemplatesSheet::importArchive(QPointer<ManagePaletteTemplatesSheet> sheet,
                                                                       Uuid request, PaletteTemplateServices services,
                                                                       PaletteTemplateArchive archive) {
    Expected<std::vector<PaletteTemplate>, Error> imported = co_await services.import(std::move(archive));
    if (!imported) {
        co_return unexpected(std::move(imported).error());
    }
    // An import whose view has closed meanwhile changes nothing the user now looks at.
    if (sheet && sheet->importRequest_ && sheet->importRequest_->id == request) {
        std::set<Uuid> added;
        for (const PaletteTemplate& paletteTemplate : *imported) {
            added.insert(paletteTemplate.id);
        }
        // Replaces the earlier selection, so that afterwards just the imported templates are
        // selected, as far as the store holds them.
        sheet->setSelection(std::move(added));
        if (sheet->importSheet_) {
            sheet->importSheet_->accept();
        }
    }
    co_return Expected<void, Error>{};
}

// While one error is showing, a further message is dropped and not queued.
void ManagePaletteTemplatesSheet::showFailure(const std::string& message) {
    if (errorSheet_) {
        return;
    }
    presentSheet(errorSheet_, new PaletteTemplateErrorSheet(QString::fromStdString(message), this), *this);
}

PaletteTemplateNameSheet* ManagePaletteTemplatesSheet::nameSheet() const {
    return nameSheet_;
}

PaletteTemplateConfirmationSheet* ManagePaletteTemplatesSheet::deletionSheet() const {
    return deletionSheet_;
}

PaletteTemplateErrorSheet* ManagePaletteTemplatesSheet::errorSheet() const {
    return errorSheet_;
}

} // namespace zelmar::editor
