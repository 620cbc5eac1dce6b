#pragma once

// QtMenus: the Menus facility on QMenu.
//
// - `popUp` builds a QMenu from the menu model and runs it with `QMenu::exec`, which tracks the
//   menu in a nested event loop until it closes. The model is read when the menu opens, and a
//   submenu's model again each time the submenu opens (its delegate hears the same calls).
// - The frame is worked out before the menu opens (`menuFrame` inside `menuBounds`), so the
//   confinement is in force from the first frame; Qt keeps the menu on the screen as well.
// - `menuWillOpen` is sent from the QMenu's show event: the window has its final geometry and is
//   not yet mapped on the screen. The first tracking pass follows at once, in the same event, so a
//   move made there is never seen.
// - The QMenu is the menu's window: it has no scroll views of its own, so it answers as one scroll
//   view over all its items, clipped when Qt shows it smaller than its items need.
// - Titles show as written (an ampersand is no mnemonic); indentation steps are leading spaces.
// Main thread only; construct it after the application object.

#include "platform/input/event_loop.h"
#include "platform/ui/menus.h"
#include "platform/windows/screens.h"

#include <map>
#include <memory>

class QMenu;

namespace zelmar::platform::qt {

class QtMenus final : public Menus {
public:
    // `screens`: where menus may show (AppKit space); borrowed for the facility's life.
    // With an event loop, a shown menu holds it in the eventTracking mode, so default-mode work
    // waits for the menu to close.
    explicit QtMenus(const Screens& screens, EventLoop* eventLoop = nullptr);
    ~QtMenus() override;
    QtMenus(const QtMenus&) = delete;
    QtMenus& operator=(const QtMenus&) = delete;

    std::shared_ptr<MenuItem> popUp(Menu& menu, Point topLeft) override;
    void cancelTracking(Menu& menu) override;
    Size size(Menu& menu) override;
    Expected<std::shared_ptr<MenuWindow>, MenuWindowFailure> menuWindow(const Menu& menu) override;
    void performOnFirstTrackingPass(const Menu& menu, std::function<void()> action) override;

    // The QMenu showing `menu` while it is open; null otherwise.
    QMenu* openQMenu(const Menu& menu) const;

    struct Presentation;

private:
    const Screens& screens_;
    EventLoop* eventLoop_;
    std::map<const Menu*, Presentation*> open_;
};

} // namespace zelmar::platform::qt
