#pragma once

// EditorPaletteWindowAccess: the editor's way to the palette windows, through the palette window
// coordinator while it lives; once it is gone, what the editor asks does nothing. Main thread only.

#include "editor/view/palette_window_access.h"

#include <memory>

namespace zelmar {
class PaletteWindowCoordinator;
}

namespace zelmar::app {

class EditorPaletteWindowAccess final : public editor::PaletteWindowAccess {
public:
    explicit EditorPaletteWindowAccess(std::weak_ptr<PaletteWindowCoordinator> coordinator)
        : coordinator_(std::move(coordinator)) {}

    void setIconSizeSliderActive(const PaletteInstanceID& instance, bool isActive) override;
    void persistResolvedPlacement(const PaletteModel& palette) override;

private:
    std::weak_ptr<PaletteWindowCoordinator> coordinator_;
};

} // namespace zelmar::app
