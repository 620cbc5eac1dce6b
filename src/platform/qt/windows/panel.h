#pragma once

// Panel: one of our windows (the platform's NSPanel surface): a Qt window that stands in the window
// registry beside every other application's windows and mirrors its state there.
//
// - By default it is borderless and non-activating: frameless, a tool window that takes no focus and
//   is shown without activating, so a click on it leaves the application inactive. No window
//   manager manages it either (it bypasses the manager, as menus do): its stacking is the window
//   stack's, and a managed one stopped following the pointer once another window had been
//   clicked. A borderless panel that takes the keyboard (one with text fields) is shown without
//   activating too, but takes the keyboard when it is made key. A titled panel has a frame and may
//   become key; an adopted window keeps the flags its widget was made with.
// - A press in a window that accepts focus gives it the keyboard (Qt asks for it), also without a
//   window manager; a window that takes no focus never gets it, so text fields belong in the
//   others.
// - Moves, resizes, shows and hides of the Qt window (the user's, or its own code's) are mirrored
//   into the registry too.
// - A titled panel's frame spans the title bar and bottom edge a window manager draws, as the
//   platform's frames span the title bar: the Qt window takes what lies between. When the window
//   manager frames the window after it was placed, the panel moves its Qt window so that the
//   decorated frame stands where the program put it; `showsPlacedFrame` tells such a move (and the
//   panel's own) from the user's. A window manager's side borders lie outside the frame.
// - State (level, frame in AppKit space, alpha, ignoresMouseEvents, collection behaviour,
//   visibility) is set here and written through to the registry at once; the Qt window follows:
//   geometry, opacity, input transparency, and its stacking through the QtWindowStack. A panel of
//   alpha 0 takes its Qt window off the screen (an X server without compositing would draw it
//   opaque) while it stays ordered in for the registry.
// - A translucent panel shown where no compositing manager runs takes the shape of what it draws
//   (BackingStoreShaping), as the server would show its clear parts black.
// - Ordering: `orderFront` shows it at the front of its level, `orderBack` at the back, `order`
//   relative to another window (ours or, in the sim, another application's), `orderOut` hides it.
// - Child windows stand above or below their parent and move with it; a child panel must not
//   outlive its parent's registration (destroying either detaches them).
// - `frameDrawn` fires once, in a later turn than the first paint of the panel's own widget, when
//   that frame has gone to the window system: the window is exposed and shows its content. A
//   panel the window system never exposes (hidden, alpha 0) never fires it.
// - `levelChanged` fires after the level changes. Events for the panel arrive through `sendEvent`,
//   which calls the handler set with `setEventHandler` (the platform's sendEvent: hook).
// Main thread only. A panel that outlives its stack (and with it the registry) only drives its Qt
// window from then on.

#include "platform/qt/windows/qt_window_stack.h"
#include "platform/qt/windows/window_decoration.h"
#include "platform/windows/input_event.h"
#include "platform/windows/own_window.h"
#include "platform/windows/window_registry.h"

#include "foundation/observation/signal.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace zelmar::platform::qt {

enum class PanelStyle : std::uint8_t { borderlessNonActivating, borderlessTakingKeyboard, titled, keepsOwnFlags };

class Panel final : public QObject, public OwnWindow {
public:
    explicit Panel(QtWindowStack& stack, PanelStyle style = PanelStyle::borderlessNonActivating);
    // Adopts `widget` as the panel's window (its flags are set here).
    Panel(QtWindowStack& stack, std::unique_ptr<QWidget> widget,
          PanelStyle style = PanelStyle::borderlessNonActivating);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    WindowNumber windowNumber() const override { return number_; }
    QWidget& widget() const { return *widget_; }
    const OwnWindowState& state() const override { return state_; }

    std::int32_t level() const { return state_.level; }
    void setLevel(std::int32_t level) override;
    Rect frame() const { return state_.frame; }
    void setFrame(Rect frame) override;
    // Whether the window stands at the frame the panel last gave it, decoration included.
    bool showsPlacedFrame() const;
    // What the decoration adds to the Qt window's height inside the frame.
    int decorationHeight() const { return decorationTop_ + decorationBottom_; }
    double alphaValue() const { return state_.alpha; }
    void setAlphaValue(double alpha) override;
    bool ignoresMouseEvents() const { return state_.ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool ignores) override;
    std::uint64_t collectionBehavior() const { return state_.collectionBehavior; }
    void setCollectionBehavior(std::uint64_t behavior) override;
    void setTitle(std::string title);
    bool isVisible() const { return state_.isVisible; }
    bool isNonActivating() const { return state_.isNonActivating; }

    void orderFront() override;
    // A non-activating panel becomes key without taking the focus from another application, unless
    // it takes the keyboard.
    void makeKeyAndOrderFront() override;
    void orderBack() override;
    void order(WindowOrdering ordering, WindowNumber relativeTo) override;
    void orderOut() override;

    bool addChildWindow(Panel& child, WindowOrdering ordering);
    void removeChildWindow(Panel& child);
    // Our windows' children are panels; another kind of window is refused.
    bool addChildWindow(OwnWindow& child, WindowOrdering ordering) override;
    void removeChildWindow(OwnWindow& child) override;
    Panel* parentWindow() const { return parent_; }

    Signal<>& levelChanged() { return levelChanged_; }
    bool hasDrawnFrame() const { return hasDrawnFrame_; }
    Signal<>& frameDrawn() { return frameDrawn_; }

    void setEventHandler(std::function<void(const InputEvent&)> handler) override {
        eventHandler_ = std::move(handler);
    }
    void sendEvent(const InputEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void publish();
    // The registry, while the stack lives.
    WindowRegistry* registry() const;
    void applyFlags();
    void show();
    // Shows or hides the Qt window of an ordered-in panel by its alpha.
    void applyTransparency();
    // The Qt window's geometry for `frame` with the decoration last applied (whole, and as shown: cut
    // where it passes the screens), and back.
    QRect wholeGeometry(Rect frame) const;
    QRect windowGeometry(Rect frame) const;
    Rect frameOf(const QRect& geometry) const;
    // Moves the Qt window within the frame again once the window manager framed it anew.
    void adoptDecoration();

    QtWindowStack& stack_;
    std::weak_ptr<bool> stackAlive_;
    std::unique_ptr<QWidget> widget_;
    PanelStyle style_;
    OwnWindowState state_;
    WindowNumber number_ = 0;
    Panel* parent_ = nullptr;
    std::vector<Panel*> children_;
    Signal<> levelChanged_;
    Signal<> frameDrawn_;
    bool hasDrawnFrame_ = false;
    bool isAwaitingFirstFrame_ = false;
    std::function<void(const InputEvent&)> eventHandler_;
    // The Qt window is hidden for transparency: its hide and show are not the panel's ordering.
    bool isHiddenForTransparency_ = false;
    // A titled panel's decoration, and the heights of it its geometry allows for.
    std::unique_ptr<WindowDecoration> decoration_;
    int decorationTop_ = 0;
    int decorationBottom_ = 0;
    Rect placedFrame_;
};

} // namespace zelmar::platform::qt
