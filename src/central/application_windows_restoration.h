#pragma once

// ApplicationWindowsRestoration: the native part of showing all windows of an application, once
// the program joins the central model to it: every window the application keeps minimized comes
// back, then the application comes forward. Until then, and once it is gone, the model brings the
// application forward with all its windows.
// Main thread only.

#include "model/applications/running_application_descriptor.h"

#include "foundation/async/spawn.h"

#include <optional>

namespace zelmar {

class ApplicationWindowsRestoration {
public:
    // Starts after `after` (the first step's task) has ended; its task, if any.
    virtual std::optional<TaskHandle<void>> restoreApplicationWindows(const RunningApplicationDescriptor& descriptor,
                                                                      std::optional<TaskHandle<void>> after) = 0;

protected:
    ~ApplicationWindowsRestoration() = default;
};

} // namespace zelmar
