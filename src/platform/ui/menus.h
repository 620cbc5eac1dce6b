#pragma once

// Menus: pops a menu up at a screen point and tracks it until it closes, as the platform's pop-up
// call does, and reaches the window of an open menu.
//
// - `popUp` blocks while the menu is tracked (a nested loop runs; work queued for the default mode
//   waits). The delegate hears `menuNeedsUpdate`, `confinementRect` (for the screen holding the
//   point), `menuWillOpen`, then `menuDidClose`; after that the chosen item's action runs, and the
//   call returns the chosen item, or null when the menu was dismissed. A context menu for an event
//   is `popUp` at the event's location.
// - The menu's top-left corner goes to `topLeft` (AppKit space); the menu is moved inside the
//   confinement rectangle when the delegate gives one, else inside the screen's visible frame.
// - `menuWindow` answers from `menuWillOpen` until `menuDidClose`. The window may be moved before it
//   is first painted; its frame can be refused or adjusted, so read it back. The answer is held
//   weakly by callers: the facility drops it when the menu closes. Lookup failures say which step
//   failed, with the getter, the class and the signature met.
// - `performOnFirstTrackingPass` runs an action once, at the first pass of the open menu's tracking
//   loop: after `menuWillOpen`, with the window laid out at its final frame and before anything of
//   it is drawn. Asked for a menu that is not opening, or that closes first, it does nothing.
// - `cancelTracking` closes the open menu without a choice.
// - `trackingBegan` and `trackingEnded` are every menu tracking of the process, status-item menus
//   included: a menu's tracking begins before it is shown and ends once it has closed (after
//   `menuDidClose`, before the chosen item's action runs).
// Main thread only.

#include "platform/ui/menu.h"
#include "platform/windows/screens.h"

#include "foundation/expected.h"
#include "foundation/geometry.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform {

// A scroll view inside a menu's window: what its document holds and what of it shows.
struct MenuScrollView {
    // Nothing when the scroll view has no document view.
    std::optional<Rect> documentBounds;
    Rect documentVisibleRect;

    bool operator==(const MenuScrollView&) const = default;
};

class MenuWindow {
public:
    virtual ~MenuWindow() = default;

    virtual double alpha() const = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual bool isVisible() const = 0;
    // AppKit space.
    virtual Rect frame() const = 0;
    // `display` false moves it without redrawing.
    virtual void setFrame(Rect frame, bool display) = 0;
    // Its content's scroll views, depth first in view order; nothing when it has no content view.
    virtual std::optional<std::vector<MenuScrollView>> scrollViews() const = 0;
};

struct MenuWindowFailure {
    enum class Kind { getterMissing, incompatibleSignature, noObject, notAWindow };
    Kind kind = Kind::noObject;
    std::string getter;
    std::string className;
    std::string signature;

    bool operator==(const MenuWindowFailure&) const = default;
};

// Where a menu of `size` shows when its top-left corner is asked at `topLeft` and it must stay
// inside `bounds` (AppKit space): moved in from the edges it crosses, and cut to the bounds' height
// (it then scrolls) when it is taller.
Rect menuFrame(Size size, Point topLeft, Rect bounds);

// What a menu popped up at `topLeft` must stay inside: the delegate's confinement rectangle for the
// screen holding the point (the primary screen when none does) when it is usable, else that
// screen's visible frame; no screen at all leaves it unbounded.
Rect menuBounds(Menu& menu, Point topLeft, const std::vector<ScreenInfo>& screens);

// A rectangle with finite origin and positive, finite size.
bool isUsableRect(const Rect& rect);

class Menus {
public:
    virtual ~Menus() = default;

    virtual std::shared_ptr<MenuItem> popUp(Menu& menu, Point topLeft) = 0;
    virtual void cancelTracking(Menu& menu) = 0;
    // The size the menu would show at, with its items as they are now.
    virtual Size size(Menu& menu) = 0;
    virtual Expected<std::shared_ptr<MenuWindow>, MenuWindowFailure> menuWindow(const Menu& menu) = 0;
    virtual void performOnFirstTrackingPass(const Menu& menu, std::function<void()> action) = 0;

    Signal<Menu&>& trackingBegan() { return trackingBegan_; }
    Signal<Menu&>& trackingEnded() { return trackingEnded_; }

protected:
    // What every host's `popUp` calls around the tracking of a menu.
    void beginTracking(Menu& menu) { trackingBegan_.emit(menu); }
    std::shared_ptr<MenuItem> endTracking(Menu& menu, std::shared_ptr<MenuItem> chosen);

private:
    Signal<Menu&> trackingBegan_;
    Signal<Menu&> trackingEnded_;
};

// Ends a pop-up the same way on every host: the delegate hears `menuDidClose`, then `closed` runs,
// then the chosen item's action. Answers the chosen item.
std::shared_ptr<MenuItem> finishPopUp(Menu& menu, std::shared_ptr<MenuItem> chosen,
                                      const std::function<void()>& closed = {});

} // namespace zelmar::platform
