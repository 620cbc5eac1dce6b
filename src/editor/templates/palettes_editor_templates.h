#pragma once

// PalettesEditorTemplates: the template flows of one editor view, each driven by its request and
// presented window-modal over the editor window while the request is set; closing a sheet clears
// its request, and setting a new request while one is shown does nothing.
//
// - management: the templates sheet for the palette as it was when asked, optionally opening
//   straight into the import panel;
// - save: the name sheet saving the palette as a template;
// - export: the palette as one new template through the exporter (save panel, hidden extension);
// - export all: the export view over every stored palette, grouped by the displays they show on.
// `isExportInProgress` (observed) holds while an export or the export view is under way.
// Main thread only.

#include "editor/templates/palette_template_exporter.h"
#include "editor/templates/palette_template_services.h"

#include "foundation/observation/observed.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace zelmar {
class ZelmarStore;
}

namespace zelmar::editor {

class ManagePaletteTemplatesSheet;
class PaletteTemplateErrorSheet;
class PaletteTemplateExportView;
class PaletteTemplateNameSheet;

class PalettesEditorTemplates final : public QObject {
public:
    PalettesEditorTemplates(QWidget& presenter, ZelmarStore& store, PaletteTemplateServices services, Executor& main);
    ~PalettesEditorTemplates() override;

    void requestManagement(PaletteConfiguration configuration, bool startsImporting);
    void requestSave(PaletteConfiguration configuration);
    void requestExport(PaletteConfiguration configuration);
    void requestExportAll(const Uuid& editorDisplayRecordID);

    // Observed.
    bool isExportInProgress() const;
    bool hasTemplates() const;

    ManagePaletteTemplatesSheet* managementSheet() const;
    PaletteTemplateNameSheet* nameSheet() const;
    PaletteTemplateExportView* exportView() const;
    PaletteTemplateErrorSheet* errorSheet() const;
    PaletteTemplateExporter& exporter() const { return *exporter_; }

private:
    void showExportFailure();

    QWidget& presenter_;
    ZelmarStore& store_;
    PaletteTemplateServices services_;
    Executor& main_;
    std::shared_ptr<PaletteTemplateExporter> exporter_;
    Observed<bool> isSelectingExport_{false};
    QPointer<ManagePaletteTemplatesSheet> management_;
    QPointer<PaletteTemplateNameSheet> nameSheet_;
    QPointer<PaletteTemplateExportView> exportView_;
    QPointer<PaletteTemplateErrorSheet> errorSheet_;
    ObservationHandle failureObservation_;
};

} // namespace zelmar::editor
