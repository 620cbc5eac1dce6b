#include "editor/templates/import/palette_template_import_view.h"

#include "editor/templates/import/palette_template_selection_list.h"
#include "ui/views/disabled_reasons.h"

#include "editor/templates/template_sheet_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace zelmar::editor {

namespace {

const QString kProductName = QStringLiteral("Zelmar Vek");

} // namespace

PaletteTemplateImportView::PaletteTemplateImportView(std::shared_ptr<PaletteTemplateImportModel> model, QWidget* parent)
    : ObservedWidget(parent), model_(std::move(model)), title_(templateSheetHeadline(QString(), this)),
      message_(new QLabel(this)), list_(new PaletteTemplateSelectionList(QStringLiteral("No Templates"), this)),
      progress_(new QLabel(this)), cancelButton_(new QPushButton(this)),
      importButton_(new QPushButton(QStringLiteral("Import"), this)) {
    QVBoxLayout* layout = templateSheetLayout(*this, kWidth);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(title_);
    layout->addWidget(message_);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    progress_->setText(QStringLiteral("Importing…"));
    buttons->addWidget(progress_);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(importButton_);
    layout->addLayout(buttons);

    list_->onSelectionChanged = [this](PaletteTemplateSelection selection) {
        model_->setSelection(std::move(selection));
    };
    connect(cancelButton_, &QPushButton::clicked, this, [this] { model_->cancel(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { model_->importSelected(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { model_->cancel(); });
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, [this] { confirm(); });
    }
}

void PaletteTemplateImportView::confirm() {
    // After a failure "Close" is the only button left, so it is the one Return presses.
    if (model_->errorMessage()) {
        model_->cancel();
    } else {
        model_->importSelected();
    }
}

void PaletteTemplateImportView::showEvent(QShowEvent* event) {
    ObservedWidget::showEvent(event);
    model_->start();
}

void PaletteTemplateImportView::refresh(const ui::Transaction& transaction) {
    ObservedWidget::refresh(transaction);
    const std::optional<std::string>& error = model_->errorMessage();
    const bool importing = model_->isImporting();
    if (error) {
        title_->setText(QStringLiteral("Unable to Import Palette Templates"));
        message_->setText(QString::fromStdString(*error));
    } else {
        title_->setText(QStringLiteral("Import the selected palette templates into %1:").arg(kProductName));
        list_->setSelection(model_->selection());
        list_->setLoading(model_->isLoading());
        list_->setDisabledReason(importing
                                     ? std::optional(QString::fromUtf8(
                                           PaletteTemplateImportModel::kImportingReason.data(),
                                           static_cast<qsizetype>(PaletteTemplateImportModel::kImportingReason.size())))
                                     : std::nullopt);
    }
    message_->setVisible(error.has_value());
    list_->setVisible(!error);
    progress_->setVisible(importing && !error);
    cancelButton_->setText(error ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    importButton_->setVisible(!error);
    importButton_->setDefault(!error);
    cancelButton_->setDefault(error.has_value());
    const std::optional<std::string_view> reason = model_->importDisabledReason();
    ui::setDisabledReason(*importButton_,
                          reason
                              ? std::optional(QString::fromUtf8(reason->data(), static_cast<qsizetype>(reason->size())))
                              : std::nullopt);
    if (QWidget* host = window()) {
        host->setProperty("preventsApplicationTerminationWhenModal", model_->preventsTermination());
    }
}

} // namespace zelmar::editor
