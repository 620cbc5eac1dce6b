#pragma once

// FoldersTab: the editor's Folders tab for one palette: the default view style of the folder
// contents popup with its caption, and the six folder click pickers with "Reset to Defaults".
//
// The tab keeps no setting of its own: every picker shows a field of the palette model's
// configuration (read with observation) and writes it back through the palette model. The click
// pickers list the actions in their declaration order with "Do Nothing" last, apart behind a
// divider. "Reset to Defaults" asks nothing and writes the six click actions in one assignment,
// also when they already hold their defaults; the contents style is left alone.
// Main thread only; the palette model outlives the tab.

#include "editor/view/palettes_editor_services.h"

#include "model/items/folder_contents_settings.h"

#include "foundation/observation/observation_handle.h"

#include <QWidget>

#include <array>
#include <memory>

class QPushButton;

namespace zelmar {
class PaletteModel;
struct PaletteConfiguration;
} // namespace zelmar

namespace zelmar::editor {

class MenuPicker;

// The six click-action fields of a palette, in the order the tab lists their pickers.
enum class FolderClickField { click, optionClick, commandClick, commandOptionClick, controlClick, shiftClick };
inline constexpr std::array kFolderClickFields{FolderClickField::click,        FolderClickField::optionClick,
                                               FolderClickField::commandClick, FolderClickField::commandOptionClick,
                                               FolderClickField::controlClick, FolderClickField::shiftClick};

FolderClickAction& folderClickAction(PaletteConfiguration& configuration, FolderClickField field);
// The click actions "Reset to Defaults" writes.
FolderClickAction defaultFolderClickAction(FolderClickField field);
// Sets the six click actions to their defaults in one assignment to the palette model.
void resetFolderClickActions(PaletteModel& palette);

class FoldersTab final : public QWidget {
public:
    FoldersTab(std::shared_ptr<PaletteModel> palette, PalettesEditorServices services, QWidget* parent = nullptr);
    ~FoldersTab() override;

    MenuPicker* contentsStylePicker() const { return style_; }
    MenuPicker* clickPicker(FolderClickField field) const { return clicks_[static_cast<std::size_t>(field)]; }
    QPushButton* resetButton() const { return reset_; }

private:
    void refresh();

    std::shared_ptr<PaletteModel> palette_;
    PalettesEditorServices services_;
    MenuPicker* style_ = nullptr;
    std::array<MenuPicker*, kFolderClickFields.size()> clicks_{};
    QPushButton* reset_ = nullptr;
    ObservationHandle observation_;
};

} // namespace zelmar::editor
