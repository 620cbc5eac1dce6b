#pragma once

// PaletteTemplateExportView: the sheet in which the user picks palettes to export as templates in
// one document. The selection list (every palette checked at first, "No Palettes" when there are
// none), "Exporting…" while an export runs, "Cancel" (Escape, never disabled) and "Export…"
// (Return), which hands the checked templates to the exporter; one request at a time. The view
// closes after a written document; the exporter's failure shows as the error sheet over it.
// Closing it stops an export still being prepared (see PaletteTemplateExporter). Main thread only.

#include "editor/templates/import/palette_template_selection.h"
#include "editor/templates/palette_template_exporter.h"
#include "ui/views/observed_widget.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace zelmar::editor {

class PaletteTemplateErrorSheet;
class PaletteTemplateSelectionList;

class PaletteTemplateExportView final : public QDialog {
public:
    static constexpr int kWidth = 460;
    static constexpr std::string_view kExportingReason = "The palettes are being exported";
    static constexpr std::string_view kNothingSelectedReason = "Select at least one palette to export";

    // `services` as the exporter takes them; the view's exporter calls back into it after a save.
    PaletteTemplateExportView(PaletteTemplateSelection selection, PaletteTemplateExporter::Services services,
                              QWidget* parent);
    ~PaletteTemplateExportView() override;

    void exportSelected();
    std::optional<std::string_view> exportDisabledReason() const;

    PaletteTemplateExporter& exporter() const { return *exporter_; }
    PaletteTemplateSelectionList& list() const { return *list_; }
    QPushButton& exportButton() const { return *export_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QLabel& progressLabel() const { return *progress_; }
    PaletteTemplateErrorSheet* errorSheet() const { return errorSheet_; }

private:
    class Refresh;

    void refresh();

    PaletteTemplateSelection selection_;
    std::shared_ptr<PaletteTemplateExporter> exporter_;
    PaletteTemplateSelectionList* list_;
    QLabel* progress_;
    QPushButton* cancel_;
    QPushButton* export_;
    PaletteTemplateErrorSheet* errorSheet_ = nullptr;
    Refresh* refresher_;
};

} // namespace zelmar::editor
