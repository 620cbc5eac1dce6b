#pragma once

// PaletteTemplateImportView: the panel of a template import, 460 pt wide and as tall as its
// content: the prompt with the selection list, or "Unable to Import Palette Templates" with the
// reason; below them "Importing…" while importing, "Cancel" (Escape) and "Import" (Return),
// disabled with the model's reason. After a failure only "Close" is left, on Escape and Return. It
// shows its model and starts the model's loading when first shown; the window that holds it stops
// the model when it closes. Main thread only.

#include "editor/templates/import/palette_template_import_model.h"
#include "ui/views/observed_widget.h"

#include <memory>

class QLabel;
class QPushButton;

namespace zelmar::editor {

class PaletteTemplateSelectionList;

class PaletteTemplateImportView final : public ui::ObservedWidget {
public:
    static constexpr int kWidth = 460;

    explicit PaletteTemplateImportView(std::shared_ptr<PaletteTemplateImportModel> model, QWidget* parent = nullptr);

    PaletteTemplateImportModel& model() const { return *model_; }
    PaletteTemplateSelectionList& list() const { return *list_; }
    QPushButton& importButton() const { return *importButton_; }
    QPushButton& cancelButton() const { return *cancelButton_; }
    QLabel& titleLabel() const { return *title_; }
    QLabel& messageLabel() const { return *message_; }
    QLabel& progressLabel() const { return *progress_; }

protected:
    void refresh(const ui::Transaction& transaction) override;
    void paint(QPainter&) override {}
    void showEvent(QShowEvent* event) override;

private:
    void confirm();

    std::shared_ptr<PaletteTemplateImportModel> model_;
    QLabel* title_;
    QLabel* message_;
    PaletteTemplateSelectionList* list_;
    QLabel* progress_;
    QPushButton* cancelButton_;
    QPushButton* importButton_;
};

} // namespace zelmar::editor
