#pragma once

// MinimizedWindowImageSourceAdapter: the icon cache's asks for minimized windows' pictures, answered by
// the minimized-windows engine. The minimization coordinator holds it while it is active and the
// cache holds it weakly; an engine that has gone answers nothing.
// Main thread only.

#include "icons/cache/minimized_window_image_source.h"
#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include <memory>

namespace zelmar::app {

class MinimizedWindowImageSourceAdapter final : public MinimizedWindowImageSource {
public:
    explicit MinimizedWindowImageSourceAdapter(std::weak_ptr<ZelmarVekMinimizedWindows> engine)
        : engine_(std::move(engine)) {}

    std::optional<Image> imageForWindow(const ZelmarVekMinimizedWindowID& window) const override {
        const std::shared_ptr<ZelmarVekMinimizedWindows> engine = engine_.lock();
        return engine ? engine->imageForWindow(window) : std::nullopt;
    }

private:
    std::weak_ptr<ZelmarVekMinimizedWindows> engine_;
};

} // namespace zelmar::app
