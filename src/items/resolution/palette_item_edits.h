#pragma once

// The rules every change of a palette's pinned items ends with: a repeated identifier keeps only
// its first item, and the minimized-window and running-application sections stay within the
// sections the items make.

#include "model/palettes/palette_configuration.h"

namespace zelmar {

void dropRepeatedItemsAndClampSections(PaletteConfiguration& palette);

} // namespace zelmar
