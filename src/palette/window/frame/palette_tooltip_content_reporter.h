#pragma once

// PaletteTooltipContentReporter: how one palette view publishes its tooltip content into the frame
// presentation of the window it sits in. Each reporter has an owner identifier of its own, so a
// window tells its reporters apart: the last one to publish owns the content, and a reporter that
// goes (`dismantle`) or moves to another window withdraws only what it published itself.
// Main thread only; it holds the presentation weakly.

#include "palette/window/frame/palette_window_frame_presentation.h"

#include "foundation/uuid.h"

#include <memory>

namespace zelmar {

class PaletteTooltipContentReporter {
public:
    PaletteTooltipContentReporter() : owner_(Uuid::random()) {}
    ~PaletteTooltipContentReporter() { dismantle(); }
    PaletteTooltipContentReporter(const PaletteTooltipContentReporter&) = delete;
    PaletteTooltipContentReporter& operator=(const PaletteTooltipContentReporter&) = delete;

    // The view's update: publishes `content` in `presentation` (none: the view has no window).
    void update(const std::shared_ptr<PaletteWindowFramePresentation>& presentation,
                const PaletteTooltipContent& content);
    void dismantle();

    const Uuid& owner() const { return owner_; }

private:
    Uuid owner_;
    std::weak_ptr<PaletteWindowFramePresentation> presentation_;
};

} // namespace zelmar
