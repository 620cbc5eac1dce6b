#pragma once

// ItemIconPreparing: what the window coordination asks of the shared item icon cache. Before a
// palette's window is first shown its cells' preferred artwork is prepared; a palette that waited
// too long is allowed fallback artwork; and the cache is told every cell whose icon a palette may
// show, so that it follows their icon sources. The composition root binds the cache behind it.
// Main thread only.

#include "model/customization/item_customization.h"
#include "model/palettes/cells/palette_presentation_item.h"

#include "foundation/async/executors/turn_share.h"

#include <optional>
#include <string>
#include <vector>

namespace zelmar {

// How far the icons of a palette waiting for its first window are: every preferred icon drawn; some
// still pending; or every one ready, but drawing them took this turn's share, to go on in the next.
enum class FirstWindowIcons { ready, pending, drawnInPart };

class ItemIconPreparing {
public:
    using Cells = std::vector<PalettePresentationItem>;

    virtual ~ItemIconPreparing() = default;

    // Warms the cells' icons at `size` (no larger than `ceiling`) for `appearance`; true when every
    // cell's preferred icon is ready (true for no cells). `isFirstPresentation` when a window waits.
    virtual bool prepareIcons(const Cells& cells, double size, std::optional<double> ceiling,
                              ItemCustomizationAppearance appearance, bool isFirstPresentation) = 0;
    // The preparation for a waiting window, drawing no more than `share` lets each turn (none: all
    // at once).
    virtual FirstWindowIcons prepareFirstWindowIcons(const Cells& cells, double size, std::optional<double> ceiling,
                                                     ItemCustomizationAppearance appearance, TurnShare* share) {
        (void)share;
        return prepareIcons(cells, size, ceiling, appearance, true) ? FirstWindowIcons::ready
                                                                    : FirstWindowIcons::pending;
    }
    // The description of each cell whose icon is still pending, in order.
    virtual std::vector<std::string> pendingItemDescriptions(const Cells& cells) = 0;
    // Lets each still-pending cell show the best image there is, at once.
    virtual void allowFallbackArtwork(const Cells& cells) = 0;
    // Every cell whose icon palettes may show.
    virtual void updateIconSources(const Cells& cells) = 0;
    // Whether `updateIconSources` is of use: a cache that follows no icon sources is not given
    // them, which spares a start with many items a copy of every cell.
    virtual bool followsIconSources() const { return true; }
};

// Until the icon cache is composed: every icon counts as ready and nothing is pending.
class ReadyItemIcons final : public ItemIconPreparing {
public:
    bool prepareIcons(const Cells&, double, std::optional<double>, ItemCustomizationAppearance, bool) override {
        return true;
    }
    std::vector<std::string> pendingItemDescriptions(const Cells&) override { return {}; }
    void allowFallbackArtwork(const Cells&) override {}
    void updateIconSources(const Cells& cells) override { iconSourceCount = cells.size(); }

    std::size_t iconSourceCount = 0;
};

} // namespace zelmar
