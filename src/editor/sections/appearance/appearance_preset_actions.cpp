/*
 * Shows one of two buttons for the palette's appearance and hands a press to the owner through
 * callbacks. show() keeps the matched preset and picks the button; a delete press reads that kept
 * preset, asks for confirmation, and calls onDelete with its identifier from the dialog's
 * callback.
 */
#include "editor/sections/appearance/appearance_preset_actions.h"

#include "editor/templates/template_sheet_layout.h"
#include "editor/widgets/confirmation_dialog.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/async/executors/main_thread.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>

namespace zelmar::editor {

AppearancePresetActions::AppearancePresetActions(QWidget* parent)
    : QWidget(parent), saveAs_(new QPushButton(tr("Save Appearance As\u2026"))),
      delete_(new QPushButton(tr("Delete Appearance Preset"))) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("appearancePresetActions");
    saveAs_->setObjectName("saveAppearancePresetButton");
    delete_->setObjectName("deleteAppearancePresetButton");
    delete_->setStyleSheet("color: red;");
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->addStretch();
    line->addWidget(saveAs_);
    line->addWidget(delete_);
    connect(saveAs_, &QPushButton::clicked, this, [this] {
        if (onSaveAs) {
            onSaveAs();
        }
    });
    connect(delete_, &QPushButton::clicked, this, [this] { confirmDeletion(); });
}

AppearancePresetActions::~AppearancePresetActions() {
    // The dialog's callback captures this, so the dialog must not outlive the row. The QPointer is
    // null once the dialog is gone, and deleting null does nothing.
    delete confirmation_.data();
}

void AppearancePresetActions::show(const std::optional<AppearancePreset>& matched,
                                   const AppearancePresetSelection& current) {
    matched_ = matched;
    delete_->setVisible(matched.has_value());
    saveAs_->setVisible(!matched);
    const bool custom = current.kind() == AppearancePresetSelection::Kind::customAppearance;
    // A built-in appearance has no matched preset, so this button is then visible but disabled
    // with the reason.
    ui::setDisabledReason(*saveAs_, custom ? std::nullopt
                                           : std::optional(tr("The current appearance settings match an existing "
                                                              "preset")));
}

void AppearancePresetActions::confirmDeletion() {
    // The second test keeps another press from opening a second dialog while one is still there.
    if (!matched_ || confirmation_) {
        return;
    }
    // Copied because show() may replace matched_ while the question is open; the answer still
    // concerns the preset named in it.
    const AppearancePreset preset = *matched_;
    QMessageBox* dialog = confirmationDialog(
        window(), tr("Delete the \u201C%1\u201D appearance preset?").arg(QString::fromStdString(preset.name)),
        tr("This appearance preset will be permanently removed."), tr("Delete Appearance Preset"), [this, preset] {
            if (onDelete) {
                onDelete(preset.id);
            }
        });
    presentSheet(confirmation_, dialog, *this);
}

} // namespace zelmar::editor
