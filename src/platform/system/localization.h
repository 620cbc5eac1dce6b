#pragma once

// Localization: the user's current locale as this program sees it, and the notice that it
// changed (the system's "current locale did change" notification). Main thread only; the notice is
// emitted on the main thread after the new locale can be read.

#include "foundation/observation/signal.h"

#include <string>

namespace zelmar::platform {

class Localization {
public:
    virtual ~Localization() = default;

    // "en_US" and the like.
    virtual std::string currentLocaleIdentifier() const = 0;
    virtual Signal<>& currentLocaleDidChange() = 0;
};

} // namespace zelmar::platform
