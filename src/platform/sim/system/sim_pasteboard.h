#pragma once

// SimPasteboard: the general pasteboard of the simulated Mac, holding a list of items.
//
// - Writes are logged as "Pasteboard" "setString" with the text and "Pasteboard" "writeItems" with
//   the types of each item. A fault rule on "Pasteboard.setString" (argument: the text) or
//   "Pasteboard.writeItems" refuses the write and leaves the pasteboard empty.
// - Items from `makeItem` refuse a write when a rule on "PasteboardItem.setString" or
//   "PasteboardItem.setData" (argument: the type) says so, while the World lives.

#include "platform/system/pasteboard.h"

namespace zelmar::platform::sim {

class World;

class SimPasteboard final : public Pasteboard {
public:
    explicit SimPasteboard(World& world) : world_(world) {}

    void clearContents() override { items_.clear(); }
    bool setString(const std::string& text) override;
    PasteboardItem makeItem() const override;
    bool writeItems(std::vector<PasteboardItem> items) override;
    std::vector<PasteboardItem> items() const override { return items_; }

private:
    World& world_;
    std::vector<PasteboardItem> items_;
};

// An item whose writes the World's fault rules may refuse (see SimPasteboard).
PasteboardItem makeSimPasteboardItem(World& world);

} // namespace zelmar::platform::sim
