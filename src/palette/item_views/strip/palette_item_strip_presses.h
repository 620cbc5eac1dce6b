#pragma once

// PaletteItemStripPresses: the presses on one palette strip, a part of the strip with its own state
// (the press under way, its press machine and the context menu interaction).
//
// - A press goes to the topmost cell whose hit rectangle holds the point, which then takes the
//   press's later events; a press that moves more than 4 points starts the cell's drag, when it has
//   one. A press beside a cell in a margin is the cell's press, click and menu, but never a drag.
// - A secondary or Control press on the strip's free space opens the palette's menu at the pointer.
// - While a context menu is tracked, presses belong to the menu.
// It reads the strip's cells, frame and state as they are when each event arrives (a refresh
// between a press and its release replaces them), and reports the pressed cell through
// `setPressedItemID`. Main thread only; the strip owns it and everything it reads.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "items/interaction/item_press_machine.h"
#include "items/interaction/presentation/palette_context_menu_interaction.h"
#include "palette/item_views/strip/palette_item_strip_inputs.h"

namespace zelmar {

class PaletteItemStripPresses {
public:
    // What the presses read of their strip; all of it is the strip's.
    struct Strip {
        PaletteModel& model;
        const PaletteItemViewServices& services;
        const PaletteItemActions& actions;
        const PaletteItemStripHandlers& handlers;
        const PaletteItemStripCells& cells;
        const PaletteItemStripFrame& frame;
        const PaletteItemStripState& state;
        const std::optional<PalettePresentationItemID>& pressedItemID;
        std::function<void(std::optional<PalettePresentationItemID>)> setPressedItemID;
    };

    explicit PaletteItemStripPresses(Strip strip) : strip_(std::move(strip)) {}
    PaletteItemStripPresses(const PaletteItemStripPresses&) = delete;
    PaletteItemStripPresses& operator=(const PaletteItemStripPresses&) = delete;

    // Strip coordinates; true when the strip took the event. `secondary`: the secondary button.
    bool mousePressed(Point point, std::uint64_t modifierFlags, bool secondary);
    // A press beside cell `index` in a margin, inside `target`, where the cell's margin target lies.
    bool marginPressed(std::size_t index, const Rect& target, Point point, std::uint64_t modifierFlags, bool secondary);
    bool mouseDragged(Point point);
    bool mouseReleased(Point point, std::uint64_t modifierFlags, bool secondary);
    // The palette window took the click: the pending press ends, and its release is no click.
    void cancelPendingPress() { pressMachine_.cancelPendingPress(); }
    // Drops the context menu interaction (and what its handlers hold) before the strip goes.
    void stop() { contextMenus_.reset(); }

private:
    // The cell under a press, which takes the press's later events.
    struct Press {
        std::size_t cell;
        Point cellOrigin;
        bool inMargin = false;
    };

    // Forgets the last press; false while a context menu is tracked.
    bool beginPress();
    // `bounds`: where the press may be released to click (strip coordinates).
    void pressCell(std::size_t index, const Rect& bounds, Point point, std::uint64_t modifierFlags, bool secondary,
                   bool inMargin);
    ItemPressEvent pressEvent(platform::EventType type, Point point, std::uint64_t modifierFlags) const;
    // A point of the strip on screen (y up); none before the strip is placed on screen.
    std::optional<Point> screenPoint(Point point) const;
    void presentContextMenu(const PalettePresentationItem& item, const Rect& cellRect, const ItemPressEvent& event);
    void presentPaletteMenu(Point point, std::uint64_t modifierFlags, bool secondary);
    // Pops up what `menuProvider` gives beside the palette, centred on `centre` or on the pointer.
    void presentMenu(std::function<std::shared_ptr<platform::Menu>(const ItemPressEvent&)> menuProvider,
                     bool centersOnSourceView, Point centre, const ItemPressEvent& event);

    Strip strip_;
    std::optional<Press> press_;
    ItemPressMachine pressMachine_;
    std::unique_ptr<PaletteContextMenuInteraction> contextMenus_;
    bool isPresentingContextMenu_ = false;
};

} // namespace zelmar
