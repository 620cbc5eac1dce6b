#pragma once

// AccessibilityTrust: what window tracking needs of the program's Accessibility permission. Trust is
// read through `isTrusted`; a reading that differs from the one before is told through
// `trustChanged`, in a later turn, with the new value. `authorize` asks the user for access to
// restore all windows of the named application and ends as the restoration reads it: granted,
// cancelled (the caller or the user), or failed with the failure's description. Main thread only.

#include "minimize/tracking/zelmar_vek_application_window_restoration.h"

#include "foundation/async/task.h"
#include "foundation/observation/signal.h"

#include <string>

namespace zelmar {

class AccessibilityTrust {
public:
    using Authorization = ZelmarVekApplicationWindowRestoration::Authorization;

    virtual ~AccessibilityTrust() = default;

    virtual bool isTrusted() = 0;
    virtual Signal<bool>& trustChanged() = 0;
    // The task holds what it needs: it may run on after the trust it came from is gone.
    virtual Task<Authorization> authorize(std::string applicationName) = 0;
};

} // namespace zelmar
