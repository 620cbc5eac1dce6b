#pragma once

// PalettePresetPopover: the small popover in which the user starts a new palette: the "Template:"
// picker and "Cancel" / "Add Palette". It only holds the choice; creating, naming and selecting the
// palette is the host's.
//
// - The picker lists the saved templates by name (`PaletteTemplate::sortByName`), their names as
//   stored, then the presets in the host's order under "Built In"; with no templates, the presets
//   alone without the heading.
// - It starts on the empty preset when it is offered, else on the first preset (the empty one's
//   identifier, which then resolves to nothing, when there is none); never on a template.
// - "Add Palette" (Return) hands the chosen preset to `addPalette` or the chosen template to
//   `addTemplate`, at most one call per press, then closes. A choice that resolves to nothing (a
//   template removed while the popover is open, a preset that is not offered) disables it with
//   "Choose an available palette template", and Return then does nothing.
// - "Cancel" (Escape), and the platform closing the popover (a click outside it), call neither.
// Main thread only.

#include "model/templates/palette_preset.h"
#include "model/templates/palette_template.h"

#include "foundation/uuid.h"

#include <QFrame>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QPushButton;

namespace zelmar::editor {

class MenuPicker;

class PalettePresetPopover final : public QFrame {
public:
    PalettePresetPopover(std::vector<PalettePreset> presets, std::function<void(const PalettePreset&)> addPalette,
                         std::vector<PaletteTemplate> templates,
                         std::function<void(const PaletteTemplate&)> addTemplate, std::function<void()> openHelp,
                         QWidget* parent = nullptr);

    // Runs once when the popover closes, however it closes.
    std::function<void()> onClosed;

    // The host's templates changed: the list follows, the choice stays as it was.
    void setTemplates(std::vector<PaletteTemplate> templates);
    // Shows the popover hanging below `anchor`, inside the anchor's screen.
    void present(QWidget& anchor);

    std::optional<PalettePreset> selectedPreset() const;
    std::optional<PaletteTemplate> selectedTemplate() const;
    bool canAddPalette() const { return selectedPreset() || selectedTemplate(); }

    void cancel();
    void addPalette();

    MenuPicker* picker() const { return picker_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* addPaletteButton() const { return add_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    using Selection = std::variant<PalettePreset::ID, Uuid>;

    static QVariant tag(const Selection& selection);
    static std::optional<Selection> selectionOf(const QVariant& tag);
    void rebuildPicker();
    void updateAddButton();

    std::vector<PalettePreset> presets_;
    std::function<void(const PalettePreset&)> addPalette_;
    std::vector<PaletteTemplate> templates_;
    std::function<void(const PaletteTemplate&)> addTemplate_;
    Selection selection_;
    bool hasAdded_ = false;
    bool hasClosed_ = false;
    MenuPicker* picker_;
    QPushButton* cancel_;
    QPushButton* add_;
};

} // namespace zelmar::editor
