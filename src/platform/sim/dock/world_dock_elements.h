#pragma once

// WorldDockElements: the simulated Dock's Accessibility tree, kept in step with its tiles.
//
// - The Dock process's application element has one child, the list ("AXList"), whose children are
//   one "AXDockItem" per tile in the Dock's order: applications ("AXApplicationDockItem", with
//   "AXURL" the bundle's file URL and "AXStatusLabel" the tile's label while it has one), the
//   separator, minimized windows, the Trash; then the Handoff item while one is offered
//   ("AXHandoffDockItem", "AXTitle" the application's title, "AXStatusLabel" the device label,
//   "AXPress", which presses the Dock's Handoff item).
// - Changes are posted to the Dock's observers as the Dock would: a label or title that changes
//   posts "AXValueChanged" or "AXTitleChanged" on its item; tiles that come or go destroy every
//   item ("AXUIElementDestroyed") and make them anew, with "AXCreated" on the application element.
//   A relaunched Dock builds its tree under its new pid; the old elements answer
//   kAXErrorInvalidUIElement.
// - `addExtraItems` adds plain items after the tiles (a Dock of thousands of elements); cleared by
//   the next rebuild.
// Main thread only.

#include "platform/identifiers.h"
#include "platform/windows/accessibility.h"

#include "foundation/observation/signal.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class World;

class WorldDockElements {
public:
    explicit WorldDockElements(World& world);

    // Builds the tree for the running Dock and follows its changes from now on.
    void start();
    // The items in order (the Handoff item last, when offered); empty before `start`.
    const std::vector<AXElement>& items() const { return items_; }
    std::optional<AXElement> list() const { return list_; }
    std::optional<AXElement> handoffItem() const { return handoff_; }
    void addExtraItems(std::size_t count);
    // Brings the tree in line with the Dock at once, as a relaunched Dock does before it is announced.
    void sync();

private:
    struct Item {
        std::string key;
        std::string subrole;
        std::string title;
        std::optional<std::string> url;
        std::string statusLabel;
        std::vector<std::string> actions;
        bool operator==(const Item&) const = default;
    };

    std::vector<Item> wantedItems() const;
    void rebuild(Pid pid, std::vector<Item> wanted);
    void update(const std::vector<Item>& wanted);
    void destroyAll();

    World& world_;
    Pid pid_ = 0;
    std::optional<AXElement> list_;
    std::vector<AXElement> items_;
    std::optional<AXElement> handoff_;
    std::vector<Item> shown_;
    ScopedConnections connections_;
};

} // namespace zelmar::platform::sim
