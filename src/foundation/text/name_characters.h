#pragma once

#include <string>
#include <string_view>

namespace zelmar {

// A name as a user may give it: `displayedName` (no text-direction controls), with every control
// character (NUL, tabs and newlines among them) and line or paragraph separator turned into a space.
std::string nameWithoutControlCharacters(std::string_view name);

} // namespace zelmar
