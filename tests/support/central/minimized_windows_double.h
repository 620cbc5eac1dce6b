#pragma once

// A stand-in for the windows minimized into the central model's palettes: each ask goes to the
// closure a test sets, and does nothing without one.

#include "central/minimized_windows_access.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zelmar::test_support {

class MinimizedWindowsDouble final : public MinimizedWindowsAccess {
public:
    std::function<void(std::vector<ZelmarVekMinimizedWindowID>, ZelmarVekMinimizedWindowID, PaletteInstanceID)> restore;
    std::function<std::optional<TaskHandle<void>>(const RunningApplicationDescriptor&, const PaletteInstanceID&)>
        restoreAll;

    void restoreMinimizedWindows(std::vector<ZelmarVekMinimizedWindowID> windows, ZelmarVekMinimizedWindowID primary,
                                 PaletteInstanceID instance) override {
        if (restore) {
            restore(std::move(windows), primary, std::move(instance));
        }
    }
    void minimizedWindowHovered(const PaletteInstanceID&, const std::optional<ZelmarVekMinimizedWindowID>&) override {}
    std::optional<TaskHandle<void>> restoreAllApplicationWindows(const RunningApplicationDescriptor& application,
                                                                 const PaletteInstanceID& instance) override {
        return restoreAll ? restoreAll(application, instance) : std::nullopt;
    }
};

} // namespace zelmar::test_support
