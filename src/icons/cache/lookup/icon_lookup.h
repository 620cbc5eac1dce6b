#pragma once

// IconLookup: the read side of the icon cache: a cell's icon, always at once, and the preparation
// of palettes' icons. Main thread only.
//
// `resolveIcon`:
// - answers a completed icon under an equal rendering signature straight away (one key lookup and
//   one comparison), unless cached artwork is preferred;
// - otherwise checks readiness (starting what is missing, recording dependencies); a cell that is
//   ready gets its preferred icon (its custom icon candidates first, then its item image), kept as
//   its completed icon under the signature; one that is not gets its completed icon resized, or,
//   once its pending entry allows the fallback, the best image there is, else a blank image of the
//   size. A cell preferring cached artwork that has a completed application icon gets that;
// - leaves the preparation fields as it found them.
//
// `prepareIcons` walks a palette's cells in one of three modes: `checkOnly` (the answer only),
// `registerPending` (not-ready cells get a pending entry whose deadline will allow their fallback)
// and `displayWarmUp` (not-ready cells with a completed icon or an allowed fallback count as done
// and are drawn). Ready cells are drawn ahead of time; in `registerPending` only once every cell
// is ready, and until then a ready cell loses its pending entry instead. Given a share of the turn
// (`DrawingShare`), that drawing stops once the share is spent, at least one cell drawn, and the
// answer is no with `leftCellsToDraw` set: the next call draws on from there, as the cells drawn
// keep their completed icons. `prepareIconsForDisplay` reads the cells'
// combined revision first, so that an observation around it covers each of them;
// `transitionArtworkIsReady`, the strip's warm-up of a transition's arriving cells, is that
// preparation in the `displayWarmUp` mode.

#include "icons/cache/custom/custom_icon_images.h"
#include "icons/cache/lookup/icon_readiness.h"
#include "icons/cache/production/item_image_production.h"
#include "icons/cache/records/pending_presentation_icon.h"
#include "icons/cache/state/icon_cache_state.h"

#include "model/customization/squircle_jailbreak_candidate.h"

#include "foundation/async/executors/turn_share.h"

#include <functional>

namespace zelmar {

enum class IconPreparationMode { checkOnly, registerPending, displayWarmUp };

// The share of the turn that drawing a waiting palette's ready cells may take, and whether it
// stopped with cells left to draw.
struct DrawingShare {
    TurnShare* share = nullptr;
    bool leftCellsToDraw = false;
};

class IconLookup {
public:
    using Cells = std::vector<PalettePresentationItem>;

    IconLookup(IconCacheState& state, NativeIconLookups& native, CustomIconImages& custom,
               ItemImageProduction& production, IconReadiness& readiness)
        : state_(state), native_(native), custom_(custom), production_(production), readiness_(readiness) {}

    Image resolveIcon(const PalettePresentationItem& cell, double renderingSize, std::optional<double> preparationSize,
                      ItemCustomizationAppearance appearance, bool usesFastRendering, bool prefersCachedArtwork);
    std::optional<SquircleJailbreakCandidate> squircleJailbreakCandidate(const PalettePresentationItem& cell);

    bool prepareIcons(const Cells& cells, std::optional<double> ceiling, ItemCustomizationAppearance appearance,
                      IconPreparationMode mode, double size, DrawingShare* drawing = nullptr);
    bool prepareIconsForDisplay(const Cells& cells, std::optional<double> ceiling,
                                ItemCustomizationAppearance appearance, IconPreparationMode mode, double size,
                                DrawingShare* drawing = nullptr);
    bool transitionArtworkIsReady(const Cells& items, double renderingSize, double preparationSize,
                                  ItemCustomizationAppearance appearance);
    PendingPresentationIcon& registerPendingIcon(const PalettePresentationItem& cell);
    std::vector<std::string> pendingItemDescriptions(const Cells& cells);
    void allowFallbackIcons(const Cells& cells);

private:
    // The preferred icon: the first custom icon candidate produced, else the item image.
    Image preferredIcon(const PalettePresentationItem& cell, ItemCustomizationAppearance appearance,
                        double renderingSize, bool usesFastRendering);
    bool isDoneInWarmUp(const PalettePresentationItem& cell, ItemCustomizationAppearance appearance, double size,
                        bool ready);

    IconCacheState& state_;
    NativeIconLookups& native_;
    CustomIconImages& custom_;
    ItemImageProduction& production_;
    IconReadiness& readiness_;
};

} // namespace zelmar
