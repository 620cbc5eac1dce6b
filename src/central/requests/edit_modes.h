#pragma once

// EditModes: which palettes of a display are in which edit mode, and when the palettes editor is
// asked to show a palette.
//
// - `beginEditingPalette` leaves at most one palette of a display in plain edit mode: the given
//   one. Quick edit modes of other palettes stay.
// - `beginQuickEditingPalette` does nothing to a palette already in any edit mode; otherwise it
//   ends the quick edit modes of its display's other palettes (plain ones stay) and starts its own.
// - `endPlainEditing` ends plain edit mode on every palette model (the palettes editor's closing
//   of all its windows); quick edit modes stay.
// - `switchEditorToPalette` answers true when it asked the editor to show the palette because
//   another palette of its display is in plain edit mode.
// - `requestDeferredFirstLaunchPaletteEditor` asks for the editor of the first-launch palette once
//   the palette is ready (its popover gone, or an item stored or shown), waits while it is not, and
//   gives up when the palette or its edit mode is gone. A wait re-checks on the main executor after
//   the first change of what it read, and only while the model lives and waits for that palette.
// Main thread only.

#include <optional>

#include "foundation/uuid.h"
#include "model/placement/palette_instance_id.h"
#include "palette_model/palette_model_values.h"

namespace zelmar {

class PaletteModel;
class ZelmarModel;

struct EditModes {
    static void beginEditingPalette(ZelmarModel& model, PaletteModel& palette);
    static void beginQuickEditingPalette(ZelmarModel& model, const Uuid& paletteID,
                                         const std::optional<Uuid>& displayRecordID, QuickEditMode mode);
    static void endPlainEditing(ZelmarModel& model);
    static bool switchEditorToPalette(ZelmarModel& model, const Uuid& paletteID,
                                      const std::optional<Uuid>& displayRecordID);

    enum class FirstLaunchReadiness { giveUp, notYet, ready };
    static FirstLaunchReadiness firstLaunchReadiness(const ZelmarModel& model, const PaletteInstanceID& instance);
};

} // namespace zelmar
