#pragma once

// The in-memory value of every settings domain, one observable property each. Assigning one never
// marks anything dirty: the operation that changes a domain marks it with `StoreCore::markDirty`.

#include "foundation/observation/observed.h"
#include "model/customization/item_customization.h"
#include "model/palettes/appearance_preset.h"
#include "model/palettes/display_record.h"
#include "model/palettes/global_settings.h"
#include "model/palettes/palette_configuration.h"
#include "model/templates/palette_template.h"

#include <vector>

namespace zelmar {

struct ObservedDomains {
    Observed<GlobalSettings> global;
    Observed<std::vector<DisplayRecord>> displayRecords;
    Observed<std::vector<PaletteConfiguration>> palettes;
    Observed<std::vector<AppearancePreset>> appearancePresets;
    Observed<std::vector<PaletteTemplate>> paletteTemplates;
    Observed<std::vector<ItemCustomization>> itemCustomizations;
};

} // namespace zelmar
