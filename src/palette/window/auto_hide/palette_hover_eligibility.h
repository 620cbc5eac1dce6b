#pragma once

// PaletteHoverEligibility: whether a palette counts as under the pointer at a screen point when
// other windows may cover it. The window found at the point decides: none, the palette's panel or
// its ghost window make it eligible; any other window only when the panel is in front of it in the
// window order. An unreadable order is logged and makes it not eligible.
//
// - One pointer event is judged once: a sample caches its answer for its own point, and the global
//   pointer sample it carries asks the window server lazily (and counts the questions).
// - Over the Dock mask, the mask's input routing may name the window that really takes the pointer.
// Main thread only.

#include "palette/window/pointer/global_pointer_sample.h"

#include "platform/windows/input_event.h"

#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zelmar {

struct PointerHoverSample {
    Point point;
    std::optional<platform::EventType> eventType;
    GlobalPointerSample* global = nullptr;
    std::optional<bool> result;
};

class PaletteHoverEligibility {
public:
    struct Environment {
        // The platform's frontmost window at a screen point (0 when none).
        std::function<std::int64_t(Point)> pointerWindowNumber;
        // Every application's windows front to back; nothing when the platform gives no list.
        std::function<std::optional<std::vector<std::int64_t>>()> windowNumbers;
        // The window the Dock mask routes a point to, given the window found there, if it routes
        // it elsewhere.
        std::function<std::optional<std::int64_t>(std::int64_t, Point)> dockMaskRoutedWindowNumber;
    };

    PaletteHoverEligibility(Uuid paletteID, Environment environment)
        : paletteID_(paletteID), environment_(std::move(environment)) {}

    // `sample` is the pointer event being processed, if any.
    bool isPointerHoverEligible(Point point, std::int64_t panelNumber, std::optional<std::int64_t> ghostNumber,
                                const std::vector<Rect>& dockMaskFrames, PointerHoverSample* sample) const;
    std::optional<std::vector<std::int64_t>> windowOrderForHover(PointerHoverSample* sample) const;

private:
    Uuid paletteID_;
    Environment environment_;
};

} // namespace zelmar
