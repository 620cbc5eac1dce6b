#pragma once

// The General tab's template controls. `PaletteTemplatesButton`: "Manage Templates…" while the store
// holds a template, else "Import Templates…", which opens the templates sheet straight into its
// import. `PaletteTemplateActionButton`: "Save As Template…", with Option held "Export As
// Template…", with Option and Shift "Export All As Templates…"; it follows the keys while shown,
// returns to saving when hidden, and is disabled with "A template export is in progress" while one
// runs. Both act on the palette as it is when clicked, through the editor's template flows.
// Main thread only; the flows outlive the buttons (the view owns both).

#include "editor/view/palettes_editor_services.h"

#include "foundation/observation/observation_handle.h"

#include <QPushButton>

#include <memory>

namespace zelmar {
class PaletteModel;
}

namespace zelmar::editor {

class PalettesEditorTemplates;

class PaletteTemplatesButton final : public QPushButton {
public:
    PaletteTemplatesButton(std::shared_ptr<PaletteModel> palette, PalettesEditorTemplates& flows,
                           const PalettesEditorServices& services, QWidget* parent = nullptr);
    std::string_view helpAnchor() const;

private:
    void refresh();

    std::shared_ptr<PaletteModel> palette_;
    PalettesEditorTemplates& flows_;
    bool hasTemplates_ = false;
    ObservationHandle observation_;
};

class PaletteTemplateActionButton final : public QPushButton {
public:
    enum class Action { save, exportPalette, exportAll };
    static constexpr std::string_view kExportInProgress = "A template export is in progress";

    PaletteTemplateActionButton(std::shared_ptr<PaletteModel> palette, PalettesEditorTemplates& flows,
                                const PalettesEditorServices& services, QWidget* parent = nullptr);
    ~PaletteTemplateActionButton() override;

    Action action() const { return action_; }
    std::string_view helpAnchor() const;
    // The action for the held modifier keys.
    static Action actionFor(Qt::KeyboardModifiers held);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setAction(Action action);
    void perform();
    void refresh();

    std::shared_ptr<PaletteModel> palette_;
    PalettesEditorTemplates& flows_;
    Action action_ = Action::save;
    bool watching_ = false;
    ObservationHandle observation_;
};

} // namespace zelmar::editor
