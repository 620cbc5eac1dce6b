#pragma once

// LayoutHistory: what the last layout refresh gave one palette instance: the conditions it was
// solved under (resolution, edge, the palettes it shared the edge with, its corner clearances, the
// edge's length), the metrics and placement it was solved from and the offset, scale and lengths
// that came out. The next refresh keeps the palette where it was when nothing that matters
// changed, holds it while its icon size is edited and resizes it in place around this position.
// In memory only; every comparison is exact.

#include "layout/content/content_layout_filters.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "model/placement/palette_instance_id.h"
#include "model/placement/palette_placement.h"
#include "model/placement/resolution_key.h"

#include "foundation/uuid.h"

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

namespace zelmar {

// The palettes solved together on one edge, held once for the whole group: every member's history
// names the same set, so a refresh of hundreds of palettes on an edge copies no set per palette,
// and one comparison per group tells whether the group is still the same.
class ConflictGroup {
public:
    ConflictGroup() : ids_(std::make_shared<const std::set<Uuid>>()) {}
    ConflictGroup(std::set<Uuid> ids) : ids_(std::make_shared<const std::set<Uuid>>(std::move(ids))) {}

    const std::set<Uuid>& ids() const { return *ids_; }
    // The same held set, which is certainly equal; sets held apart may still be equal.
    bool isSameHolding(const ConflictGroup& other) const { return ids_ == other.ids_; }

    bool operator==(const ConflictGroup& other) const { return isSameHolding(other) || *ids_ == *other.ids_; }
    bool operator==(const std::set<Uuid>& ids) const { return *ids_ == ids; }

private:
    std::shared_ptr<const std::set<Uuid>> ids_;
};

// The free length a palette kept at both ends of its edge.
struct CornerClearances {
    double minimum = 0;
    double maximum = 0;

    bool operator==(const CornerClearances&) const = default;
};

struct LayoutHistory {
    ResolutionKey resolutionKey = ResolutionKey(0, 0, 1);
    PaletteEdge edge = PaletteEdge::bottom;
    // The palettes solved together with this one; only itself when it ignores palette conflicts.
    ConflictGroup conflictParticipantIDs;
    CornerClearances cornerClearances;
    double spanLength = 0;
    std::set<Uuid> configuredItemIDs;
    std::uint64_t itemTransitionAnimationStep = 0;
    PresentationItemIDs presentationItemIDs;
    std::uint64_t presentationAnimationStep = 0;
    std::uint64_t dragGapAnimationStep = 0;
    // From the configuration, at full icon size.
    PaletteMetrics fullMetrics;
    // What the solver was given: the full metrics, or metrics the edge solve kept or resized.
    PaletteMetrics layoutMetrics;
    PalettePlacement sourcePlacement;
    double runtimeScale = 1;
    // The content length shown, and the same with flexible spacers not stretched.
    double renderedLength = 0;
    double unexpandedLength = 0;
    double resolvedOffset = 0;
    // Shown shorter than its full content, or away from where its placement alone puts it.
    bool maintainsIconResizeGeometry = false;
    bool isIconResizeLimited = false;

    bool operator==(const LayoutHistory&) const = default;
};

using LayoutHistories = std::unordered_map<PaletteInstanceID, LayoutHistory>;

} // namespace zelmar
