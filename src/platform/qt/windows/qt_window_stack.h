#pragma once

// QtWindowStack: our real Qt windows, kept in the stacking order the window registry gives them.
//
// - Every Panel registers its widget here under its window number. When the registry's order
//   changes, the shown windows are raised from back to front, so the frontmost in the registry
//   ends on top (on X11 and Xvfb; a desktop's window manager may still place them otherwise). Only
//   the windows from the first one whose place changed since the last restack are raised, so a
//   window of ours that the stack does not hold stays in front of those that did not move. An
//   open popup menu is raised again after them, so it stays above every window.
// - With a window server, every shown window that has a Qt window here is stacked, other
//   applications' stand-ins (in demonstrations) included, in the server's front-to-back order.
// - `restack` can also be called directly; it is idempotent.
// Main thread only; it outlives the panels registered with it.

#include "platform/windows/window_registry.h"
#include "platform/windows/window_server.h"

#include "foundation/observation/signal.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace zelmar::platform::qt {

class QtWindowStack {
public:
    explicit QtWindowStack(WindowRegistry& registry, const WindowServer* server = nullptr);
    ~QtWindowStack();
    QtWindowStack(const QtWindowStack&) = delete;
    QtWindowStack& operator=(const QtWindowStack&) = delete;

    WindowRegistry& registry() const { return registry_; }
    // Expires with the stack: windows that outlive it (in jobs dropped at shutdown) leave the
    // registry alone then.
    std::weak_ptr<bool> lifetime() const { return alive_; }

    void add(WindowNumber number, QWidget& window);
    void remove(WindowNumber number);
    // The Qt window of one of our window numbers, or null.
    QWidget* window(WindowNumber number) const;
    // The number of one of our windows, or 0.
    WindowNumber numberOf(const QWidget& window) const;
    // Our windows that still exist, by number.
    std::vector<std::pair<WindowNumber, QWidget*>> windows() const;
    void restack();
    // Raises `window` and every shown window in front of it in the registry's order, even where
    // none of them changed place: a window ordered front comes above the windows the stack does
    // not hold.
    void restackFrom(const QWidget& window);
    // While the handle lives, the order changes restack nothing; when the last such handle goes,
    // one restack follows if any was asked for. For many windows that go together (the palette
    // windows at the quit): each would otherwise restack all the others as it goes.
    [[nodiscard]] std::shared_ptr<void> holdRestacking();
    // How many times the windows were restacked (for tests of the wiring).
    int restackCount() const { return restackCount_; }

private:
    WindowRegistry& registry_;
    const WindowServer* server_;
    std::map<WindowNumber, QPointer<QWidget>> windows_;
    // The shown windows as last stacked, back to front.
    std::vector<QPointer<QWidget>> raised_;
    Connection orderChanged_;
    int restackCount_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool restacking_ = false;
    int holds_ = 0;
    bool restackHeld_ = false;
};

} // namespace zelmar::platform::qt
