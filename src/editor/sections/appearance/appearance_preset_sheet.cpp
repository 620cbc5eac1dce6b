/*
 * Runs a two-page dialog that saves an appearance as a preset and can then switch the palette to
 * another one. A destination in the request starts it on the question page; without one it starts
 * on the name page. phase_ goes from the question to naming and then saving, and falls back to
 * naming when the store refuses. Each edit of the name passes through updateSaveButton(), which
 * sets the message and the button together.
 */
#include "editor/sections/appearance/appearance_preset_sheet.h"

#include "editor/widgets/grouped_form.h"

#include "store/zelmar_store.h"

#include "ui/views/disabled_reasons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace zelmar::editor {
namespace {

QLabel* headline(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// The parameter is moved from first, so phase_ must read request_ instead. This depends on
// request_ being declared before phase_, as members are initialized in declaration order.
AppearancePresetSheet::AppearancePresetSheet(AppearancePresetSheetRequest request, ZelmarStore& store, QWidget* parent)
    : QDialog(parent), request_(std::move(request)), store_(store),
      phase_(request_.destination ? Phase::confirmingSwitch : Phase::naming), pages_(new QStackedLayout(this)),
      dontSave_(new QPushButton(tr("Don\u2019t Save"))), confirmCancel_(new QPushButton(tr("Cancel"))),
      saveAs_(new QPushButton(tr("Save As\u2026"))), name_(new QLineEdit), message_(new QLabel(" ")),
      save_(new QPushButton(tr("Save"))), namingCancel_(new QPushButton(tr("Cancel"))) {
    setObjectName("AppearancePresetSheet");
    setWindowModality(Qt::WindowModal);
    setProperty("preventsApplicationTerminationWhenModal", true);

    auto* confirm = new QWidget;
    auto* confirmLayout = new QVBoxLayout(confirm);
    confirmLayout->addWidget(headline(tr("Save current appearance settings?")));
    // Both pages are built in either case, so the text needs a fallback for a request without a
    // destination, whose question page is never shown.
    const std::string target = request_.destination
                                   ? "\u201C" + request_.destination->appearancePresetName + "\u201D appearance preset"
                                   : std::string("selected appearance preset");
    auto* explanation = new QLabel(tr("The current appearance is not saved as an appearance preset. Save it before "
                                      "switching to the ") +
                                   QString::fromStdString(target) + "?");
    explanation->setWordWrap(true);
    explanation->setForegroundRole(QPalette::PlaceholderText);
    confirmLayout->addWidget(explanation);
    auto* confirmButtons = new QHBoxLayout;
    dontSave_->setMinimumWidth(80);
    confirmCancel_->setMinimumWidth(65);
    saveAs_->setMinimumWidth(65);
    saveAs_->setDefault(true);
    confirmButtons->addWidget(dontSave_);
    confirmButtons->addStretch();
    confirmButtons->addWidget(confirmCancel_);
    confirmButtons->addWidget(saveAs_);
    confirmLayout->addLayout(confirmButtons);
    pages_->addWidget(confirm);

    auto* naming = new QWidget;
    auto* namingLayout = new QVBoxLayout(naming);
    namingLayout->addWidget(headline(tr("Save Appearance Preset")));
    namingLayout->addSpacing(16);
    name_->setObjectName("AppearancePresetName");
    name_->setAccessibleName(tr("Appearance Preset Name"));
    namingLayout->addWidget(new LabeledRow(tr("Name"), name_));
    message_->setStyleSheet("color: red;");
    namingLayout->addWidget(message_);
    auto* namingButtons = new QHBoxLayout;
    namingCancel_->setMinimumWidth(65);
    save_->setMinimumWidth(65);
    namingButtons->addStretch();
    namingButtons->addWidget(namingCancel_);
    namingButtons->addWidget(save_);
    namingLayout->addLayout(namingButtons);
    pages_->addWidget(naming);

    connect(dontSave_, &QPushButton::clicked, this, [this] {
        // The palette pointer may be null, and then the dialog only closes. It closes with
        // reject() even after switching, so an accepted result means that a preset was saved.
        if (request_.destination && request_.palette) {
            applyAppearancePresetDestination(*request_.palette, *request_.destination);
        }
        reject();
    });
    connect(confirmCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveAs_, &QPushButton::clicked, this, [this] { showNaming(); });
    connect(namingCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(name_, &QLineEdit::returnPressed, this, [this] { save(); });
    connect(name_, &QLineEdit::textChanged, this, [this] { updateSaveButton(); });

    if (phase_ == Phase::naming) {
        showNaming();
    } else {
        pages_->setCurrentIndex(0);
    }
}

std::optional<QString> AppearancePresetSheet::validationMessage() const {
    // While a save runs, the store's list may already hold the new preset, so the name is not
    // checked against it.
    if (phase_ == Phase::saving) {
        return std::nullopt;
    }
    const std::optional<std::string> message =
        AppearancePreset::nameValidationMessage(name_->text().toStdString(), store_.appearancePresets());
    return message ? std::optional(QString::fromStdString(*message)) : std::nullopt;
}

void AppearancePresetSheet::showNaming() {
    phase_ = Phase::naming;
    // Only an empty field gets the suggestion; a name that is already there stays.
    if (name_->text().isEmpty()) {
        name_->setText(QString::fromStdString(AppearancePreset::nextDefaultName(store_.appearancePresets())));
    }
    pages_->setCurrentIndex(1);
    save_->setDefault(true);
    name_->setFocus();
    name_->selectAll();
    updateSaveButton();
}

void AppearancePresetSheet::updateSaveButton() {
    const std::optional<QString> message = validationMessage();
    message_->setText(message.value_or(" "));
    std::optional<QString> reason = message;
    // A blank name such as three spaces can pass the check above without a message. Save is then
    // disabled with this reason while the red line stays blank.
    if (!reason && name_->text().trimmed().isEmpty()) {
        reason = tr("Enter a name for the appearance preset");
    }
    ui::setDisabledReason(*save_, reason);
}

void AppearancePresetSheet::save() {
    // Return in the field and the default button can both lead here. After a successful save the
    // phase stays at saving, so a repeated call stops at this test.
    if (phase_ != Phase::naming || !ui::isControlEnabled(*save_)) {
        return;
    }
    // Set before the store is called, so that a call back into the sheet meanwhile cannot start a
    // second save.
    phase_ = Phase::saving;
    // Saves the appearance held by the request, not the palette's present one, which may have
    // changed since the sheet was requested.
    if (!store_.saveAppearancePreset(name_->text().toStdString(), request_.appearance)) {
        // The phase must go back first, because validationMessage() gives nothing while it is
        // saving and the reason would not appear.
        phase_ = Phase::naming;
        updateSaveButton();
        return;
    }
    if (request_.destination && request_.palette) {
        applyAppearancePresetDestination(*request_.palette, *request_.destination);
    }
    accept();
}

} // namespace zelmar::editor
