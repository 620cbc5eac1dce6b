#pragma once

// Stored records keep addresses as text; this reads one back. Absent text and text that does not
// parse as a URL both give nothing.

#include "foundation/url.h"

#include <optional>
#include <string>

namespace zelmar {

inline std::optional<Url> urlFromStoredText(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    auto url = Url::parse(*text);
    return url ? std::optional<Url>(*url) : std::nullopt;
}

} // namespace zelmar
