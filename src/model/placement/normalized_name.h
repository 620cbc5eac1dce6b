#pragma once

// normalizedName: a name as it is kept: without control characters (`nameWithoutControlCharacters`:
// no text-direction overrides; tabs, newlines and NUL become spaces), whitespace trimmed at both
// ends, cut to its first `limit` user-perceived characters, and trimmed again. Never fails.

#include <cstddef>
#include <string>
#include <string_view>

namespace zelmar {

std::string normalizedName(std::string_view text, std::size_t limit);

} // namespace zelmar
