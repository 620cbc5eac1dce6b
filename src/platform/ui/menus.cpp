#include "platform/ui/menus.h"

#include <algorithm>
#include <cmath>

namespace zelmar::platform {

Rect menuFrame(Size size, Point topLeft, Rect bounds) {
    const double width = std::min(size.width, bounds.width());
    const double height = std::min(size.height, bounds.height());
    const double x = std::clamp(topLeft.x, bounds.minX(), bounds.maxX() - width);
    const double top = std::clamp(topLeft.y, bounds.minY() + height, bounds.maxY());
    return Rect(x, top - height, width, height);
}

bool isUsableRect(const Rect& rect) {
    return std::isfinite(rect.minX()) && std::isfinite(rect.minY()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0;
}

Rect menuBounds(Menu& menu, Point topLeft, const std::vector<ScreenInfo>& screens) {
    if (screens.empty()) {
        // Far enough to hold any menu, yet finite so that clamping stays exact.
        constexpr double kUnbounded = 1e7;
        return Rect(topLeft.x - kUnbounded, topLeft.y - kUnbounded, 2 * kUnbounded, 2 * kUnbounded);
    }
    const auto holding = std::find_if(screens.begin(), screens.end(),
                                      [topLeft](const ScreenInfo& screen) { return screen.frame.contains(topLeft); });
    const ScreenInfo& screen = holding != screens.end() ? *holding : screens.front();
    if (MenuDelegate* delegate = menu.delegate()) {
        if (const Rect confinement = delegate->confinementRect(menu, screen.displayID); isUsableRect(confinement)) {
            return confinement;
        }
    }
    return screen.visibleFrame;
}

std::shared_ptr<MenuItem> finishPopUp(Menu& menu, std::shared_ptr<MenuItem> chosen,
                                      const std::function<void()>& closed) {
    if (MenuDelegate* delegate = menu.delegate()) {
        delegate->menuDidClose(menu);
    }
    if (closed) {
        closed();
    }
    if (chosen && chosen->action) {
        // A copy: the action may change or drop its item.
        auto action = chosen->action;
        action();
    }
    return chosen;
}

std::shared_ptr<MenuItem> Menus::endTracking(Menu& menu, std::shared_ptr<MenuItem> chosen) {
    return finishPopUp(menu, std::move(chosen), [this, &menu] { trackingEnded_.emit(menu); });
}

} // namespace zelmar::platform
