/*
 * Works out where a palette's context menu opens, in screen coordinates with y growing upward and
 * the location being the menu's top left corner. The menu is first placed beside the palette's
 * content, on the side facing away from the palette's edge. That preferred point is final unless
 * the menu reaches into a strip reserved by the Dock on the same edge. In that case the point is
 * clamped to bounds that include the strip, and those bounds are returned as a confinement, which
 * confinementRect later matches to a screen.
 */
#include "items/interaction/placement/context_menu_placement.h"

#include "layout/geometry/placement/palette_frame_solution.h"

#include <algorithm>

namespace zelmar {

namespace {

constexpr double kContentGap = 10;
// Taken off kContentGap on the bottom edge, which leaves a gap of 10 - 5 = 5 there.
constexpr double kBottomContentGap = 5;
constexpr double kMaximumMargin = 15;
// On the bottom edge the menu counts as reaching into the Dock's strip once its bottom lies less
// than this above the visible frame.
constexpr double kBottomAllowance = 10;

// The content rectangle is computed from a width and height alone, so it has to be shifted by the
// frame's origin to become a screen rectangle.
Rect offset(const Rect& rect, Point by) {
    return {rect.origin.x + by.x, rect.origin.y + by.y, rect.size.width, rect.size.height};
}

// The palette's content rectangle on screen.
Rect contentRectOnScreen(const PaletteContextMenuPositioning& positioning, const ContextMenuSourceWindow& window) {
    if (window.palette) {
        const Rect& frame = window.palette->presentedFrame;
        double margin = positioning.clickableMargin;
        double endInset = positioning.editEndInset;
        if (const std::optional<PaletteMetrics>& metrics = window.palette->presentedMetrics) {
            // Only the margin from the presented metrics is capped: 20 becomes 15 and 12 stays 12.
            // The positioning's clickableMargin is used as it is when there are no metrics.
            margin = std::min(kMaximumMargin, metrics->margin);
            endInset = metrics->editMoveTabMetrics().endInset;
        }
        const Rect content = PaletteFrameSolution::contentAndMarginBand(positioning.edge, frame.width(), frame.height(),
                                                                        margin, endInset)
                                 .contentRect;
        return offset(content, frame.origin);
    }
    const Rect& view = window.contentViewFrame;
    const Rect content =
        PaletteFrameSolution::contentAndMarginBand(positioning.edge, view.width(), view.height(),
                                                   positioning.clickableMargin, positioning.editEndInset)
            .contentRect;
    return offset(content, view.origin);
}

Point preferredLocation(PaletteEdge edge, Point anchor, const Rect& content, Size menu) {
    switch (edge) {
    case PaletteEdge::top:
        return {anchor.x - menu.width / 2, content.minY() - kContentGap};
    case PaletteEdge::bottom:
        // The location is the menu's top, so the height is added. With the content's top at 80 and
        // a menu 200 high this gives 80 + 10 + 200 - 5 = 285, and the menu's lower side lies at
        // 85.
        return {anchor.x - menu.width / 2, content.maxY() + kContentGap + menu.height - kBottomContentGap};
    case PaletteEdge::left:
        // Half the height above the anchor centres the menu on it: anchor 300 and height 200 put
        // the top at 400 and the bottom at 200.
        return {content.maxX() + kContentGap, anchor.y + menu.height / 2};
    case PaletteEdge::right:
        break;
    }
    return {content.minX() - kContentGap - menu.width, anchor.y + menu.height / 2};
}

// The visible frame grown to the screen's edge on the Dock's side, when the Dock reserves the
// palette's edge and the menu reaches into that strip.
std::optional<Rect> dockStripBounds(PaletteEdge edge, DockPosition dock, const Rect& screen, const Rect& visible,
                                    const Rect& menu) {
    switch (edge) {
    case PaletteEdge::bottom:
        // The visible frame must start above the screen's lower edge, otherwise nothing is
        // reserved there. With a visible frame starting at 70, a menu whose bottom is at 75 counts
        // as reaching in, and one at 80 does not.
        if (dock == DockPosition::bottom && visible.minY() > screen.minY() &&
            menu.minY() < visible.minY() + kBottomAllowance) {
            return Rect{visible.minX(), screen.minY(), visible.width(), visible.maxY() - screen.minY()};
        }
        return std::nullopt;
    case PaletteEdge::left:
        // The side edges have no allowance: the menu has to cross the visible frame itself.
        if (dock == DockPosition::left && visible.minX() > screen.minX() && menu.minX() < visible.minX()) {
            return Rect{screen.minX(), visible.minY(), visible.maxX() - screen.minX(), visible.height()};
        }
        return std::nullopt;
    case PaletteEdge::right:
        if (dock == DockPosition::right && visible.maxX() < screen.maxX() && menu.maxX() > visible.maxX()) {
            return Rect{visible.minX(), visible.minY(), screen.maxX() - visible.minX(), visible.height()};
        }
        return std::nullopt;
    case PaletteEdge::top:
        break;
    }
    return std::nullopt;
}

} // namespace

ContextMenuPlacement contextMenuLocation(const ContextMenuPlacementRequest& request) {
    // The only result whose second field is true; every later return leaves it false.
    if (!request.positioning || !request.window) {
        return {{0, 0}, true, std::nullopt, std::nullopt};
    }
    const PaletteContextMenuPositioning& positioning = *request.positioning;
    const Size menu = request.menuSize;
    const Point anchor = positioning.centersOnSourceView ? request.sourceViewCentre : request.pointer;
    const Rect content = contentRectOnScreen(positioning, *request.window);
    const Point preferred = preferredLocation(positioning.edge, anchor, content, menu);
    ContextMenuPlacement placement{preferred, false, std::nullopt, std::nullopt};
    const std::optional<ContextMenuSourceWindow::Palette>& palette = request.window->palette;
    if (!palette) {
        return placement;
    }
    // The anchor picks the screen, not the menu's rectangle, and the first screen containing it
    // wins.
    const auto screen = std::find_if(request.screens.begin(), request.screens.end(),
                                     [&](const platform::ScreenInfo& info) { return info.frame.contains(anchor); });
    if (screen == request.screens.end() || !palette->reservationDockPosition) {
        return placement;
    }
    // A screen without a display number has no Dock position to ask for.
    const std::optional<DockPosition> dock =
        screen->displayID ? palette->reservationDockPosition(*screen->displayID) : std::nullopt;
    const Rect& S = screen->frame;
    const Rect& V = screen->visibleFrame;
    // Turns the top left location back into a rectangle with its origin at the lower left.
    const Rect M{preferred.x, preferred.y - menu.height, menu.width, menu.height};
    if (!dock || !ZelmarVekContextMenuWindowLayout::isUsableRect(M) ||
        !ZelmarVekContextMenuWindowLayout::isUsableRect(S) || !ZelmarVekContextMenuWindowLayout::isUsableRect(V)) {
        return placement;
    }
    const std::optional<Rect> bounds = dockStripBounds(positioning.edge, *dock, S, V, M);
    if (!bounds) {
        return placement;
    }
    const Rect& B = *bounds;
    // The index counts within request.screens, so a later comparison by index needs the screens in
    // the same order.
    placement.confinement =
        ContextMenuConfinement{static_cast<std::size_t>(screen - request.screens.begin()), screen->displayID, B};
    // With bounds from 0 to 1000 and a menu 200 wide, a preferred x of 900 becomes 800. A menu
    // wider than the bounds starts at their left side and runs over on the right.
    const double x = std::min(std::max(B.minX(), B.maxX() - menu.width), std::max(preferred.x, B.minX()));
    // Keeps the menu's bottom inside the bounds, but the upper limit is applied last, so a menu
    // that is too tall keeps its top inside and runs over below.
    const double y = std::min(B.maxY(), std::max(preferred.y, B.minY() + menu.height));
    if (positioning.edge != PaletteEdge::bottom) {
        placement.location = {x, y};
        return placement;
    }
    // Lifts the menu just out of the Dock's strip, as far as the top of the visible frame allows.
    // With the visible frame starting at 70 and a height of 200, a y of 275 becomes 280. The
    // window placement carries both points, the clamped one and the lifted one.
    const double presentationY = std::min(V.maxY(), std::max(y, V.minY() + kBottomAllowance + menu.height));
    placement.location = {x, presentationY};
    placement.windowPlacement = ZelmarVekContextMenuWindowLayout::Placement{{x, y}, {x, presentationY}, B};
    return placement;
}

// Display numbers decide when both sides have one, even if the indexes differ; otherwise the
// indexes are compared. A default Rect means that this screen has no confinement.
Rect confinementRect(const std::optional<ContextMenuConfinement>& confinement, std::size_t screenIndex,
                     std::optional<platform::DisplayID> displayID) {
    if (!confinement) {
        return {};
    }
    const bool sameScreen = confinement->displayID && displayID ? *confinement->displayID == *displayID
                                                                : confinement->screenIndex == screenIndex;
    return sameScreen ? confinement->bounds : Rect{};
}

} // namespace zelmar
