/*
 * Caches icons by path and returns a hit without asking the ports; a path that yields no icon is
 * not remembered, so the ports are asked again next time.
 */
#include "minimize/engine/images/zelmar_vek_minimized_window_fallback_icons.h"

namespace zelmar {

std::optional<Image> ZelmarVekMinimizedWindowFallbackIcons::image(const std::optional<Url>& bundle) const {
    if (!bundle) {
        return ports_.windowSymbol();
    }
    const std::string path = bundle->path();
    if (const auto known = icons_.find(path); known != icons_.end()) {
        return known->second;
    }
    std::optional<Image> icon = ports_.applicationIcon(path);
    if (!icon) {
        return std::nullopt;
    }
    return icons_.emplace(path, std::move(*icon)).first->second;
}

} // namespace zelmar
