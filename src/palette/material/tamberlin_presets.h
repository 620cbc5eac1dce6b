#pragma once

// The material's stored presets: one per generation and light or dark, and the vertical edge
// lightings of macOS 27. Built together on first use (safely under concurrent first use) and kept
// for the life of the process; the selection in TamberlinParameters::preset copies from them.

#include "palette/material/tamberlin_parameters.h"

namespace zelmar {

const TamberlinParameters& storedTamberlinPreset(TamberlinVersion version, bool isDark);
// The macOS 27 edge lighting of a vertical strip.
const DockEdgeLighting& verticalTamberlinLighting(bool isDark);

} // namespace zelmar
