#pragma once

// MinimizedWindowsAccess: what the central model asks of the windows minimized into its palettes,
// once the program joins it to them. Until then, and once they are gone, the model does nothing
// for these asks: a click on a minimized-window cell is still handled, and showing all windows of
// an application goes straight to bringing it forward.
// Main thread only.

#include "model/applications/running_application_descriptor.h"
#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"
#include "model/placement/palette_instance_id.h"

#include "foundation/async/spawn.h"

#include <optional>
#include <vector>

namespace zelmar {

class MinimizedWindowsAccess {
public:
    // Restores the chosen windows; `primary` is the one clicked, in the palette instance.
    virtual void restoreMinimizedWindows(std::vector<ZelmarVekMinimizedWindowID> windows,
                                         ZelmarVekMinimizedWindowID primary, PaletteInstanceID instance) = 0;
    // The minimized-window cell under the pointer in a palette instance changed (none: no such cell).
    virtual void minimizedWindowHovered(const PaletteInstanceID& instance,
                                        const std::optional<ZelmarVekMinimizedWindowID>& window) = 0;
    // The first step of showing all windows of an application; its task, if any.
    virtual std::optional<TaskHandle<void>>
    restoreAllApplicationWindows(const RunningApplicationDescriptor& application,
                                 const PaletteInstanceID& instance) = 0;

protected:
    ~MinimizedWindowsAccess() = default;
};

} // namespace zelmar
