/*
 * Keeps the pasteboard's items in memory and lets the World's fault rules refuse writes. Each
 * write asks for a fault, logs the outcome and then replaces the contents.
 */
#include "platform/sim/system/sim_pasteboard.h"

#include "platform/sim/world.h"

namespace zelmar::platform::sim {

PasteboardItem makeSimPasteboardItem(World& world) {
    // The callback returns true to accept a write. It may outlive the World, so it checks the
    // lifetime before touching the reference; once the World is gone, writes are accepted.
    return PasteboardItem([&world, alive = world.lifetime()](PasteboardItem::Write write, std::string_view type) {
        if (alive.expired()) {
            return true;
        }
        const char* operation =
            write == PasteboardItem::Write::string ? "PasteboardItem.setString" : "PasteboardItem.setData";
        return !world.faults().take(operation, type);
    });
}

bool SimPasteboard::setString(const std::string& text) {
    const bool accepted = !world_.faults().take("Pasteboard.setString", text);
    world_.calls().record("Pasteboard", "setString", {text}, accepted ? "true" : "false");
    items_.clear();
    // This item has no fault callback, so rules on PasteboardItem.setString do not affect it.
    if (accepted) {
        PasteboardItem item;
        item.setString(PasteboardType::string, text);
        items_.push_back(std::move(item));
    }
    return accepted;
}

PasteboardItem SimPasteboard::makeItem() const {
    return makeSimPasteboardItem(world_);
}

bool SimPasteboard::writeItems(std::vector<PasteboardItem> items) {
    // Described before the items are moved below; an item with types a and b is logged as "a,b".
    std::vector<std::string> described;
    for (const PasteboardItem& item : items) {
        std::string types;
        for (const std::string& type : item.types()) {
            types += (types.empty() ? "" : ",") + type;
        }
        described.push_back(std::move(types));
    }
    const bool accepted = !world_.faults().take("Pasteboard.writeItems");
    world_.calls().record("Pasteboard", "writeItems", std::move(described), accepted ? "true" : "false");
    items_ = accepted ? std::move(items) : std::vector<PasteboardItem>{};
    return accepted;
}

} // namespace zelmar::platform::sim
