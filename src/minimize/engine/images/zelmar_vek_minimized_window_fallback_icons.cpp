#include "minimize/engine/images/zelmar_vek_minimized_window_fallback_icons.h"

namespace zelmar {

std::optional<Image> ZelmarVekMinimizedWindowFallbackIcons::image(const std::optional<Url>& bundle) const {
    if (!bundle) {
        return windowSymbol_ ? windowSymbol_() : std::nullopt;
    }
    const std::string path = bundle->path();
    if (const auto known = icons_.find(path); known != icons_.end()) {
        return known->second;
    }
    if (!applicationIcon_) {
        return std::nullopt;
    }
    return icons_.emplace(path, applicationIcon_(path)).first->second;
}

} // namespace zelmar
