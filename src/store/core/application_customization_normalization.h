#pragma once

// The load-time repair of application customization records.
//
// `normalizeApplicationCustomizations` keeps one record per identifier (the one with the smallest
// id wins, later ones fill its gaps), only signed-code and document aliases no stronger than the
// record's own identity and claimed by no other record, a provenance only where it names the
// record's own path, and no record left empty. The result is ordered by id; `changed` (with one
// log line) when it differs from the input ordered the same way. Every input record must have an
// application target.

#include "model/customization/item_customization.h"

#include <vector>

namespace zelmar {

struct NormalizedApplicationCustomizations {
    std::vector<ItemCustomization> customizations;
    bool changed = false;
};

NormalizedApplicationCustomizations normalizeApplicationCustomizations(std::vector<ItemCustomization> customizations);

} // namespace zelmar
