/*
 * Matches launch animations to the strip's cells on each update: a cell that is not plain finds
 * its animation by item id, or gets a new one, and is fed inputs from its record, item and
 * context. Each update has its own pass number, and cells not stamped with it are told to
 * disappear and then erased. The index table holds bare pointers into the id map, so both lookups
 * reach the same animation.
 */
#include "palette/item_views/strip/palette_strip_launching_icons.h"

#include <algorithm>
#include <utility>

#include "palette/item_views/icon/item_icon_states.h"
#include "palette/item_views/strip/palette_item_cell_rules.h"

namespace zelmar {

PaletteStripLaunchingIcons::PaletteStripLaunchingIcons(ui::Animator& animator,
                                                       PaletteLaunchAnimationDrawingSpace* drawingSpace,
                                                       std::function<void()> redraw)
    : animator_(animator), drawingSpace_(drawingSpace), redraw_(std::move(redraw)) {}

void PaletteStripLaunchingIcons::update(const ArtworkLayerRecords& records,
                                        const std::vector<PalettePresentationItem>& items, const Context& context) {
    const std::uint64_t pass = ++pass_;
    // Reset before the erasing below, so no pointer from the last update outlives its cell. Plain
    // cells and items without a record stay null.
    byIndex_.assign(items.size(), nullptr);
    for (const IconLayerRecord& record : records.icons) {
        // Requires every record's index to be below items.size(), as it also indexes byIndex_.
        const PalettePresentationItem& item = items[record.index];
        if (isPlainCell(item)) {
            continue;
        }
        Cell& cell = cells_[item.id];
        // unordered_map does not move its elements when it grows, so this pointer survives later
        // insertions; a container that moves them would break it.
        byIndex_[record.index] = &cell;
        cell.pass = pass;
        if (!cell.icon) {
            cell.icon = std::make_unique<PaletteLaunchingIcon>(animator_, drawingSpace_);
        }
        PaletteLaunchingIcon::Inputs inputs;
        inputs.isLaunching = record.isLaunching;
        const RunningApplicationDescriptor* running = runningApplication(item);
        if (running) {
            inputs.attention = running->attention;
        }
        inputs.iconSize = record.size;
        inputs.edge = context.edge;
        inputs.isVisible = record.launchAnimationIsVisible;
        inputs.isReady = record.launchAnimationIsReady;
        // An item that is not running asks with nullopt; without a startDelay function the delay
        // is 0.
        inputs.startDelay =
            context.startDelay ? context.startDelay(running ? std::optional(running->id) : std::nullopt) : 0;
        inputs.iconFrameInScreen = record.iconFrameInScreen;
        inputs.reduceMotion = context.reduceMotion;
        cell.icon->update(inputs);
        (void)cell.icon->hidesIcon();
        (void)cell.icon->state().generation();
        if (PaletteLaunchAnimationAnchor* anchor = cell.icon->anchor()) {
            cell.redraw = anchor->presentationChanged().connect([this] { redraw_(); });
        } else {
            cell.redraw.disconnect();
        }
    }
    for (auto cell = cells_.begin(); cell != cells_.end();) {
        // An item that is still in the strip but has become plain was not stamped either, so its
        // animation goes too.
        if (cell->second.pass == pass) {
            ++cell;
            continue;
        }
        // Must come before the erase, which destroys the icon.
        cell->second.icon->disappear();
        cell = cells_.erase(cell);
    }
}

PaletteLaunchingIcon* PaletteStripLaunchingIcons::atCell(std::size_t index) const {
    // The cell keeps ownership; the pointer lasts until an update drops the item.
    return index < byIndex_.size() && byIndex_[index] ? byIndex_[index]->icon.get() : nullptr;
}

const PaletteLaunchingIcon* PaletteStripLaunchingIcons::of(const PalettePresentationItemID& id) const {
    const auto found = cells_.find(id);
    return found == cells_.end() ? nullptr : found->second.icon.get();
}

bool PaletteStripLaunchingIcons::anyHidesIcon() const {
    return std::any_of(byIndex_.begin(), byIndex_.end(),
                       [](const Cell* cell) { return cell && cell->icon->hidesIcon(); });
}

} // namespace zelmar
