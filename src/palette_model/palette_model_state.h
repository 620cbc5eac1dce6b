#pragma once

// PaletteModelState: the inputs of one palette model that its parts read: the display record, the
// configuration as it applies there, the edit mode, the resolved items, the Shortcuts found
// missing and whether the first resolution completed. The model owns it, assigns it and runs its
// reactions; its parts hold it by reference and only read it. Reads are observed reads.
// Main thread only.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/observation/observed.h"
#include "foundation/uuid.h"
#include "model/palettes/palette_configuration.h"
#include "palette_model/palette_model_values.h"

namespace zelmar {

struct PaletteModelState {
    explicit PaletteModelState(PaletteConfiguration initial)
        : displayRecordID(initial.singleDisplayRecordID), configuration(std::move(initial)) {}

    const Uuid& paletteID() const { return configuration.get().id; }
    bool isEditing() const { return editingMode.get().has_value(); }

    const Uuid displayRecordID;
    Observed<PaletteConfiguration> configuration;
    Observed<std::optional<EditingMode>> editingMode;
    Observed<std::vector<ResolvedItem>> resolvedItems;
    Observed<std::set<std::string>> unavailableShortcutIDs;
    Observed<bool> hasCompletedInitialItemResolution{false};
};

} // namespace zelmar
