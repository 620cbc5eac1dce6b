#pragma once

// A placement the palette window coordination resolved on one display becomes the stored one:
// the store saves it first, then the palette models that show a different per-display form of the
// stored palette take it (as a store update). Models that already agree are not written. Main
// thread only.

#include <memory>
#include <optional>
#include <vector>

#include "model/palettes/palette_configuration.h"
#include "model/placement/palette_instance_id.h"
#include "model/placement/palette_placement.h"
#include "model/placement/palette_position_settings.h"
#include "model/placement/resolution_key.h"

namespace zelmar {

class PaletteModel;
class ZelmarStore;

void synchronizeResolvedPlacement(ZelmarStore& store, const std::vector<std::shared_ptr<PaletteModel>>& models,
                                  const PalettePlacement& placement,
                                  const std::optional<PaletteRelativePlacement>& relativePlacement,
                                  const PaletteInstanceID& instance, const ResolutionKey& resolution);

// Hands `stored`'s form for the model's display to `model` as a store update, when it differs.
void applyStoredConfiguration(PaletteModel& model, const PaletteConfiguration& stored);

} // namespace zelmar
