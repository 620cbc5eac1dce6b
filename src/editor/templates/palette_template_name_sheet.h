#pragma once

// PaletteTemplateNameSheet: names a template, to save the edited palette as one or to rename a saved
// one. The title, the rename prompt, "Name" with the field (the whole proposed name selected), the
// validation line, the failure line, "Cancel" (Escape) and "Save"/"Replace" (Return), disabled
// with its reason.
//
// - Names count user-perceived characters after trimming; more than 80 say so. A rename to a name
//   another template holds (ignoring case and diacritics) says so; a save to such a name offers
//   "Replace", which asks first and then stores the new template under the replaced one's id.
// - A refused save or rename keeps the sheet open with "The template could not be saved. …"; any
//   later edit of the name removes the line. A success closes the sheet.
// - It follows the store's templates while open. Window-modal over its presenter; it keeps the
//   application from quitting while shown. Main thread only.

#include "model/palettes/palette_configuration.h"
#include "model/templates/palette_template.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <variant>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zelmar {
class ZelmarStore;
}

namespace zelmar::editor {

class PaletteTemplateConfirmationSheet;

class PaletteTemplateNameSheet final : public QDialog {
public:
    struct Save {
        PaletteConfiguration configuration;
    };
    struct Rename {
        PaletteTemplate paletteTemplate;
    };
    using Operation = std::variant<Save, Rename>;
    // Saves `name` with the palette's settings, replacing the template `replacing` when given;
    // answers the stored template, or nothing when the store refused.
    using SaveTemplate = std::function<std::optional<PaletteTemplate>(std::string name, const PaletteConfiguration&,
                                                                      const std::optional<Uuid>& replacing)>;

    static constexpr int kWidth = 440;
    static constexpr std::string_view kFailure =
        "The template could not be saved. Its name or contents may have changed.";
    static constexpr std::string_view kEmptyReason = "Enter a name for the palette template";

    PaletteTemplateNameSheet(Operation operation, ZelmarStore& store, SaveTemplate save, Executor& main,
                             QWidget* parent);
    ~PaletteTemplateNameSheet() override;

    std::optional<PaletteTemplate> conflictingTemplate() const;
    std::optional<std::string> validationMessage() const;
    bool canSave() const;
    bool replacesExistingTemplate() const;
    void submit();

    QLineEdit& nameField() const { return *field_; }
    QLabel& titleLabel() const { return *title_; }
    QLabel& validationLabel() const { return *validation_; }
    QLabel& failureLabel() const { return *failure_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QPushButton& confirmButton() const { return *confirm_; }
    PaletteTemplateConfirmationSheet* replacementSheet() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string name() const;
    void performOperation(const std::optional<Uuid>& replacing);
    void refresh();

    Operation operation_;
    ZelmarStore& store_;
    SaveTemplate save_;
    QLabel* title_;
    QLineEdit* field_;
    QLabel* validation_;
    QLabel* failure_;
    QPushButton* cancel_;
    QPushButton* confirm_;
    QPointer<PaletteTemplateConfirmationSheet> replacementSheet_;
    bool saveFailed_ = false;
    bool shown_ = false;
    ObservationHandle observation_;
};

} // namespace zelmar::editor
