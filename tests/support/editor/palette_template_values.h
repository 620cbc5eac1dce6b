#pragma once

// Templates for the template views' tests: only a fresh id and a name.

#include "model/templates/palette_template.h"

#include <string>

namespace zelmar::test_support {

inline PaletteTemplate namedTemplate(std::string name) {
    PaletteTemplate made;
    made.id = Uuid::random();
    made.name = std::move(name);
    return made;
}

} // namespace zelmar::test_support
