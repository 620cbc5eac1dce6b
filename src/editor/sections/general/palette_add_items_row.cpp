/*
 * Builds the row that picks a kind of item and hands it to a callback, together with the lookups
 * that give each kind its raw name, title and help anchor. The lookups share one constant table,
 * indexed by the enum's value. A choice in the picker only updates selected_, which the "Add"
 * button and its help read when they are used.
 */
#include "editor/sections/general/palette_add_items_row.h"

#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/menu_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmar::editor {
namespace {

// The title is kept untranslated, since the table is built at compile time; title() translates it
// on each call.
struct AddItemInfo {
    PaletteAddItem item;
    std::string_view raw;
    const char* title;
    std::string_view anchor;
};

// Rows must stand in enum order, because info() uses the enum value as an index: trash is 1 and
// reads the second row. The size comes from kPaletteAddItems, so a kind added there but not here
// still compiles and leaves a last row with a null title.
constexpr std::array<AddItemInfo, kPaletteAddItems.size()> kInfo{{
    {PaletteAddItem::divider, "divider", "Divider", "add-divider"},
    {PaletteAddItem::trash, "trash", "Trash", "add-trash"},
    {PaletteAddItem::shortcut, "shortcut", "Shortcut\u2026", "add-shortcut"},
    {PaletteAddItem::spacer, "spacer", "Spacer", "add-spacer"},
    {PaletteAddItem::smallSpacer, "smallSpacer", "Spacer (Small)", "add-spacer-small"},
    {PaletteAddItem::flexibleSpacer, "flexibleSpacer", "Spacer (Flexible)", "add-spacer-flexible"},
}};

// The argument must be one of the declared kinds, as its value is the index: smallSpacer is 4 and
// reads the fifth row.
const AddItemInfo& info(PaletteAddItem item) {
    return kInfo[static_cast<std::size_t>(item)];
}

} // namespace

std::string_view rawValue(PaletteAddItem item) {
    return info(item).raw;
}

// Compares against each row in turn, so "smallSpacer" is found, while "SmallSpacer" gives no
// value.
std::optional<PaletteAddItem> paletteAddItem(std::string_view raw) {
    for (const AddItemInfo& entry : kInfo) {
        if (entry.raw == raw) {
            return entry.item;
        }
    }
    return std::nullopt;
}

QString title(PaletteAddItem item) {
    return QObject::tr(info(item).title);
}

std::string_view helpAnchor(PaletteAddItem item) {
    return info(item).anchor;
}

PaletteAddItemsRow::PaletteAddItemsRow(std::function<void(PaletteAddItem)> addItem,
                                       std::function<void(std::string_view anchor)> openHelp, QWidget* parent)
    : QWidget(parent), addItem_(std::move(addItem)), picker_(new MenuPicker(tr("Item type"))),
      add_(new QPushButton(tr("Add"))) {
    setObjectName("PaletteAddItemsRow");

    picker_->setObjectName("addItemType");
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (const PaletteAddItem item : kPaletteAddItems) {
        // The tag is the enum value as an int. The choice callback casts it back, so both must
        // keep the same encoding.
        picker_->addChoice(title(item), static_cast<int>(item));
    }
    // Set before onChoice is assigned, so this first selection cannot reach the callback.
    picker_->setCurrentValue(static_cast<int>(selected_));
    picker_->onChoice = [this](const QVariant& value) { selected_ = static_cast<PaletteAddItem>(value.toInt()); };
    installHelpContextMenu(*picker_, helpAction(openHelp, "add-items"));
    add_->setObjectName("addPaletteItem");
    // The anchor is read when "Help" is chosen, so it follows the shown kind.
    installHelpContextMenu(*add_, [this, openHelp] { helpAction(openHelp, addButtonHelpAnchor())(); });
    connect(add_, &QPushButton::clicked, this, [this] {
        if (addItem_) {
            addItem_(selected_);
        }
    });

    auto* controls = new QWidget;
    auto* line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(picker_);
    line->addWidget(add_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new LabeledRow(tr("Add items:"), controls);
    installHelpContextMenu(*row->label(), helpAction(openHelp, "add-items"));
    layout->addWidget(row);
}

} // namespace zelmar::editor
