/*
 * Finds where a palette sits at a given display resolution. An exact match among the stored
 * placements wins; otherwise one is derived from the configuration and handed, with its relative
 * form, to the synchronize callback. Writing back goes through the same lookup, then moves the
 * result to the configured growth anchor and hands it over under the same key. Nothing is kept
 * here between calls, so the callback is what makes a placement last.
 */
#include "palette/coordination/placement/resolved_placement.h"

#include "layout/geometry/placement/edge_geometry.h"

#include "foundation/logging/loggers.h"

#include <cmath>
#include <limits>

namespace zelmar {

namespace {

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// Infinity stands for an unparsed key, an unknown current size or a result that is not finite, so
// such a key loses to one at a finite distance. From 2560x1440, a stored 1920x1080 is hypot(640,
// 360), about 734, away and 800x600 about 1950.
double distance(const ResolutionKey& stored, const std::optional<Size>& current) {
    const std::optional<Size> size = stored.pointSize();
    if (!size || !current) {
        return std::numeric_limits<double>::infinity();
    }
    const double distance = std::hypot(size->width - current->width, size->height - current->height);
    return std::isfinite(distance) ? distance : std::numeric_limits<double>::infinity();
}

PalettePlacement derivedPlacement(const PlacementResolutionInputs& inputs, const ResolutionKey& key, double length,
                                  double edge) {
    const PaletteConfiguration& configuration = inputs.configuration;
    // A shared position without a relative placement is passed over, and the configuration's own
    // is tried next.
    if (const std::optional<PalettePositionSettings> shared =
            configuration.sharedPositionForDisplay(inputs.displayRecordID);
        shared && shared->relativePlacement) {
        return shared->relativePlacement->resolvedPlacement(length, edge);
    }
    if (configuration.relativePlacement) {
        const PalettePlacement relative = configuration.relativePlacement->resolvedPlacement(length, edge);
        if (!relative.reference) {
            return relative.reanchored(configuration.anchor, configuration.edge, length);
        }
        const PaletteAnchor referenceAnchor =
            resolvedForGrowth(configuration.anchor, relative.anchor, configuration.edge);
        // The reference offset stays fixed and the placement's own offset is worked back from it:
        // with a reference offset of 500, a length of 200 and a fraction of 0.5 it is 500 - 100 =
        // 400. A non-finite result becomes 0.
        return {relative.anchor, finiteOrZero(relative.reference->offset - anchorFraction(referenceAnchor) * length),
                PalettePlacement::Reference{referenceAnchor, relative.reference->offset}};
    }
    const auto nearest = nearestStoredPlacement(configuration.placements, key);
    if (!nearest) {
        return {PaletteAnchor::cornerMin, 0, std::nullopt};
    }
    Loggers::windows.info("Deriving the placement of palette %{public}s at %{public}s from its placement at %{public}s",
                          configuration.id.uuidString(), key.rawValue(), nearest->first.rawValue());
    // A key without a parsed size gives no old edge to scale from, so the current edge stands in
    // and both edges passed to the rescaling are equal.
    double referenceLength = edge;
    if (const std::optional<Size> size = nearest->first.pointSize()) {
        referenceLength = isHorizontal(configuration.edge) ? size->width : size->height;
    }
    return rescaled(nearest->second, length, referenceLength, edge);
}

} // namespace

ResolutionKey resolutionKey(const DisplaySnapshot& screen) {
    return ResolutionKey(screen.frame.size.width, screen.frame.size.height, screen.scale);
}

std::optional<std::pair<ResolutionKey, PalettePlacement>> nearestStoredPlacement(const PalettePlacements& placements,
                                                                                 const ResolutionKey& current) {
    const std::optional<Size> size = current.pointSize();
    const std::pair<const ResolutionKey, PalettePlacement>* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& pair : placements) {
        const double candidate = distance(pair.first, size);
        // The first pair is taken even at infinite distance, so stored placements give a result
        // although no key parses. Later only a strictly smaller distance wins, which keeps the
        // earlier pair on a tie.
        if (!best || candidate < bestDistance) {
            best = &pair;
            bestDistance = candidate;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return std::pair(best->first, best->second);
}

PalettePlacement resolvedPlacement(const PlacementResolutionInputs& inputs, const ResolutionKey& key,
                                   const DisplaySnapshot& screen, const SynchronizeResolvedPlacement& synchronize) {
    const PaletteConfiguration& configuration = inputs.configuration;
    if (const auto stored = configuration.placements.find(key); stored != configuration.placements.end()) {
        return stored->second;
    }
    const double length = inputs.contentLength ? inputs.contentLength() : 0;
    const double edge = edgeLength(screen, configuration.edge);
    const PalettePlacement placement = derivedPlacement(inputs, key, length, edge);
    if (synchronize) {
        // The instance id is built before the callback runs, and afterwards only the local
        // placement is read, because storing may replace the configuration behind inputs.
        synchronize(placement, PaletteRelativePlacement::fromPlacement(placement, length, edge),
                    PaletteInstanceID{configuration.id, inputs.displayRecordID}, key);
    }
    return placement;
}

void persistResolvedPlacement(const PlacementResolutionInputs& inputs, double length, const DisplaySnapshot& screen,
                              const SynchronizeResolvedPlacement& synchronize) {
    if (!inputs.configuration.varyByDisplay.contains(PaletteDisplayAttribute::position) || !synchronize) {
        return;
    }
    // Storing hands the palette model a new configuration; what is needed of it is read first.
    const PaletteGrowthAnchor growth = inputs.configuration.anchor;
    const PaletteEdge edge = inputs.configuration.edge;
    const PaletteInstanceID instance{inputs.configuration.id, inputs.displayRecordID};
    const ResolutionKey key = resolutionKey(screen);
    // When nothing is stored for this key, this call already stores a derived placement, so
    // synchronize can run twice: here, and below with the reanchored one. From here on inputs is
    // not read.
    const PalettePlacement current = resolvedPlacement(inputs, key, screen, synchronize);
    const PalettePlacement placement = current.reanchored(growth, edge, length);
    synchronize(placement, PaletteRelativePlacement::fromPlacement(placement, length, edgeLength(screen, edge)),
                instance, key);
}

} // namespace zelmar
