#pragma once

// ZelmarVekContextMenuWindowLayout: moves the window of an opening context menu, still transparent,
// from the safe position where it was popped up to the place the palette prefers, when the whole
// menu then lies inside the allowed bounds. Every doubt leaves the menu where the platform put it,
// so the user sees it once and never moving.
//
// - One layout serves one presentation; the owner sets `placement` before popping up and calls
//   `gateMenuWindow` when the menu is about to open. A placement serves one opening.
// - The window is reached through MenuWindowAccess; a missing window, a visible one or an unusable
//   opacity leave the menu native. The check runs one turn of `executor` later (the menu's first
//   tracking pass) and always ends with `reset`, which restores the opacity.
// - Failures are logged on "windows"; nothing is reported to the owner.
// Main thread only.

#include "foundation/async/executors/executor.h"
#include "foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

// The window of one open menu. The Qt implementation works on the QMenu widget; tests use a fake.
class MenuWindowAccess {
public:
    virtual ~MenuWindowAccess() = default;
    virtual bool isVisible() const = 0;
    virtual double alpha() const = 0;
    virtual void setAlpha(double alpha) = 0;
    // Screen coordinates, y up.
    virtual Rect frame() const = 0;
    // Moves the window without redrawing it.
    virtual void setFrame(const Rect& frame) = 0;
    virtual Size menuSize() const = 0;
    // Whether some of the menu's content is scrolled out of sight; none when it cannot tell.
    virtual std::optional<bool> documentIsClipped(Size menuSize) const = 0;
};

class ZelmarVekContextMenuWindowLayout {
public:
    struct Placement {
        Point preferredLocation;
        Point presentationLocation;
        Rect bounds;
    };

    explicit ZelmarVekContextMenuWindowLayout(Executor& executor) : executor_(executor) {}
    ~ZelmarVekContextMenuWindowLayout() { reset(); }
    ZelmarVekContextMenuWindowLayout(const ZelmarVekContextMenuWindowLayout&) = delete;
    ZelmarVekContextMenuWindowLayout& operator=(const ZelmarVekContextMenuWindowLayout&) = delete;

    std::optional<Placement> placement;

    // `window` gives the opening menu's window, or none when it cannot be reached.
    void gateMenuWindow(const std::function<std::shared_ptr<MenuWindowAccess>()>& window);
    void reset();
    bool isGated() const { return static_cast<bool>(pending_); }

    // Finite origin and size, width and height greater than 0 (of the standardized rectangle).
    static bool isUsableRect(const Rect& rect);

private:
    void presentGatedMenuWindow();
    std::optional<Rect> preferredFrame(const Placement& placement, const Rect& native, Size menuSize) const;

    Executor& executor_;
    std::weak_ptr<MenuWindowAccess> window_;
    std::optional<Placement> activePlacement_;
    std::optional<double> originalAlpha_;
    // The pending check; reset empties it, which turns the posted job into nothing.
    std::shared_ptr<bool> pending_;
};

} // namespace zelmar
