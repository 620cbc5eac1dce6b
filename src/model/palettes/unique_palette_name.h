#pragma once

// uniquePaletteName: a name for a new palette that no palette in `namesInUse` bears, of at most 80
// user-perceived characters. A free name is used as it is (cut to 80); a taken one gets a space and
// the number one above the highest already used for it ("Dock", "Dock 2", "Dock 3"), the name
// being shortened so the whole stays within 80. Names compare exactly, letter case included.
// Numbers are handled as digit strings, so any length of number in use is counted correctly.

#include <set>
#include <string>
#include <string_view>

namespace zelmar {

std::string uniquePaletteName(std::string_view proposedName, const std::set<std::string>& namesInUse);

} // namespace zelmar
