#pragma once

// conjunctionList: items joined as a list of standard width in English, the locale the
// application's texts are written in: "A", "A and B", "A, B, and C". Pure.

#include <string>
#include <vector>

namespace zelmar {

std::string conjunctionList(const std::vector<std::string>& items);

} // namespace zelmar
