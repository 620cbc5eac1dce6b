/*
 * Runs one dialog for two operations, held in the operation_ variant: Save carries a palette
 * configuration, Rename an existing template. Nothing about the name is cached:
 * conflictingTemplate, validationMessage, canSave and replacesExistingTemplate work it out from
 * the field and the store on each call. refresh turns their answers into the labels and the button
 * state, and runs after edits, store changes and failed operations. submit checks again and
 * reaches performOperation directly or through the confirmation sheet.
 */
#include "editor/templates/palette_template_name_sheet.h"

#include "editor/templates/palette_template_confirmation_sheet.h"
#include "editor/templates/template_sheet_layout.h"
#include "model/placement/normalized_name.h"
#include "store/zelmar_store.h"
#include "ui/views/disabled_reasons.h"

#include "foundation/observation/observe.h"
#include "foundation/text/text.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmar::editor {

namespace {

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// Plain text matters because the validation line quotes what the user typed: a name such as
// "<b>A</b>" must appear as written, not as bold text.
QLabel* redLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: red;"));
    return label;
}

} // namespace

PaletteTemplateNameSheet::PaletteTemplateNameSheet(Operation operation, ZelmarStore& store, SaveTemplate save,
                                                   Executor& main, QWidget* parent)
    : QDialog(parent), operation_(std::move(operation)), store_(store), save_(std::move(save)),
      field_(new QLineEdit(this)), validation_(redLine(this)), failure_(redLine(this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)), confirm_(new QPushButton(this)) {
    // Null for a Save, which is what makes std::get<Save> valid in the other arm of the
    // conditional that fills the field.
    const auto* rename = std::get_if<Rename>(&operation_);
    setWindowModality(Qt::WindowModal);
    setProperty("preventsApplicationTerminationWhenModal", true);
    QVBoxLayout* layout = templateSheetLayout(*this, kWidth);
    title_ = templateSheetHeadline(
        rename ? QStringLiteral("Edit Template Name") : QStringLiteral("Save Palette Template"), this);
    layout->addWidget(title_);
    if (rename) {
        auto* prompt = new QLabel(
            QStringLiteral("Enter a new name for the “%1” template").arg(text(rename->paletteTemplate.name)), this);
        prompt->setTextFormat(Qt::PlainText);
        prompt->setWordWrap(true);
        layout->addWidget(prompt);
    }
    auto* row = new QFormLayout;
    row->setContentsMargins(0, 0, 0, 0);
    field_->setPlaceholderText(QStringLiteral("Template Name"));
    field_->setObjectName("paletteTemplateName");
    field_->setText(text(rename ? rename->paletteTemplate.name : std::get<Save>(operation_).configuration.name));
    row->addRow(QStringLiteral("Name"), field_);
    layout->addLayout(row);
    layout->addWidget(validation_);
    failure_->setText(text(kFailure));
    layout->addWidget(failure_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_->setMinimumWidth(50);
    confirm_->setMinimumWidth(50);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    layout->addLayout(buttons);
    confirm_->setDefault(true);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, [this] { submit(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
    // textEdited fires for the user's edits but not for setText. The flag is dropped before
    // refresh so the failure line disappears in the same pass.
    connect(field_, &QLineEdit::textEdited, this, [this] {
        saveFailed_ = false;
        refresh();
    });
    // The first function only reads the templates, so that the observation knows what to follow. A
    // template added or removed elsewhere can thus turn "Save" into "Replace" or back while the
    // user is typing.
    observation_ = observe(
        main, [this] { (void)store_.paletteTemplates(); }, [this] { refresh(); });
    refresh();
}

PaletteTemplateNameSheet::~PaletteTemplateNameSheet() = default;

void PaletteTemplateNameSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can get more than one show event; only the first may take the focus and select the
    // text, or a later one would disturb an edit under way.
    if (!shown_) {
        shown_ = true;
        field_->setFocus();
        field_->selectAll();
    }
}

std::string PaletteTemplateNameSheet::name() const {
    return field_->text().toStdString();
}

// A rename passes its own template's id, so that keeping the name, or changing only its case, need
// not count as a conflict with itself.
std::optional<PaletteTemplate> PaletteTemplateNameSheet::conflictingTemplate() const {
    const auto* rename = std::get_if<Rename>(&operation_);
    return PaletteTemplate::existingTemplate(name(), store_.paletteTemplates(),
                                             rename ? std::optional(rename->paletteTemplate.id) : std::nullopt);
}

std::optional<std::string> PaletteTemplateNameSheet::validationMessage() const {
    const std::string current = name();
    // Counted on the trimmed text, and checked before conflicts. With the limit of 80, a name of
    // 80 characters plus two trailing spaces passes, while 81 characters give the message.
    if (graphemeCount(trimmingWhitespaceAndNewlines(current)) > kPaletteTemplateNameLimit) {
        return "Template names cannot exceed " + std::to_string(kPaletteTemplateNameLimit) +
               " characters, including spaces.";
    }
    // For a Save a taken name is no error: it leads to replacement, so only a Rename gets the
    // message below.
    if (std::holds_alternative<Save>(operation_) || !conflictingTemplate()) {
        return std::nullopt;
    }
    return "A palette template named “" + normalizedName(current, kPaletteTemplateNameLimit) + "” already exists.";
}

bool PaletteTemplateNameSheet::canSave() const {
    // An empty name has no validation message of its own, so it needs the separate test.
    return !normalizedName(name(), kPaletteTemplateNameLimit).empty() && !validationMessage();
}

bool PaletteTemplateNameSheet::replacesExistingTemplate() const {
    return std::holds_alternative<Save>(operation_) && conflictingTemplate().has_value();
}

void PaletteTemplateNameSheet::submit() {
    // The field's Return arrives here without passing the button's disabled state, so the check is
    // repeated. An open confirmation blocks a second one.
    if (!canSave() || replacementSheet_) {
        return;
    }
    if (!replacesExistingTemplate()) {
        performOperation(std::nullopt);
        return;
    }
    // The id is copied into the callback, so the confirmation replaces the template the user was
    // asked about even if the store changes meanwhile. The new name is read from the field only
    // when performOperation runs.
    const PaletteTemplate replaced = *conflictingTemplate();
    presentSheet(replacementSheet_,
                 new PaletteTemplateConfirmationSheet(
                     PaletteTemplateConfirmation::Replace{replaced.name},
                     [this, id = replaced.id] { performOperation(id); }, this),
                 *this);
}

void PaletteTemplateNameSheet::performOperation(const std::optional<Uuid>& replacing) {
    bool succeeded = false;
    if (const auto* rename = std::get_if<Rename>(&operation_)) {
        succeeded = store_.renamePaletteTemplate(rename->paletteTemplate.id, name());
    } else {
        // An empty save_ counts as a refusal; calling it would throw.
        succeeded = save_ && save_(name(), std::get<Save>(operation_).configuration, replacing).has_value();
    }
    if (succeeded) {
        accept();
        return;
    }
    saveFailed_ = true;
    refresh();
}

void PaletteTemplateNameSheet::refresh() {
    const std::optional<std::string> message = validationMessage();
    validation_->setText(message ? text(*message) : QString());
    validation_->setVisible(message.has_value());
    failure_->setVisible(saveFailed_);
    const bool replaces = replacesExistingTemplate();
    confirm_->setText(replaces ? QStringLiteral("Replace") : QStringLiteral("Save"));
    confirm_->setProperty("destructive", replaces);
    // The last arm is reached only when the name normalizes to nothing: canSave is false, yet
    // there is no message.
    ui::setDisabledReason(*confirm_, canSave() ? std::nullopt
                                     : message ? std::optional(text(*message))
                                               : std::optional(text(kEmptyReason)));
}

PaletteTemplateConfirmationSheet* PaletteTemplateNameSheet::replacementSheet() const {
    return replacementSheet_;
}

} // namespace zelmar::editor
