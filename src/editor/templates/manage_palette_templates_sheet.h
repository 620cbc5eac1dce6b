#pragma once

// ManagePaletteTemplatesSheet: the editor's sheet for the saved palette templates. "Palette
// Templates", the list of every template in name order (several selectable; "Click the + button …"
// while there are none), + (save the palette the sheet was opened for, as it was then) and −, a
// context menu (Rename…, Delete…, Export…) for the selection or the clicked row, and the row
// "Import…", "Export…" with its progress while an export runs, and "Done" (Return).
//
// - Changes take effect in the store at once, through the name sheet, the confirmation and the
//   item customization controller; deleting asks first. The selection keeps only templates that
//   still exist whenever the list's order or members change.
// - "Import…" (or opening with `startsImporting`) shows the open panel for one template document,
//   then the import view; a successful import selects exactly what it added. A panel that fails to
//   show is logged ("Failed selecting an import file: …") and shown in the error sheet.
// - Export hands the templates concerned, in list order, to the sheet's exporter: one export at a
//   time; while it runs "Export…" is disabled with "An export is in progress" and the sheet keeps
//   the application from quitting.
// - "Done" while an export is being prepared cancels it with the sheet: no save panel, no file. A
//   save panel already open stays and its save still writes the whole file (atomically).
// Window-modal over the editor window. Main thread only.

#include "editor/templates/import/palette_template_import_request.h"
#include "editor/templates/palette_template_exporter.h"
#include "editor/templates/palette_template_services.h"

#include "foundation/observation/observation_handle.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace zelmar {
class ZelmarStore;
}

namespace zelmar::editor {

class PaletteTemplateConfirmationSheet;
class PaletteTemplateErrorSheet;
class PaletteTemplateImportModel;
class PaletteTemplateNameSheet;

class ManagePaletteTemplatesSheet final : public QDialog {
public:
    static constexpr int kWidth = 460;
    static constexpr int kListHeight = 224;
    static constexpr int kButtonWidth = 55;
    static constexpr std::string_view kEmptyText = "Click the + button to save the current palette as a template";
    static constexpr std::string_view kExportInProgress = "An export is in progress";
    static constexpr std::string_view kNothingToExport = "Select at least one template to export";
    static constexpr std::string_view kNothingToDelete = "Select at least one template to delete";

    ManagePaletteTemplatesSheet(PaletteConfiguration configuration, bool startsImporting, ZelmarStore& store,
                                PaletteTemplateServices services, Executor& main, QWidget* parent);
    ~ManagePaletteTemplatesSheet() override;

    // The store's templates in name order, and the selected ones among them.
    std::vector<PaletteTemplate> sortedTemplates() const;
    std::vector<PaletteTemplate> selectedTemplates() const;
    const std::set<Uuid>& selection() const { return selection_; }
    void setSelection(std::set<Uuid> selection);

    // The flows; each does nothing when it has nothing to act on.
    void requestSave();
    void requestRename(const PaletteTemplate& paletteTemplate);
    void requestDeletion(std::vector<PaletteTemplate> templates);
    void requestExport(std::vector<PaletteTemplate> templates);
    void requestImport();
    // The templates a context menu at the row `row` (−1: outside every row) acts on.
    std::vector<PaletteTemplate> menuTemplates(int row) const;
    // The context menu for the row, or none; the caller owns it.
    QMenu* makeContextMenu(int row);

    bool isExporting() const;
    PaletteTemplateExporter& exporter() const { return *exporter_; }
    QListWidget& list() const { return *list_; }
    QLabel& emptyLabel() const { return *empty_; }
    QToolButton& addButton() const { return *add_; }
    QToolButton& removeButton() const { return *remove_; }
    QPushButton& importButton() const { return *import_; }
    QPushButton& exportButton() const { return *export_; }
    QPushButton& doneButton() const { return *done_; }
    QProgressBar& progress() const { return *progress_; }
    PaletteTemplateNameSheet* nameSheet() const;
    PaletteTemplateConfirmationSheet* deletionSheet() const;
    QDialog* importSheet() const { return importSheet_; }
    // The document whose import view is shown; none while no import view is.
    const std::optional<PaletteTemplateImportRequest>& importRequest() const { return importRequest_; }
    PaletteTemplateErrorSheet* errorSheet() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Refresh;

    void refresh();
    void reloadList();
    void showImportPanel();
    void presentImport(Url url);
    void presentNameSheet(PaletteTemplateNameSheet* sheet);
    void showFailure(const std::string& message);
    static Task<Expected<void, Error>> importArchive(QPointer<ManagePaletteTemplatesSheet> sheet, Uuid request,
                                                     PaletteTemplateServices services, PaletteTemplateArchive archive);

    PaletteConfiguration configuration_;
    ZelmarStore& store_;
    PaletteTemplateServices services_;
    Executor& main_;
    std::set<Uuid> selection_;
    std::vector<Uuid> listedIDs_;
    bool isImporting_;
    bool listLoaded_ = false;
    bool updatingList_ = false;
    std::shared_ptr<PaletteTemplateExporter> exporter_;
    std::shared_ptr<platform::FilePanel> openPanel_;
    std::optional<PaletteTemplateImportRequest> importRequest_;
    std::shared_ptr<PaletteTemplateImportModel> importModel_;
    QListWidget* list_;
    QLabel* empty_;
    QToolButton* add_;
    QToolButton* remove_;
    QPushButton* import_;
    QPushButton* export_;
    QProgressBar* progress_;
    QPushButton* done_;
    QPointer<PaletteTemplateNameSheet> nameSheet_;
    QPointer<PaletteTemplateConfirmationSheet> deletionSheet_;
    QPointer<QDialog> importSheet_;
    QPointer<PaletteTemplateErrorSheet> errorSheet_;
    Refresh* refresher_;
    ObservationHandle observation_;
};

} // namespace zelmar::editor
