#pragma once

// The plain values the reservation coordinator passes between the steps of its pass, and the pure
// rules over them: where the mask goes, how deep the Dock reaches into its display, when a
// verified sizing still applies, when a tile-size growth counts, the next tile size of the search.

#include "dock/policy/space_reservation_policy.h"

#include "display/display_identity.h"
#include "display/dock_geometry.h"

#include "model/placement/palette_enumerations.h"
#include "model/placement/palette_instance_id.h"

#include "foundation/geometry.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

using ReservationCandidate = ZelmarVekSpaceReservationPolicy::Candidate;

struct MaskPlacement {
    platform::DisplayID displayID = 0;
    Rect frame;
    Rect inputFrame;
    PaletteEdge edge = PaletteEdge::bottom;
    Rect displayFrame;

    // The mask along `edge` of `display`, `depth` deep (negative counts as 0), below the menu bar.
    static MaskPlacement on(const DisplaySnapshot& display, PaletteEdge edge, double depth);
    bool operator==(const MaskPlacement&) const = default;
};

struct VerifiedSizing {
    PaletteInstanceID instanceID;
    DisplaySnapshot display;
    PaletteEdge edge = PaletteEdge::bottom;
    double requestedDepth = 0;
    double physicalDepth = 0;
    double tileSize = 0;

    // The same palette, display (number, frame, scale), edge and requested depth.
    bool matches(const PaletteInstanceID& instance, const DisplaySnapshot& other, PaletteEdge otherEdge,
                 double depth) const;
};

// What one reserving palette asks of the Dock while its size is edited.
struct SizingDemand {
    PaletteInstanceID instanceID;
    double iconSize = 0;
    std::optional<Rect> reservationFrame;

    bool operator==(const SizingDemand&) const = default;
};

// The inputs of one sizing decision, so that a pass can tell that nothing changed.
struct SizingContext {
    std::vector<ReservationCandidate> candidates;
    std::vector<DisplaySnapshot> displays;
    std::optional<std::set<platform::DisplayID>> maskDisplayIDs;

    bool operator==(const SizingContext&) const = default;
};

// One demand per candidate, its reservation frame below its display's menu bar (none attached: 0).
std::vector<SizingDemand> sizingDemands(const std::vector<ReservationCandidate>& candidates,
                                        const std::vector<DisplaySnapshot>& displays);

// The next tile size of the depth search from tile size `tileSize` when the Dock is `shortfall`
// shallower than asked (negative: deeper): half the shortfall, at least 1, when growing; the
// whole excess when shrinking; within the Dock's limits.
double nextTileSize(double tileSize, double shortfall);

// A number in its shortest form that reads back the same, a whole one with one decimal place.
std::string shortestDecimal(double value);

struct GrowthAttempt {
    VerifiedSizing before;
    double requestedTileSize = 0;
};

// A growth attempt only for a larger tile size while the Dock is still shallower than asked.
std::optional<GrowthAttempt> growthAttempt(const VerifiedSizing& before, double requestedTileSize);

struct DisplayMoveScreen {
    platform::DisplayID id = 0;
    Rect frame;
    double scale = 1;

    bool operator==(const DisplayMoveScreen&) const = default;
};

struct DisplayMoveContext {
    PaletteInstanceID instanceID;
    platform::DisplayID destination = 0;
    std::optional<platform::DisplayID> source;
    PaletteEdge edge = PaletteEdge::bottom;
    std::vector<DisplayMoveScreen> screens;
    std::set<platform::DisplayID> eligibleDisplays;
    long long dwellRevision = 0;

    bool operator==(const DisplayMoveContext&) const = default;
};

struct Diagnostic {
    std::optional<PaletteInstanceID> instanceID;
    std::string message;

    bool operator==(const Diagnostic&) const = default;
};

struct OriginalPlacement {
    std::optional<platform::DisplayID> displayID;
};

// Ordered: a pending release is only ever strengthened.
enum class ReleaseReason { recovery, final, termination };

enum class ReservationFailure { geometryUnavailable, orientationMismatch };
std::string description(ReservationFailure failure);

// How far the Dock reaches into `display` from its edge; none without a Dock frame. Not clamped.
std::optional<double> dockDepth(const DockGeometry& geometry, const DisplaySnapshot& display);
std::vector<DisplaySnapshot> sortedByDisplayID(std::vector<DisplaySnapshot> displays);
std::string displayMovePausedMessage(const std::string& description);
// The menu bar's height: the frame's top above the visible frame's.
double topInset(const DisplaySnapshot& display);
std::string orientationName(PaletteEdge edge);
// Rounds halves away from zero, as the Dock's sizes are whole points.
double roundedTileSize(double tileSize);

inline constexpr double kMinimumDockTileSize = 16;
inline constexpr double kMaximumDockTileSize = 128;
inline constexpr double kDepthTolerance = 0.5;

} // namespace zelmar
