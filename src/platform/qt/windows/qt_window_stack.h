#pragma once

// QtWindowStack: our real Qt windows, kept in the stacking order the window registry gives them.
//
// - Every Panel registers its widget here under its window number. When the registry's order
//   changes, the shown windows are raised from back to front, so the frontmost in the registry
//   ends on top (on X11 and Xvfb; a desktop's window manager may still place them otherwise).
// - `restack` can also be called directly; it is idempotent.
// Main thread only; it outlives the panels registered with it.

#include "platform/windows/window_registry.h"

#include "foundation/observation/signal.h"

#include <QPointer>
#include <QWidget>

#include <map>

namespace zelmar::platform::qt {

class QtWindowStack {
public:
    explicit QtWindowStack(WindowRegistry& registry);
    ~QtWindowStack();
    QtWindowStack(const QtWindowStack&) = delete;
    QtWindowStack& operator=(const QtWindowStack&) = delete;

    WindowRegistry& registry() const { return registry_; }

    void add(WindowNumber number, QWidget& window);
    void remove(WindowNumber number);
    // The Qt window of one of our window numbers, or null.
    QWidget* window(WindowNumber number) const;
    void restack();
    // How many times the windows were restacked (for tests of the wiring).
    int restackCount() const { return restackCount_; }

private:
    WindowRegistry& registry_;
    std::map<WindowNumber, QPointer<QWidget>> windows_;
    Connection orderChanged_;
    int restackCount_ = 0;
    bool restacking_ = false;
};

} // namespace zelmar::platform::qt
