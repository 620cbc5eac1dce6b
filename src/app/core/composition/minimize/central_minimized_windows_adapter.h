#pragma once

// CentralMinimizedWindowsAdapter: the central model's asks of the windows minimized into its
// palettes, answered by the minimized-windows engine. The minimization coordinator holds it while
// it is active and the model holds it weakly, so once the coordinator stops the model's asks do
// nothing; an engine that has gone answers nothing as well.
// Main thread only.

#include "central/minimized_windows_access.h"
#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include <memory>

namespace zelmar::app {

class CentralMinimizedWindowsAdapter final : public MinimizedWindowsAccess {
public:
    explicit CentralMinimizedWindowsAdapter(std::weak_ptr<ZelmarVekMinimizedWindows> engine)
        : engine_(std::move(engine)) {}

    void restoreMinimizedWindows(std::vector<ZelmarVekMinimizedWindowID> windows, ZelmarVekMinimizedWindowID primary,
                                 PaletteInstanceID instance) override;
    void minimizedWindowHovered(const PaletteInstanceID& instance,
                                const std::optional<ZelmarVekMinimizedWindowID>& window) override;
    std::optional<TaskHandle<void>> restoreAllApplicationWindows(const RunningApplicationDescriptor& application,
                                                                 const PaletteInstanceID& instance) override;

private:
    std::weak_ptr<ZelmarVekMinimizedWindows> engine_;
};

} // namespace zelmar::app
