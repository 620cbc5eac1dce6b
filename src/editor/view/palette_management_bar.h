#pragma once

// PaletteManagementBar: the row at the top of an editor window: the palette picker (with "From
// Other Displays…" while other displays hold palettes), previous and next palette, and at the
// trailing end delete and new palette. It shows what `show` gives it and reports the user's
// choices; the editor view decides what they do. The new palette button presents the preset
// popover, which hands the chosen preset or template on. Disabled controls carry their reason.
// Main thread only.

#include "model/templates/palette_preset.h"
#include "model/templates/palette_template.h"

#include "foundation/uuid.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QToolButton;

namespace zelmar::editor {

class MenuPicker;
class PalettePresetPopover;

class PaletteManagementBar final : public QWidget {
public:
    struct Palette {
        Uuid id;
        std::string name;
        bool operator==(const Palette&) const = default;
    };
    struct State {
        std::vector<Palette> palettes;
        std::optional<Uuid> selected;
        bool hasPalettesOnOtherDisplays = false;
        bool canDelete = false;
        bool operator==(const State&) const = default;
    };

    explicit PaletteManagementBar(std::function<void(std::string_view anchor)> openHelp, QWidget* parent = nullptr);

    std::function<void(const Uuid& paletteID)> onSelectPalette;
    std::function<void()> onChooseFromOtherDisplays;
    std::function<void(bool forward)> onStep;
    std::function<void()> onDelete;
    std::function<void()> onNewPalette;
    std::function<void(const PalettePreset&)> onCreateFromPreset;
    std::function<void(const PaletteTemplate&)> onCreateFromTemplate;

    void show(const State& state);
    // Shows the preset popover hanging from the new palette button; `didClose` runs once when it
    // closes, however it closes. A popover still open is closed first.
    void presentCreatePopover(std::vector<PalettePreset> presets, std::vector<PaletteTemplate> templates,
                              std::function<void()> didClose);
    void closeCreatePopover();

    MenuPicker* picker() const { return picker_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* deleteButton() const { return delete_; }
    QToolButton* newButton() const { return new_; }
    PalettePresetPopover* createPopover() const { return createPopover_; }

    static constexpr const char* kFromOtherDisplays = "fromOtherDisplays";

private:
    std::function<void(std::string_view anchor)> openHelp_;
    MenuPicker* picker_;
    QWidget* stepGroup_;
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* delete_;
    QToolButton* new_;
    QPointer<PalettePresetPopover> createPopover_;
    std::optional<State> shown_;
};

} // namespace zelmar::editor
