#pragma once

// The plain picker rows of a tab, as data: one row per setting with its title (also the picker's
// accessible title), the picker's object name, its help anchor and the palette setting it shows and
// writes. One builder makes every row of a table the same way (a labelled row whose help opens the
// row's page, a choice writes the row's field in one palette edit), and one loop shows the stored
// values. Main thread only; the palette outlives the pickers.

#include "editor/sections/palette_edits.h"
#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/menu_picker.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace zelmar::editor {

template <typename Value> struct PickerRow {
    const char* title;
    std::string_view objectName;
    std::string_view helpAnchor;
    Value PaletteSettings::*field;
};

template <typename Value, std::size_t N> using PickerRows = std::array<PickerRow<Value>, N>;

// Adds a picker per row to `section`, each with the choices `addChoices` gives it.
template <typename Value, std::size_t N>
std::array<MenuPicker*, N> addPickerRows(FormSection& section, const PickerRows<Value, N>& rows,
                                         const std::function<void(MenuPicker&)>& addChoices,
                                         std::shared_ptr<PaletteModel> palette,
                                         const std::function<void(std::string_view)>& openHelp) {
    std::array<MenuPicker*, N> pickers{};
    for (std::size_t index = 0; index < N; ++index) {
        const PickerRow<Value>& row = rows[index];
        auto* picker = new MenuPicker(QObject::tr(row.title));
        picker->setObjectName(QString::fromUtf8(row.objectName.data(), static_cast<qsizetype>(row.objectName.size())));
        addChoices(*picker);
        picker->onChoice = [palette, field = row.field](const QVariant& tag) {
            editPaletteConfiguration(*palette, [&](PaletteConfiguration& c) { c.*field = valueOf<Value>(tag); });
        };
        LabeledRow* labeled = section.addLabeledRow(QObject::tr(row.title), picker);
        installHelpContextMenu(*labeled, helpAction(openHelp, row.helpAnchor));
        pickers[index] = picker;
    }
    return pickers;
}

// Shows each row's stored value in its picker.
template <typename Value, std::size_t N>
void refreshPickerRows(const std::array<MenuPicker*, N>& pickers, const PickerRows<Value, N>& rows,
                       const PaletteSettings& settings) {
    for (std::size_t index = 0; index < N; ++index) {
        pickers[index]->setCurrentValue(tagOf(settings.*rows[index].field));
    }
}

} // namespace zelmar::editor
