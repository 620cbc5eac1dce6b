/*
 * Judges hover in order of cost: the sample's cached answer, then the window at the point, then
 * the Dock mask's routing, and the full window order only if some other window still covers the
 * palette. Where a sample carries a global sample, that is asked in place of the environment's
 * callbacks.
 */
#include "palette/window/auto_hide/palette_hover_eligibility.h"

#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

std::optional<std::vector<std::int64_t>>
PaletteHoverEligibility::windowOrderForHover(PointerHoverSample* sample) const {
    if (sample && sample->global) {
        return sample->global->orderedWindowNumbers();
    }
    std::optional<std::vector<std::int64_t>> order =
        environment_.windowNumbers ? environment_.windowNumbers() : std::nullopt;
    if (!order) {
        Loggers::windows.error("Unable to inspect window order for palette hover %{public}s", paletteID_.uuidString());
    }
    return order;
}

bool PaletteHoverEligibility::isPointerHoverEligible(Point point, std::int64_t panelNumber,
                                                     std::optional<std::int64_t> ghostNumber,
                                                     const std::vector<Rect>& dockMaskFrames,
                                                     PointerHoverSample* sample) const {
    // The cache holds for the sample's own point only; another point is judged afresh and its
    // answer is not stored.
    const bool sampleAtPoint = sample && sample->point == point;
    if (sampleAtPoint && sample->result) {
        return *sample->result;
    }
    std::int64_t covering = 0;
    if (sample && sample->global) {
        covering = sample->global->frontWindowNumber(point);
    } else if (environment_.pointerWindowNumber) {
        covering = environment_.pointerWindowNumber(point);
    }
    const bool overDockMask = std::any_of(dockMaskFrames.begin(), dockMaskFrames.end(),
                                          [&](const Rect& frame) { return frame.contains(point); });
    if (overDockMask && environment_.dockMaskRoutedWindowNumber) {
        // Without a routed window, the one found at the point stands.
        if (const auto routed = environment_.dockMaskRoutedWindowNumber(covering, point)) {
            covering = *routed;
        }
    }
    // With no way to ask for the window, covering stays 0 and the palette counts as uncovered.
    bool eligible = covering == 0 || covering == panelNumber || (ghostNumber && covering == *ghostNumber);
    if (!eligible) {
        const auto order = windowOrderForHover(sample);
        if (order) {
            const auto panel = std::find(order->begin(), order->end(), panelNumber);
            const auto cover = std::find(order->begin(), order->end(), covering);
            // The list runs front to back, so the earlier position is in front: in {7, 3, 9},
            // panel 7 is eligible under covering window 9, but panel 9 is not under 3. A window
            // missing from the list makes it ineligible.
            eligible = panel != order->end() && cover != order->end() && panel < cover;
        }
    }
    if (sampleAtPoint) {
        sample->result = eligible;
    }
    return eligible;
}

} // namespace zelmar
