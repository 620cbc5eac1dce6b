#pragma once

// SquircleJailbreakCandidate: an application whose icon the system draws inside its rounded-square
// mask, with the icon file of its own that can replace it: the application's bundle and that file.
// Captured when a cell's context menu opens; a plain value, equal field by field.

#include "foundation/url.h"

namespace zelmar {

struct SquircleJailbreakCandidate {
    Url bundleURL;
    Url iconURL;

    bool operator==(const SquircleJailbreakCandidate&) const = default;
};

} // namespace zelmar
