#pragma once

// ApplicationWindowsRestorationAdapter: the central model's native part of showing all windows of
// an application, done by window tracking's restoration ("Unminimize All Windows"), which outlives
// it. The minimization subgraph holds it and the model holds it weakly.
// Main thread only.

#include "central/application_windows_restoration.h"
#include "minimize/tracking/zelmar_vek_application_window_restoration.h"

namespace zelmar::app {

class ApplicationWindowsRestorationAdapter final : public ApplicationWindowsRestoration {
public:
    explicit ApplicationWindowsRestorationAdapter(ZelmarVekApplicationWindowRestoration& restoration)
        : restoration_(restoration) {}

    std::optional<TaskHandle<void>> restoreApplicationWindows(const RunningApplicationDescriptor& descriptor,
                                                              std::optional<TaskHandle<void>> after) override {
        return restoration_.start(descriptor, std::move(after));
    }

private:
    ZelmarVekApplicationWindowRestoration& restoration_;
};

} // namespace zelmar::app
