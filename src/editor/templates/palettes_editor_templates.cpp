/*
 * Opens the template sheets over the presenter and keeps at most one of each kind, dropping a
 * request whose sheet is already up. There are two export routes: requestExport feeds the
 * exporter_ held here, while requestExportAll opens a view that runs an exporter of its own.
 * isExportInProgress joins both, so neither starts during the other. Failures of exporter_ come
 * back through an observation and appear as an error sheet.
 */
#include "editor/templates/palettes_editor_templates.h"

#include "editor/templates/manage_palette_templates_sheet.h"
#include "editor/templates/palette_template_error_sheet.h"
#include "editor/templates/palette_template_export_view.h"
#include "editor/templates/palette_template_name_sheet.h"
#include "editor/templates/template_sheet_layout.h"
#include "store/zelmar_store.h"

#include "foundation/observation/observe.h"

#include <QDialog>
#include <QWidget>

namespace zelmar::editor {

PalettesEditorTemplates::PalettesEditorTemplates(QWidget& presenter, ZelmarStore& store,
                                                 PaletteTemplateServices services, Executor& main)
    : QObject(&presenter), presenter_(presenter), store_(store), services_(std::move(services)), main_(main),
      exporter_(PaletteTemplateExporter::create(services_.exporterServices(main_))) {
    // Reading failure() is what ties the observation to it; showExportFailure then runs when it
    // changes.
    failureObservation_ = observe(
        main_, [this] { (void)exporter_->failure(); }, [this] { showExportFailure(); });
}

PalettesEditorTemplates::~PalettesEditorTemplates() {
    // An open save panel or a running write holds the exporter too, so it may outlive this object.
    // Stopping it sends a later failure to an alert instead of to an observer that is gone.
    exporter_->stop();
}

ManagePaletteTemplatesSheet* PalettesEditorTemplates::managementSheet() const {
    return management_;
}

PaletteTemplateNameSheet* PalettesEditorTemplates::nameSheet() const {
    return nameSheet_;
}

PaletteTemplateExportView* PalettesEditorTemplates::exportView() const {
    return exportView_;
}

PaletteTemplateErrorSheet* PalettesEditorTemplates::errorSheet() const {
    return errorSheet_;
}

bool PalettesEditorTemplates::isExportInProgress() const {
    // exporter_ knows nothing of the export view's requests, so the flag stands for that route for
    // as long as its sheet is open.
    return exporter_->request().has_value() || isSelectingExport_.get();
}

bool PalettesEditorTemplates::hasTemplates() const {
    return !store_.paletteTemplates().empty();
}

void PalettesEditorTemplates::requestManagement(PaletteConfiguration configuration, bool startsImporting) {
    if (management_) {
        return;
    }
    auto* sheet = new ManagePaletteTemplatesSheet(std::move(configuration), startsImporting, store_, services_, main_,
                                                  &presenter_);
    presentSheet(management_, sheet, *this);
}

void PalettesEditorTemplates::requestSave(PaletteConfiguration configuration) {
    if (nameSheet_) {
        return;
    }
    auto* sheet = new PaletteTemplateNameSheet(PaletteTemplateNameSheet::Save{std::move(configuration)}, store_,
                                               services_.templateSaver(), main_, &presenter_);
    presentSheet(nameSheet_, sheet, *this);
}

void PalettesEditorTemplates::requestExport(PaletteConfiguration configuration) {
    // Without this check setRequest would replace the request under way and cancel its
    // preparation. The fresh id below makes a repeated export of the same palette a new task.
    if (isExportInProgress()) {
        return;
    }
    exporter_->setRequest(PaletteTemplateExportRequest{Uuid::random(), std::move(configuration)});
}

void PalettesEditorTemplates::requestExportAll(const Uuid& editorDisplayRecordID) {
    const std::shared_ptr<PaletteTemplateTransfer> transfer = services_.transfer.lock();
    if (isExportInProgress() || !transfer) {
        return;
    }
    auto* sheet = new PaletteTemplateExportView(
        PaletteTemplateSelection::fromExportSections(transfer->templateExportSections(editorDisplayRecordID)),
        services_.exporterServices(main_), &presenter_);
    isSelectingExport_.set(true);
    // finished comes on accept and reject alike, so either way of closing clears the flag; if it
    // stayed set, both export routes would remain blocked.
    connect(sheet, &QDialog::finished, this, [this] { isSelectingExport_.set(false); });
    presentSheet(exportView_, sheet, *this);
}

void PalettesEditorTemplates::showExportFailure() {
    const std::optional<PaletteTemplateExporter::Failure>& failure = exporter_->failure();
    // Clearing the failure is a change too and leads back here, with nothing to show.
    if (!failure || errorSheet_) {
        return;
    }
    auto* sheet = new PaletteTemplateErrorSheet(QString::fromStdString(failure->message), &presenter_);
    // The failure is kept until the user closes the sheet. The message was copied into a QString,
    // so the sheet does not depend on it.
    connect(sheet, &QDialog::finished, this, [this] { exporter_->clearFailure(); });
    presentSheet(errorSheet_, sheet, *this);
}

} // namespace zelmar::editor
