#pragma once

// DockConditionsLoggedOnce: the reporter of the Dock mirror's unexpected conditions, which logs each
// distinct sentence once, at error level in the "dock" category, for the life of its owner.
// Not thread-safe: it belongs to one queue (the main thread, or the snapshot source's).

#include "dock/mirror/zelmar_vek_dock_accessibility_element.h"

#include "foundation/logging/loggers.h"

#include <set>
#include <string>

namespace zelmar {

class DockConditionsLoggedOnce {
public:
    void report(const std::string& sentence) {
        if (logged_.insert(sentence).second) {
            Loggers::dock.error("%{public}s", sentence);
        }
    }
    // Borrows this object: its owner must outlive every call.
    DockConditionReporter reporter() {
        return [this](const std::string& sentence) { report(sentence); };
    }

private:
    std::set<std::string> logged_;
};

} // namespace zelmar
