#pragma once

// PlatformMenuWindowAccess: the window of one open menu as the context menu window layout reaches
// it, over the platform's menus. A failed lookup says which step failed on "windows" and gives no
// window; the layout then keeps the menu where the platform put it.
// Main thread only. The layout holds its access weakly, so the presenter of the menu keeps it while
// the menu is open; the access in turn holds the platform's window weakly, which the platform drops
// when the menu closes (a window gone answers as an unusable one).

#include "items/interaction/context_menu_window_layout.h"

#include "platform/ui/menus.h"

#include <memory>

namespace zelmar {

class PlatformMenuWindowAccess final : public MenuWindowAccess {
public:
    // None when the menu's window cannot be reached; the reason is logged.
    static std::shared_ptr<MenuWindowAccess> lookUp(platform::Menus& menus, platform::Menu& menu);

    PlatformMenuWindowAccess(platform::Menus& menus, platform::Menu& menu, std::weak_ptr<platform::MenuWindow> window)
        : menus_(menus), menu_(menu), window_(std::move(window)) {}

    bool isVisible() const override;
    double alpha() const override;
    void setAlpha(double alpha) override;
    Rect frame() const override;
    void setFrame(const Rect& frame) override;
    Size menuSize() const override { return menus_.size(menu_); }
    std::optional<bool> documentIsClipped(Size menuSize) const override;

private:
    platform::Menus& menus_;
    platform::Menu& menu_;
    std::weak_ptr<platform::MenuWindow> window_;
};

} // namespace zelmar
