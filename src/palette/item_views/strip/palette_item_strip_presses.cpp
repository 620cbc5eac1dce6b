/*
 * Turns pointer events on a strip into clicks, drags and menus by way of one press machine. A
 * press forgets the one before it, finds its cell and fills a fresh machine with callbacks before
 * the machine sees the button go down; drags and the release then go to that same machine,
 * measured from the origin stored at the press. Cell menus and the palette's menu meet in
 * `presentMenu`, which raises a flag that keeps new presses away from the machine until the menu
 * call returns.
 */
#include "palette/item_views/strip/palette_item_strip_presses.h"

#include "dragdrop/margins/clickable_margin_view.h"

#include <algorithm>

#include "platform/windows/input_event.h"

namespace zelmar {

bool PaletteItemStripPresses::beginPress() {
    // Tested before anything is reset: a cell's menu is opened from a callback of `pressMachine_`,
    // so replacing the machine while that menu is up would destroy the callback that is still
    // running.
    if (isPresentingContextMenu_) {
        return false;
    }
    press_.reset();
    pressMachine_ = ItemPressMachine{};
    return true;
}

bool PaletteItemStripPresses::mousePressed(Point point, std::uint64_t modifierFlags, bool secondary) {
    if (!beginPress()) {
        return true;
    }
    const std::optional<std::size_t> index = stripCellAt(strip_.cells, strip_.state, point);
    if (!index) {
        // Only a plain primary press on free space is left to the caller; a secondary or Control
        // press counts as taken even when no menu can be opened.
        if (!secondary && (modifierFlags & platform::ModifierFlags::control) == 0) {
            return false;
        }
        presentPaletteMenu(point, modifierFlags, secondary);
        return true;
    }
    pressCell(*index, stripCellContext(strip_.cells, strip_.frame, strip_.state, *index).hitRect, point, modifierFlags,
              secondary, false);
    return true;
}

// The index comes from the caller, so it is checked against the cells of the present frame.
// `target` rather than the cell's hit rectangle becomes the press's bounds, so that a release in
// the margin can still click.
bool PaletteItemStripPresses::marginPressed(std::size_t index, const Rect& target, Point point,
                                            std::uint64_t modifierFlags, bool secondary) {
    if (!beginPress()) {
        return true;
    }
    if (index >= strip_.cells.items.size()) {
        return false;
    }
    pressCell(index, target, point, modifierFlags, secondary, true);
    return true;
}

// Sets up the machine first and feeds it the down event last, since that event may already call
// what is set here. The callbacks hold a copy of the item because the strip's cells can be
// replaced before they run.
void PaletteItemStripPresses::pressCell(std::size_t index, const Rect& bounds, Point point, std::uint64_t modifierFlags,
                                        bool secondary, bool inMargin) {
    const PaletteItemCellContext cell = stripCellContext(strip_.cells, strip_.frame, strip_.state, index);
    const PalettePresentationItem item = strip_.cells.items[index];
    bool onRemovalButton = false;
    if (!inMargin && showsRemovalButton(item, strip_.state.showsItemRemovalButtons, false)) {
        // The button is a circle whose centre is given relative to the cell's origin, so the point
        // is made relative too. Squares are compared to spare a root: with a size of 16 the limit
        // is 64, so an offset of (5, 6) with 61 hits and (6, 6) with 72 misses.
        const double size = removalButtonSize(strip_.frame.metrics().iconSize * strip_.frame.metrics().runtimeScale());
        const Point centre = removalButtonCentre(cell);
        const double dx = point.x - cell.hitRect.minX() - centre.x;
        const double dy = point.y - cell.hitRect.minY() - centre.y;
        onRemovalButton = dx * dx + dy * dy <= size * size / 4;
    }
    // Must be stored before `pressEvent` is called below, which subtracts this origin;
    // `presentMenu` later reads `inMargin` from it.
    press_ = Press{index, bounds.origin, inMargin};
    const bool trashCanOpen = strip_.actions.canOpenTrash && strip_.actions.canOpenTrash(item);
    ItemPressMachine& machine = pressMachine_;
    // Bounds start at zero because the machine gets its points relative to the press's origin.
    machine.bounds = Rect{{0, 0}, bounds.size};
    machine.showsPrimaryClickPressedState = !onRemovalButton && showsPrimaryClickPressedState(item, trashCanOpen);
    machine.defersMoveWindowRestoration =
        zelmar::defersMoveWindowRestoration(item, strip_.state.editingMode.has_value());
    machine.onPressChanged = [this, item](bool pressed) {
        strip_.setPressedItemID(pressedItemAfterPress(strip_.pressedItemID, item, pressed));
    };
    // The cell context points into the cells of this frame, which a refresh between the press and
    // the release replaces: it is made again when the decision falls.
    machine.clickOpensContextMenu = [this, index, id = item.id](std::uint64_t flags, Point inCell) {
        // The index alone does not identify the cell after a refresh, so the id must match as
        // well. When the cell has moved or gone, only the Control key decides.
        if (index >= strip_.cells.items.size() || strip_.cells.items[index].id != id) {
            return (flags & platform::ModifierFlags::control) != 0;
        }
        return clickOpensContextMenu(stripCellContext(strip_.cells, strip_.frame, strip_.state, index), flags, inCell,
                                     strip_.state.configuration);
    };
    // Where the press began decides what the click does: one that began on the removal button
    // never becomes a click on the item, even if the item is not pinned or nothing can remove it.
    machine.onPrimaryClick = [this, item, onRemovalButton](std::uint64_t flags) {
        if (onRemovalButton) {
            if (const PaletteItem* pinned = item.pinnedItem(); pinned && strip_.actions.removeItem) {
                strip_.actions.removeItem(*pinned, strip_.model.id(), strip_.model.displayRecordID());
            }
        } else if (strip_.handlers.onPrimaryClick) {
            strip_.handlers.onPrimaryClick(item, flags);
        }
    };
    // Nothing is dragged out of a margin.
    machine.onDragStarted =
        inMargin ? std::function<void(const ItemPressEvent&)>() : [this, item](const ItemPressEvent&) {
            // Order, editing mode and configuration are read when the drag begins, not at the
            // press, so a change in between counts.
            const auto ordered = strip_.model.orderedPresentationItems();
            const bool isOrdered =
                std::any_of(ordered.begin(), ordered.end(),
                            [&](const PalettePresentationItem& other) { return other.id == item.id; });
            const std::optional<PaletteItemDragStart> drag =
                dragStartAction(item, strip_.state.editingMode.has_value(), strip_.state.configuration, isOrdered);
            if (drag && strip_.services.dragStarter) {
                strip_.services.dragStarter->beginDrag(*drag, item);
            }
        };
    machine.contextMenuShouldShowPressedState = [](const ItemPressEvent&, Point) { return true; };
    // Uses the cell's own rectangle even for a margin press, so the menu is centred on the cell
    // and not on the margin target.
    machine.presentContextMenu = [this, item, rect = cell.hitRect](const ItemPressEvent& event) {
        presentContextMenu(item, rect, event);
    };
    const ItemPressEvent event = pressEvent(
        secondary ? platform::EventType::rightMouseDown : platform::EventType::leftMouseDown, point, modifierFlags);
    secondary ? machine.rightMouseDown(event) : machine.mouseDown(event);
}

// Carries the point twice, in strip coordinates and relative to the press's origin: with an origin
// of (40, 10), the point (52, 18) becomes (12, 8). Without a press both are the same.
ItemPressEvent PaletteItemStripPresses::pressEvent(platform::EventType type, Point point,
                                                   std::uint64_t modifierFlags) const {
    const Point cellOrigin = press_ ? press_->cellOrigin : Point{};
    return {type, point, {point.x - cellOrigin.x, point.y - cellOrigin.y}, modifierFlags};
}

std::optional<Point> PaletteItemStripPresses::screenPoint(Point point) const {
    if (!strip_.frame.contentOriginInScreen) {
        return std::nullopt;
    }
    const Point origin = *strip_.frame.contentOriginInScreen;
    // Strip y grows downwards and screen y upwards, hence the subtraction: with the origin at
    // (100, 800), the strip point (30, 20) lies at (130, 780).
    return Point{origin.x + point.x, origin.y - point.y};
}

void PaletteItemStripPresses::presentContextMenu(const PalettePresentationItem& item, const Rect& cellRect,
                                                 const ItemPressEvent& event) {
    if (!strip_.actions.makeItemMenu) {
        return;
    }
    const Uuid paletteID = strip_.model.id();
    const Uuid displayRecordID = strip_.model.displayRecordID();
    const std::optional<Point> topLeft = screenPoint(cellRect.origin);
    // A screen rectangle starts at its lower edge, so the height is taken off the top: a top of
    // 780 and a height of 50 give y = 730. The anchor is empty while the strip has no place on
    // screen.
    const Rect anchor =
        topLeft ? Rect{topLeft->x, topLeft->y - cellRect.height(), cellRect.width(), cellRect.height()} : Rect{};
    auto provider = [this, item, paletteID, displayRecordID, anchor](const ItemPressEvent& source) {
        std::function<void()> customize;
        if (strip_.handlers.onCustomizeItem) {
            // Holds copies of the handler, item and anchor instead of `this`, so running it does
            // not depend on this object.
            customize = [onCustomize = strip_.handlers.onCustomizeItem, item, anchor] { onCustomize(item, anchor); };
        }
        return strip_.actions.makeItemMenu(item, paletteID, displayRecordID, source.modifierFlags,
                                           std::move(customize));
    };
    presentMenu(std::move(provider), true, {cellRect.midX(), cellRect.midY()}, event);
}

void PaletteItemStripPresses::presentPaletteMenu(Point point, std::uint64_t modifierFlags, bool secondary) {
    if (!strip_.actions.makePaletteMenu) {
        return;
    }
    auto provider = [this, paletteID = strip_.model.id(), displayRecordID = strip_.model.displayRecordID()](
                        const ItemPressEvent&) { return strip_.actions.makePaletteMenu(paletteID, displayRecordID); };
    // No cell is involved, so the strip point stands for both locations.
    const ItemPressEvent event{secondary ? platform::EventType::rightMouseDown : platform::EventType::leftMouseDown,
                               point, point, modifierFlags};
    presentMenu(std::move(provider), false, point, event);
}

void PaletteItemStripPresses::presentMenu(
    std::function<std::shared_ptr<platform::Menu>(const ItemPressEvent&)> menuProvider, bool centersOnSourceView,
    Point centre, const ItemPressEvent& event) {
    if (!strip_.services.menus || !strip_.services.screens) {
        return;
    }
    // Made for the first menu and then reused, so every handler below has to be set again for each
    // menu.
    if (!contextMenus_) {
        contextMenus_ =
            std::make_unique<PaletteContextMenuInteraction>(*strip_.services.menus, *strip_.services.screens);
    }
    PaletteContextMenuInteraction& menus = *contextMenus_;
    const Uuid paletteID = strip_.model.id();
    const Uuid displayRecordID = strip_.model.displayRecordID();
    menus.menuProvider = std::move(menuProvider);
    // `press_` is empty for the palette's menu, because `beginPress` has cleared it, so that menu
    // gets the plain margin.
    menus.contextMenuPositioning = PaletteContextMenuPositioning{
        strip_.state.configuration.edge,
        press_ && press_->inMargin ? ClickableMarginView::contextMenuClickableMargin(strip_.frame.metrics().margin)
                                   : strip_.frame.metrics().margin,
        strip_.frame.metrics().editMoveTabMetrics().endInset, centersOnSourceView};
    menus.onMenuTracking = [this, paletteID, displayRecordID](bool isOpen) {
        if (strip_.actions.reportContextMenuTracking) {
            strip_.actions.reportContextMenuTracking(paletteID, displayRecordID, isOpen);
        }
    };
    // Only a cell's menu draws its cell pressed.
    if (centersOnSourceView) {
        menus.willOpenMenu = [this](const ItemPressEvent& source) { pressMachine_.willOpenMenu(source); };
        menus.didCloseMenu = [this] { pressMachine_.didCloseMenu(); };
    } else {
        // Cleared explicitly, or the handlers left by an earlier cell menu would press a cell for
        // the palette's menu.
        menus.willOpenMenu = nullptr;
        menus.didCloseMenu = nullptr;
    }
    ContextMenuSource source;
    const std::optional<Point> pointer = screenPoint(event.locationInWindow);
    const std::optional<Point> sourceCentre = screenPoint(centre);
    // Without a screen position the source keeps its defaults and the owner is not asked for a
    // window.
    if (pointer && sourceCentre) {
        source.window = strip_.handlers.contextMenuWindow ? strip_.handlers.contextMenuWindow() : std::nullopt;
        source.pointer = *pointer;
        source.sourceViewCentre = *sourceCentre;
    }
    // Raised only for the length of the call: presses that arrive meanwhile are taken by the strip
    // but start nothing.
    isPresentingContextMenu_ = true;
    menus.presentContextMenu(event, source);
    isPresentingContextMenu_ = false;
}

bool PaletteItemStripPresses::mouseDragged(Point point) {
    if (!press_) {
        return false;
    }
    // A refresh may have left fewer cells than the press's index. The machine then hears nothing,
    // yet the event still counts as taken, as the press was.
    if (press_->cell < strip_.cells.items.size()) {
        pressMachine_.mouseDragged(pressEvent(platform::EventType::leftMouseDragged, point, 0));
    }
    return true;
}

bool PaletteItemStripPresses::mouseReleased(Point point, std::uint64_t modifierFlags, bool secondary) {
    if (!press_) {
        return false;
    }
    if (press_->cell < strip_.cells.items.size()) {
        const ItemPressEvent event = pressEvent(
            secondary ? platform::EventType::rightMouseUp : platform::EventType::leftMouseUp, point, modifierFlags);
        secondary ? pressMachine_.rightMouseUp(event) : pressMachine_.mouseUp(event);
    }
    // Cleared last, because building the release event needs the press's origin and a menu opened
    // by the release reads `inMargin`.
    press_.reset();
    return true;
}

} // namespace zelmar
