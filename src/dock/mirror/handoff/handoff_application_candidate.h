#pragma once

// An installed application and every name it may be shown under (never empty: its file name).

#include "foundation/url.h"

#include <set>
#include <string>

namespace zelmar {

struct HandoffApplicationCandidate {
    Url url;
    std::set<std::string> names;

    bool operator==(const HandoffApplicationCandidate&) const = default;
};

} // namespace zelmar
