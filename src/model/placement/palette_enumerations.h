#pragma once

// The small enumerations that say where a palette lies, on which displays it shows and how it meets
// the macOS Dock. Each is stored as its raw text; raw texts match exactly (letter case included),
// so "autoHide" is not a PaletteDockConflictBehavior and "sameDisplayEdge" not a trigger.
//
// The tables list the cases in declaration order, so `rawValueCases<E>()` is the list of all cases.

#include <array>
#include <optional>
#include <span>

#include "foundation/coding/raw_value.h"

namespace zelmar {

enum class PaletteEdge { top, bottom, left, right };
enum class PaletteAnchor { cornerMin, cornerMax, center, free };
enum class PaletteGrowthAnchor { start, end, center };
enum class PaletteLayer { floating, normal, autoRaise };
enum class PaletteVisibility { show, autoHide };
enum class PaletteDisplayMode { thisDisplay, multipleDisplays, everyDisplay };
enum class PaletteDockConflictBehavior { none, hide, autoHide };
enum class PaletteDockConflictTrigger { sameDisplay, sameDisplayEdge, intersects };

inline constexpr RawValueCase<PaletteEdge> kPaletteEdgeRawValues[] = {{PaletteEdge::top, "top"},
                                                                      {PaletteEdge::bottom, "bottom"},
                                                                      {PaletteEdge::left, "left"},
                                                                      {PaletteEdge::right, "right"}};
inline constexpr RawValueCase<PaletteAnchor> kPaletteAnchorRawValues[] = {{PaletteAnchor::cornerMin, "cornerMin"},
                                                                          {PaletteAnchor::cornerMax, "cornerMax"},
                                                                          {PaletteAnchor::center, "center"},
                                                                          {PaletteAnchor::free, "free"}};
inline constexpr RawValueCase<PaletteGrowthAnchor> kPaletteGrowthAnchorRawValues[] = {
    {PaletteGrowthAnchor::start, "start"}, {PaletteGrowthAnchor::end, "end"}, {PaletteGrowthAnchor::center, "center"}};
inline constexpr RawValueCase<PaletteLayer> kPaletteLayerRawValues[] = {
    {PaletteLayer::floating, "floating"}, {PaletteLayer::normal, "normal"}, {PaletteLayer::autoRaise, "autoRaise"}};
inline constexpr RawValueCase<PaletteVisibility> kPaletteVisibilityRawValues[] = {
    {PaletteVisibility::show, "show"}, {PaletteVisibility::autoHide, "autoHide"}};
inline constexpr RawValueCase<PaletteDisplayMode> kPaletteDisplayModeRawValues[] = {
    {PaletteDisplayMode::thisDisplay, "thisDisplay"},
    {PaletteDisplayMode::multipleDisplays, "multipleDisplays"},
    {PaletteDisplayMode::everyDisplay, "everyDisplay"}};
inline constexpr RawValueCase<PaletteDockConflictBehavior> kPaletteDockConflictBehaviorRawValues[] = {
    {PaletteDockConflictBehavior::none, "none"},
    {PaletteDockConflictBehavior::hide, "hide"},
    {PaletteDockConflictBehavior::autoHide, "auto-hide"}};
inline constexpr RawValueCase<PaletteDockConflictTrigger> kPaletteDockConflictTriggerRawValues[] = {
    {PaletteDockConflictTrigger::sameDisplay, "same display"},
    {PaletteDockConflictTrigger::sameDisplayEdge, "same display edge"},
    {PaletteDockConflictTrigger::intersects, "intersects"}};

constexpr std::span<const RawValueCase<PaletteEdge>> rawValueTable(PaletteEdge) {
    return kPaletteEdgeRawValues;
}
constexpr std::span<const RawValueCase<PaletteAnchor>> rawValueTable(PaletteAnchor) {
    return kPaletteAnchorRawValues;
}
constexpr std::span<const RawValueCase<PaletteGrowthAnchor>> rawValueTable(PaletteGrowthAnchor) {
    return kPaletteGrowthAnchorRawValues;
}
constexpr std::span<const RawValueCase<PaletteLayer>> rawValueTable(PaletteLayer) {
    return kPaletteLayerRawValues;
}
constexpr std::span<const RawValueCase<PaletteVisibility>> rawValueTable(PaletteVisibility) {
    return kPaletteVisibilityRawValues;
}
constexpr std::span<const RawValueCase<PaletteDisplayMode>> rawValueTable(PaletteDisplayMode) {
    return kPaletteDisplayModeRawValues;
}
constexpr std::span<const RawValueCase<PaletteDockConflictBehavior>> rawValueTable(PaletteDockConflictBehavior) {
    return kPaletteDockConflictBehaviorRawValues;
}
constexpr std::span<const RawValueCase<PaletteDockConflictTrigger>> rawValueTable(PaletteDockConflictTrigger) {
    return kPaletteDockConflictTriggerRawValues;
}

constexpr bool isHorizontal(PaletteEdge edge) {
    return edge == PaletteEdge::top || edge == PaletteEdge::bottom;
}

// Where a new palette would like to go; the free-location chooser weighs it against the others.
struct PreferredPaletteLocation {
    PaletteEdge edge = PaletteEdge::bottom;
    PaletteAnchor anchor = PaletteAnchor::center;

    bool operator==(const PreferredPaletteLocation&) const = default;
};

// Where a point of a palette lies along it, as a share of its length: the minimum end 0, the
// maximum end 1, the middle (and `free`) 0.5.
constexpr double anchorFraction(PaletteAnchor anchor) {
    switch (anchor) {
    case PaletteAnchor::cornerMin:
        return 0;
    case PaletteAnchor::cornerMax:
        return 1;
    case PaletteAnchor::center:
    case PaletteAnchor::free:
        break;
    }
    return 0.5;
}

// The anchor a palette keeps fixed for its growth anchor: a snapped `anchor` stays; `free` takes the
// end the growth anchor names, which on a vertical edge is the other coordinate end.
constexpr PaletteAnchor resolvedForGrowth(PaletteGrowthAnchor growth, PaletteAnchor anchor, PaletteEdge edge) {
    if (anchor != PaletteAnchor::free) {
        return anchor;
    }
    switch (growth) {
    case PaletteGrowthAnchor::start:
        return isHorizontal(edge) ? PaletteAnchor::cornerMin : PaletteAnchor::cornerMax;
    case PaletteGrowthAnchor::end:
        return isHorizontal(edge) ? PaletteAnchor::cornerMax : PaletteAnchor::cornerMin;
    case PaletteGrowthAnchor::center:
        break;
    }
    return PaletteAnchor::center;
}

// Whether the Dock conflicts with a palette on `edge` under `trigger`. `dockEdge` is the edge of the
// palette's display that the Dock lies on (the display layer's DockPosition names the same sides in
// the same order), absent when the Dock is not on that display, which never conflicts.
constexpr bool isTriggered(PaletteDockConflictTrigger trigger, std::optional<PaletteEdge> dockEdge, PaletteEdge edge,
                           bool intersectsDock) {
    if (!dockEdge) {
        return false;
    }
    switch (trigger) {
    case PaletteDockConflictTrigger::sameDisplay:
        return true;
    case PaletteDockConflictTrigger::intersects:
        return intersectsDock;
    case PaletteDockConflictTrigger::sameDisplayEdge:
        break;
    }
    return *dockEdge == edge;
}

} // namespace zelmar
