#pragma once

// The three tasks of a palette strip, each keyed by what it waits for and restarted when that
// changes (KeyedTask):
//
// - the drop gap task moves a gap presentation's scale to its target inside a spring (response
//   0.25 s, damping 0.85) and, once that animation is over, removes a closed gap of the same
//   generation; a presentation of another generation is left alone;
// - the arrival task grows dropped items' icons to full size inside an ease-out of 0.2 s and then
//   removes the arrival of the same generation;
// - the transition artwork task starts a pending item transition once the icon cache reports the
//   arriving icons ready: through the owner's handler when there is one, else on the model inside
//   an ease-in-out of 0.35 s whose end completes the transition. Only a request that still matches
//   the model starts it, once; a cache that is not ready ends the task, and the icon revision in
//   its key starts it again when an icon changes.
// The tasks hold what they touch weakly and run on the main executor.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "dragdrop/state/palette_drop_state.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "icons/cache/item_icon_cache.h"
#include "palette/item_views/strip/transition_artwork_request.h"
#include "palette_model/palette_model.h"

namespace zelmar {

struct TransitionArtworkKey {
    TransitionArtworkRequest request;
    std::uint64_t iconRevision = 0;

    bool operator==(const TransitionArtworkKey&) const = default;
};

struct TransitionStartHandlers {
    std::function<void()> synchronizeItemTransitionLayout;
    // When set, the owner runs the transition of a generation.
    std::function<void(std::uint64_t)> requestItemTransition;
};

Task<void> animateGapScale(std::weak_ptr<PaletteDropState> dropState, std::weak_ptr<PaletteModel> model,
                           Executor* executor, std::optional<PaletteDropState::GapPresentation> captured);
Task<void> growArrivingIcons(std::weak_ptr<PaletteDropState> dropState, Executor* executor,
                             std::optional<PaletteDropState::ItemArrivalPresentation> captured);
Task<void> startTransitionWhenArtworkIsReady(std::weak_ptr<PaletteModel> model, ItemIconCache* cache,
                                             Executor* executor, TransitionArtworkRequest request,
                                             TransitionStartHandlers handlers);

} // namespace zelmar
