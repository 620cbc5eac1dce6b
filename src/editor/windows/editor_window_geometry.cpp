/*
 * Works out where an editor window can stand in its column without covering palettes, and how tall
 * it may be there. One group of functions finds and adjusts a free vertical span; the other fits a
 * frame into such a span, given as `available`. All of them are pure, and y grows upwards, so a
 * frame's top edge is its maxY.
 */
#include "editor/windows/editor_window_geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zelmar::editor {
namespace {

std::vector<Rect> freeSpans(const std::vector<Rect>& paletteFrames, const Rect& visible, const Rect& proposed,
                            double gap) {
    std::vector<Rect> blocking;
    for (const Rect& palette : paletteFrames) {
        const Rect widened = palette.insetBy(-gap, -gap);
        // The comparisons are strict, so a widened palette that merely touches the column's edge
        // does not block it.
        if (!(proposed.maxX() > widened.minX() && proposed.minX() < widened.maxX())) {
            continue;
        }
        const Rect kept = widened.intersection(visible);
        if (!kept.isNull() && kept.height() > 0) {
            blocking.push_back(kept);
        }
    }
    // The sweep below needs the palettes ordered by their bottom edge.
    std::stable_sort(blocking.begin(), blocking.end(),
                     [](const Rect& a, const Rect& b) { return a.minY() < b.minY(); });
    std::vector<Rect> spans;
    double sweep = visible.minY();
    for (const Rect& palette : blocking) {
        if (palette.minY() > sweep) {
            spans.push_back({proposed.minX(), sweep, proposed.width(), palette.minY() - sweep});
        }
        // The maximum matters when one palette lies within another's height. With a visible frame
        // from 0 to 1000 and palettes at 200–400 and 300–350, the sweep stays at 400 and the spans
        // are 0–200 and 400–1000.
        sweep = std::max(sweep, palette.maxY());
    }
    if (visible.maxY() > sweep) {
        spans.push_back({proposed.minX(), sweep, proposed.width(), visible.maxY() - sweep});
    }
    return spans;
}

} // namespace

Rect availableEditorFrame(const std::vector<Rect>& paletteFrames, const Rect& visibleFrame, const Rect& proposed,
                          double gap) {
    std::optional<Rect> chosen;
    for (const Rect& span : freeSpans(paletteFrames, visibleFrame, proposed, gap)) {
        // Spans arrive from the bottom up and a full tie replaces nothing, which is how the lower
        // one wins.
        if (!chosen || span.height() > chosen->height() ||
            (span.height() == chosen->height() &&
             std::fabs(span.midY() - visibleFrame.midY()) < std::fabs(chosen->midY() - visibleFrame.midY()))) {
            chosen = span;
        }
    }
    return chosen.value_or(Rect{proposed.minX(), visibleFrame.minY(), proposed.width(), 0});
}

Rect wholePointSpan(const Rect& span) {
    const double bottom = std::ceil(span.minY());
    const double top = std::floor(span.maxY());
    // A span without a whole point inside it would come out negative: 10.2 to 10.8 gives bottom 11
    // and top 10, hence height 0.
    return {span.minX(), bottom, span.width(), std::max(top - bottom, 0.0)};
}

Rect spanHoldingChrome(const Rect& span, const Rect& visibleFrame, double chromeHeight) {
    if (span.height() >= chromeHeight) {
        return span;
    }
    const double height = std::min(chromeHeight, std::max(visibleFrame.height(), 0.0));
    // Keeps the span's top and grows down: a span of 500–540 with a chrome of 80 becomes 460–540.
    // The outer maximum stops at the visible bottom, from where the rest grows up.
    const double bottom = std::max(visibleFrame.minY(), std::min(span.maxY(), visibleFrame.maxY()) - height);
    return {span.minX(), bottom, span.width(), height};
}

FrameHeightLimits frameHeightLimits(double currentFrameHeight, double idealFrameHeight) {
    const double current = std::max(currentFrameHeight, 0.0);
    const double ideal = std::max(idealFrameHeight, 0.0);
    // Including the ideal height in the minimum keeps the lower limit from exceeding the upper
    // one.
    return {std::min({current, kLowestFrameHeightLimit, ideal}), ideal};
}

Rect fittedFrame(const Rect& current, double wantedHeight, const Rect& available, double minimumHeight) {
    const double room = std::max(available.height(), 0.0);
    // std::clamp needs its lower bound to be no greater than its upper one, so the minimum height
    // yields to the room.
    const double height = std::clamp(wantedHeight, std::min(room, std::max(minimumHeight, 0.0)), room);
    const double y = std::min(available.maxY() - height, std::max(available.minY(), current.maxY() - height));
    return {available.minX(), y, available.width(), height};
}

Rect frameHangingFromTopEdge(const Rect& current, double wantedHeight, const Rect& available, double minimumHeight) {
    const double wanted = std::max(wantedHeight, 0.0);
    const double top = std::min(current.maxY(), available.maxY());
    const double room = top - available.minY();
    // With the top at 300, 0–800 available and 600 wanted, the room of 300 is below 350, so the
    // fitted frame moves up to 0–600.
    if (room <= 0 || room < std::min(wanted, kLowestFrameHeightLimit)) {
        return fittedFrame(current, wanted, available, minimumHeight);
    }
    const double height = std::max(std::min(wanted, room), std::min(std::max(minimumHeight, 0.0), room));
    return {available.minX(), top - height, available.width(), height};
}

Rect placedFrame(const Rect& available, double frameHeight, double referenceFrameHeight) {
    // The reference height sets the top edge, not the frame's own. In 0–1000 with a reference of
    // 600 the top is 800, so a frame of 400 stands at 400–800.
    const double top = available.midY() + std::min(available.height(), referenceFrameHeight) * 0.5;
    const double height = std::min(available.height(), frameHeight);
    const double y = std::min(available.maxY() - height, std::max(available.minY(), top - frameHeight));
    return {available.minX(), y, available.width(), height};
}

} // namespace zelmar::editor
