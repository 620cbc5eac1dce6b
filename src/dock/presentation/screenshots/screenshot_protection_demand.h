#pragma once

// Whether screenshot protection is wanted: some stored palette reserves the Dock's space and is
// shown on an attached display (one display: that one; several: one of them, or its single display
// when it names none; every display: any). Pure.

#include "model/palettes/palette_configuration.h"

#include "foundation/uuid.h"

#include <set>
#include <vector>

namespace zelmar {

bool screenshotProtectionDemand(const std::vector<PaletteConfiguration>& palettes, const std::set<Uuid>& attached);

} // namespace zelmar
