#pragma once

// Text that another application chose (its name, a window's title) as a log line shows it: at
// most `kLoggedForeignTextBytes` bytes of it, cut between characters and followed by "…" when
// cut, with control characters, quotes and backslashes escaped (`printableExcerpt`). Another
// application decides how long its name is; a log line must not.

#include "foundation/text/utf.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zelmar {

inline constexpr std::size_t kLoggedForeignTextBytes = 200;

inline std::string loggedForeignText(std::string_view text) {
    return printableExcerpt(text, kLoggedForeignTextBytes);
}

} // namespace zelmar
