#pragma once

// PaletteAddItemsRow: "Add items:" with a pop-up of the kinds of item that are neither files nor
// applications and an "Add" button. The row adds nothing itself: "Add" hands the shown kind to
// `addItem`, and the shown kind stays for the next press. The button's help follows the kind.
// Main thread only.

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string_view>

class QPushButton;

namespace zelmar::editor {

class MenuPicker;

enum class PaletteAddItem { divider, trash, shortcut, spacer, smallSpacer, flexibleSpacer };

inline constexpr std::array kPaletteAddItems{PaletteAddItem::divider,     PaletteAddItem::trash,
                                             PaletteAddItem::shortcut,    PaletteAddItem::spacer,
                                             PaletteAddItem::smallSpacer, PaletteAddItem::flexibleSpacer};

std::string_view rawValue(PaletteAddItem item);
// Exactly the case names, letter case included.
std::optional<PaletteAddItem> paletteAddItem(std::string_view rawValue);
QString title(PaletteAddItem item);
std::string_view helpAnchor(PaletteAddItem item);

class PaletteAddItemsRow final : public QWidget {
public:
    PaletteAddItemsRow(std::function<void(PaletteAddItem)> addItem,
                       std::function<void(std::string_view anchor)> openHelp, QWidget* parent = nullptr);

    PaletteAddItem selectedItem() const { return selected_; }
    MenuPicker* picker() const { return picker_; }
    QPushButton* addButton() const { return add_; }
    // What the button's "Help" opens now.
    std::string_view addButtonHelpAnchor() const { return helpAnchor(selected_); }

private:
    std::function<void(PaletteAddItem)> addItem_;
    PaletteAddItem selected_ = PaletteAddItem::divider;
    MenuPicker* picker_;
    QPushButton* add_;
};

} // namespace zelmar::editor
