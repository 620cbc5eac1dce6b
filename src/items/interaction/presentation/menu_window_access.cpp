/*
 * Finds the platform window behind an open menu, then reads and changes it for the window layout.
 * The window is held weakly, so each accessor locks it again and has to cope with its being gone.
 * Setters then do nothing, while getters answer with values that no usable window would give.
 */
#include "items/interaction/presentation/menu_window_access.h"

#include "foundation/logging/loggers.h"

#include <limits>

namespace zelmar {

std::shared_ptr<MenuWindowAccess> PlatformMenuWindowAccess::lookUp(platform::Menus& menus, platform::Menu& menu) {
    Expected<std::shared_ptr<platform::MenuWindow>, platform::MenuWindowFailure> window = menus.menuWindow(menu);
    // Both tests are needed: the lookup can fail with an error, and a successful one can still
    // hold a null pointer.
    if (window && *window) {
        return std::make_shared<PlatformMenuWindowAccess>(menus, menu, std::move(*window));
    }
    if (!window) {
        const platform::MenuWindowFailure& failure = window.error();
        switch (failure.kind) {
        case platform::MenuWindowFailure::Kind::getterMissing:
            Loggers::windows.error("Palette menu getter %{public}s is missing on %{public}s", failure.getter,
                                   failure.className);
            break;
        case platform::MenuWindowFailure::Kind::incompatibleSignature:
            Loggers::windows.error("Palette menu getter %{public}s on %{public}s has incompatible signature %{public}s",
                                   failure.getter, failure.className, failure.signature);
            break;
        case platform::MenuWindowFailure::Kind::noObject:
            Loggers::windows.error("Palette menu getter %{public}s on %{public}s returned no NSObject", failure.getter,
                                   failure.className);
            break;
        case platform::MenuWindowFailure::Kind::notAWindow:
            Loggers::windows.error("Palette menu window getter returned %{public}s, expected NSWindow",
                                   failure.className);
            break;
        }
    }
    return nullptr;
}

bool PlatformMenuWindowAccess::isVisible() const {
    const std::shared_ptr<platform::MenuWindow> window = window_.lock();
    // A window that is gone counts as visible, so a caller looking for a still hidden window won't
    // take it for one.
    return !window || window->isVisible();
}

double PlatformMenuWindowAccess::alpha() const {
    const std::shared_ptr<platform::MenuWindow> window = window_.lock();
    // NaN equals no number, so a missing window can't pass for an opaque or a transparent one.
    return window ? window->alpha() : std::numeric_limits<double>::quiet_NaN();
}

void PlatformMenuWindowAccess::setAlpha(double alpha) {
    if (const std::shared_ptr<platform::MenuWindow> window = window_.lock()) {
        window->setAlpha(alpha);
    }
}

Rect PlatformMenuWindowAccess::frame() const {
    const std::shared_ptr<platform::MenuWindow> window = window_.lock();
    return window ? window->frame() : Rect::null();
}

void PlatformMenuWindowAccess::setFrame(const Rect& frame) {
    if (const std::shared_ptr<platform::MenuWindow> window = window_.lock()) {
        window->setFrame(frame, false);
    }
}

std::optional<bool> PlatformMenuWindowAccess::documentIsClipped(Size menuSize) const {
    const std::shared_ptr<platform::MenuWindow> window = window_.lock();
    const std::optional<std::vector<platform::MenuScrollView>> scrollViews =
        window ? window->scrollViews() : std::nullopt;
    // Without this test an empty list would skip the loop and come out as "not clipped".
    if (!scrollViews || scrollViews->empty()) {
        return std::nullopt;
    }
    bool clipped = false;
    for (const platform::MenuScrollView& view : *scrollViews) {
        // One unusable view voids the whole answer, even after a clipped one. A document smaller
        // than the menu is no basis either: 200 by 280 for a 200 by 300 menu gives none.
        if (!view.documentBounds || !ZelmarVekContextMenuWindowLayout::isUsableRect(*view.documentBounds) ||
            !ZelmarVekContextMenuWindowLayout::isUsableRect(view.documentVisibleRect) ||
            view.documentBounds->width() < menuSize.width || view.documentBounds->height() < menuSize.height) {
            return std::nullopt;
        }
        // A document 300 high with 260 showing counts as clipped.
        clipped = clipped || !view.documentVisibleRect.contains(*view.documentBounds);
    }
    return clipped;
}

} // namespace zelmar
