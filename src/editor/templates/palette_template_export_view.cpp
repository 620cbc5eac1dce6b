/*
 * Lets the user pick palettes from a list and hands the selected ones to an exporter as a single
 * request. The exporter's request and failure drive the display: a small observed widget calls
 * refresh() when they change, and refresh() derives the progress text, the disabled reasons, the
 * quit blocking and the error sheet from them. The exporter's callback accepts the dialog, and
 * finishing the dialog in turn stops the exporter.
 */
#include "editor/templates/palette_template_export_view.h"

#include "editor/templates/import/palette_template_selection_list.h"
#include "editor/templates/palette_template_error_sheet.h"
#include "ui/views/disabled_reasons.h"

#include "editor/templates/template_sheet_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmar::editor {

namespace {

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

} // namespace

// Re-runs the view's refresh whenever the exporter's request or failure changes.
class PaletteTemplateExportView::Refresh final : public ui::ObservedWidget {
public:
    explicit Refresh(PaletteTemplateExportView& view) : ObservedWidget(&view), view_(view) { setFixedSize(0, 0); }

protected:
    void refresh(const ui::Transaction&) override { view_.refresh(); }
    void paint(QPainter&) override {}

private:
    PaletteTemplateExportView& view_;
};

PaletteTemplateExportView::PaletteTemplateExportView(PaletteTemplateSelection selection,
                                                     PaletteTemplateExporter::Services services, QWidget* parent)
    : QDialog(parent), selection_(std::move(selection)),
      list_(new PaletteTemplateSelectionList(QStringLiteral("No Palettes"), this)),
      progress_(new QLabel(QStringLiteral("Exporting…"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      export_(new QPushButton(QStringLiteral("Export…"), this)) {
    exporter_ = PaletteTemplateExporter::create(std::move(services), [this] { accept(); });
    setWindowModality(Qt::WindowModal);
    QVBoxLayout* layout = templateSheetLayout(*this, kWidth);
    QLabel* prompt = templateSheetHeadline(QStringLiteral("Export the selected palettes as templates:"), this);
    layout->addWidget(prompt);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(export_);
    layout->addLayout(buttons);
    export_->setDefault(true);
    list_->onSelectionChanged = [this](PaletteTemplateSelection changed) {
        // The selection belongs to the view, not the exporter, so refresh() is called here to
        // update the button's disabled reason.
        selection_ = std::move(changed);
        refresh();
    };
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(export_, &QPushButton::clicked, this, [this] { exportSelected(); });
    connect(this, &QDialog::finished, this, [this] { exporter_->stop(); });
    // Created after the widgets and the exporter, since refresh() uses them; the direct call below
    // sets the first state at once.
    refresher_ = new Refresh(*this);
    refresh();
}

PaletteTemplateExportView::~PaletteTemplateExportView() {
    // Covers a view deleted while still open, when no finished signal has stopped the exporter.
    exporter_->stop();
}

std::optional<std::string_view> PaletteTemplateExportView::exportDisabledReason() const {
    // A running request is tested first, so its reason wins even when nothing is selected.
    if (exporter_->request()) {
        return kExportingReason;
    }
    if (selection_.selectedTemplates().empty()) {
        return kNothingSelectedReason;
    }
    return std::nullopt;
}

void PaletteTemplateExportView::exportSelected() {
    std::vector<PaletteTemplate> templates = selection_.selectedTemplates();
    // Repeats the tests of exportDisabledReason(), so a call that bypasses the button cannot
    // replace a request in progress.
    if (templates.empty() || exporter_->request()) {
        return;
    }
    exporter_->setRequest(PaletteTemplateExportRequest{Uuid::random(), std::move(templates)});
}

void PaletteTemplateExportView::refresh() {
    const bool exporting = exporter_->request().has_value();
    list_->setSelection(selection_);
    list_->setLoading(false);
    list_->setDisabledReason(exporting ? std::optional(text(kExportingReason)) : std::nullopt);
    progress_->setVisible(exporting);
    const std::optional<std::string_view> reason = exportDisabledReason();
    ui::setDisabledReason(*export_, reason ? std::optional(text(*reason)) : std::nullopt);
    setProperty("preventsApplicationTerminationWhenModal", exporting);
    // refresh() may run again while the same failure is set; without the errorSheet_ test each run
    // would open another sheet.
    if (const auto& failure = exporter_->failure(); failure && !errorSheet_) {
        errorSheet_ = new PaletteTemplateErrorSheet(QString::fromStdString(failure->message), this);
        connect(errorSheet_, &QDialog::finished, this, [this] {
            // Deletion is deferred because the sheet is still emitting its signal. errorSheet_ is
            // emptied before clearFailure(), so a later refresh can show a new failure.
            errorSheet_->deleteLater();
            errorSheet_ = nullptr;
            exporter_->clearFailure();
        });
        errorSheet_->open();
    }
}

} // namespace zelmar::editor
