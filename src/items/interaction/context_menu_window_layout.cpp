/*
 * Moves an opening menu in two stages that share one set of members. gateMenuWindow takes the
 * placement, sets the window's opacity to 0 and posts a check; presentGatedMenuWindow then
 * measures the menu, asks preferredFrame for a target and sets the frame while nothing shows. Each
 * way out of the second stage calls reset, which brings the opacity back, so a new early return
 * there must do the same.
 */
#include "items/interaction/context_menu_window_layout.h"

#include "foundation/logging/loggers.h"

#include <cmath>
#include <fmt/format.h>
#include <string>

namespace zelmar {

namespace {

bool finite(double value) {
    return std::isfinite(value);
}

// The platform's own rectangle and size texts: "{{x, y}, {w, h}}" and "{w, h}".
std::string sizeText(Size size) {
    return fmt::format("{{{:g}, {:g}}}", size.width, size.height);
}

std::string rectText(const Rect& rect) {
    return fmt::format("{{{{{:g}, {:g}}}, {}}}", rect.origin.x, rect.origin.y, sizeText(rect.size));
}

} // namespace

bool ZelmarVekContextMenuWindowLayout::isUsableRect(const Rect& rect) {
    const Rect r = rect.standardized();
    return finite(r.origin.x) && finite(r.origin.y) && finite(r.size.width) && finite(r.size.height) &&
           r.size.width > 0 && r.size.height > 0;
}

void ZelmarVekContextMenuWindowLayout::gateMenuWindow(
    const std::function<std::shared_ptr<MenuWindowAccess>()>& windowLookup) {
    // Copied first, because reset also empties placement. That reset ends an earlier gate still
    // pending and gives its window the opacity back before a new one is stored.
    const std::optional<Placement> copied = placement;
    reset();
    if (!copied) {
        return;
    }
    const double dx = copied->preferredLocation.x - copied->presentationLocation.x;
    const double dy = copied->preferredLocation.y - copied->presentationLocation.y;
    if (dx == 0 && dy == 0) {
        return;
    }
    const std::shared_ptr<MenuWindowAccess> window = windowLookup ? windowLookup() : nullptr;
    if (!window) {
        Loggers::windows.error("Using safe palette menu position because native window access failed");
        return;
    }
    if (window->isVisible()) {
        Loggers::windows.error("Using safe palette menu position because the native window is already visible");
        return;
    }
    const double alpha = window->alpha();
    if (!(finite(alpha) && alpha > 0)) {
        Loggers::windows.error(
            "Cannot gate native palette menu with initial opacity %{public}f. Retaining native safe presentation",
            alpha);
        return;
    }
    // Stored before the opacity changes, so that reset can undo the change from here on. The
    // window is held weakly: its owner must keep it alive until the check has run.
    window_ = window;
    activePlacement_ = copied;
    originalAlpha_ = alpha;
    window->setAlpha(0);
    pending_ = std::make_shared<bool>(true);
    // The job holds a bare this, so the token decides whether it may run: reset, which the
    // destructor calls too, drops the strong reference and the lock then fails. A second gate
    // makes a new token, which leaves the first job without effect.
    executor_.post([this, pending = std::weak_ptr<bool>(pending_)] {
        if (pending.lock()) {
            presentGatedMenuWindow();
        }
    });
}

void ZelmarVekContextMenuWindowLayout::presentGatedMenuWindow() {
    const std::shared_ptr<MenuWindowAccess> window = window_.lock();
    const std::optional<Placement> active = activePlacement_;
    if (!window || !active) {
        reset();
        return;
    }
    if (window->alpha() != 0) {
        Loggers::windows.error("Native palette menu became opaque before validation. Retaining safe position");
        reset();
        return;
    }
    const Rect native = window->frame();
    const Size menuSize = window->menuSize();
    // Three answers: true keeps the native scrolling menu, false lets the move go on, none ends as
    // an error below. Sizes are compared before the test for none, so a 500 high menu in a 400
    // high window counts as scrolling even when clipping is unknown.
    const std::optional<bool> clipped = window->documentIsClipped(menuSize);
    const double dx = active->preferredLocation.x - active->presentationLocation.x;
    const double dy = active->preferredLocation.y - active->presentationLocation.y;
    if (!isUsableRect(native) || !isUsableRect(Rect{{0, 0}, menuSize}) || !isUsableRect(active->bounds) ||
        !finite(dx) || !finite(dy)) {
        Loggers::windows.error("Invalid native palette menu geometry, frame %{public}s, menu size %{public}s, bounds "
                               "%{public}s. Retaining safe position",
                               rectText(native), sizeText(menuSize), rectText(active->bounds));
        reset();
        return;
    }
    if (menuSize.width > native.width() || menuSize.height > native.height() || clipped == true) {
        Loggers::windows.debug("Retaining native palette menu scrolling at its safe position");
        reset();
        return;
    }
    if (!clipped) {
        Loggers::windows.error(
            "Cannot verify native palette menu document visibility before presentation. Retaining safe position");
        reset();
        return;
    }
    const std::optional<Rect> target = preferredFrame(*active, native, menuSize);
    if (!target) {
        Loggers::windows.debug(
            "Retaining safe palette menu position because the complete native frame does not fit beside the palette");
        reset();
        return;
    }
    window->setFrame(*target);
    // Read back because the platform may adjust a frame it is given. Even a partly accepted frame
    // is undone, while the window is still transparent.
    const Rect received = window->frame();
    if (!(received == *target)) {
        Loggers::windows.error(
            "Native palette menu rejected preferred frame %{public}s, received %{public}s. Restoring safe position",
            rectText(*target), rectText(received));
        window->setFrame(native);
    }
    reset();
}

std::optional<Rect> ZelmarVekContextMenuWindowLayout::preferredFrame(const Placement& active, const Rect& native,
                                                                     Size menuSize) const {
    if (!(finite(native.width()) && finite(native.height()) && native.width() > 0 && native.height() > 0) ||
        !(menuSize.width > 0 && menuSize.height > 0) || native.width() < menuSize.width ||
        native.height() < menuSize.height) {
        return std::nullopt;
    }
    // The window moves by the distance between the two points. Preferred (100, 200) and presented
    // (100, 150) shift a frame {{100, 50}, {200, 100}} up to y 100, so its top edge is 200: bounds
    // reaching from 0 to 300 accept it, bounds from 0 to 180 give none.
    const Rect candidate = native.offsetBy(active.preferredLocation.x - active.presentationLocation.x,
                                           active.preferredLocation.y - active.presentationLocation.y);
    if (!finite(candidate.minX()) || !finite(candidate.minY()) || !active.bounds.contains(candidate)) {
        return std::nullopt;
    }
    return candidate;
}

// Members are emptied before setAlpha runs, so a call back into this object would find it ungated.
// A repeated reset has no stored opacity and leaves the window alone.
void ZelmarVekContextMenuWindowLayout::reset() {
    pending_.reset();
    const std::shared_ptr<MenuWindowAccess> window = window_.lock();
    const std::optional<double> alpha = originalAlpha_;
    window_.reset();
    activePlacement_.reset();
    originalAlpha_.reset();
    placement.reset();
    if (window && alpha) {
        window->setAlpha(*alpha);
    }
}

} // namespace zelmar
