#pragma once

// PaletteAdditions: items that need no file, added to a palette from the palettes editor (dividers,
// spacers, the Trash, Shortcut items), and the shortcut picker's choice, which adds a Shortcut item
// or gives an existing one another shortcut.
//
// - Every item is made with a fresh identifier and added through the item store, which places it,
//   stores the palette, writes the store at once and logs an unknown palette itself; the palette
//   models are synchronized only when something was added.
// - A replacement changes only the `shortcut` of the first Shortcut item with the identifier in
//   the stored palette read at that moment; it keeps the item's identifier and position, and a
//   missing palette or item is logged and answers false.
// - `chooseShortcut` fetches the shortcut's artwork first and fetches again while a library refresh
//   empties the artwork cache during the fetch. A cancelled task answers false and changes nothing.
//   It holds the model weakly and answers false once the model is gone.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "central/shortcut_state.h"
#include "foundation/async/task.h"
#include "foundation/uuid.h"
#include "model/items/palette_item.h"
#include "model/items/palette_spacer_kind.h"
#include "model/items/shortcut_reference.h"

namespace zelmar {

class ZelmarModel;

struct PaletteAdditions {
    using Maker = std::function<PaletteItem(const Uuid& itemID)>;

    static void addFixedItem(ZelmarModel& model, const Uuid& paletteID, const Maker& maker,
                             const std::string& description);
    static void addDivider(ZelmarModel& model, const Uuid& paletteID);
    static void addTrash(ZelmarModel& model, const Uuid& paletteID);
    static void addSpacer(ZelmarModel& model, PaletteSpacerKind kind, const Uuid& paletteID);

    static bool applyShortcutChoice(ZelmarModel& model, ShortcutReference reference,
                                    const ShortcutPickerRequest& request);
    static Task<bool> chooseShortcut(std::weak_ptr<ZelmarModel> weak, ShortcutReference reference,
                                     ShortcutPickerRequest request);
};

} // namespace zelmar
