#pragma once

// DockTileSizeSearch: the search for the Dock tile size whose depth matches the one a palette asks for.
//
// - A depth seen to match is remembered per display and reused while the palette, display, edge and
//   requested depth stay the same; displays no longer attached are forgotten.
// - Each step grows or shrinks the tile size; after 8 corrections, 2 stalled growths or a step too
//   small to matter, the deepest undersized result is restored and accepted (none: unmatchable).
// - It only decides; the owner talks to the Dock, waits for corrections and records failures.
// Main thread only.

#include "dock/reservation/reservation_values.h"

#include <map>
#include <optional>
#include <set>

namespace zelmar {

class DockTileSizeSearch {
public:
    struct Step {
        enum class Kind { wait, accept, unmatchable, request };
        Kind kind = Kind::wait;
        bool warn = false;                    // accept: the depth is only the best available
        bool permanent = false;               // unmatchable
        double tileSize = 0;                  // request
        std::optional<VerifiedSizing> before; // request: a correction from this sizing
        bool cancelsPendingCorrection = false;
    };

    void forgetDetached(const std::set<platform::DisplayID>& attached);
    // The remembered sizing on `display` that fits the request, if any.
    const VerifiedSizing* verified(platform::DisplayID display, const PaletteInstanceID& instance,
                                   const DisplaySnapshot& working, PaletteEdge edge, double requestedDepth) const;
    // Whether `sizing` is what `display` was last verified with; a stale record is dropped.
    bool isVerified(platform::DisplayID display, const VerifiedSizing& sizing);
    // Whether `sizing` asks for something else than the search under way (the owner then resets).
    bool changesContext(const VerifiedSizing& sizing) const;
    // The next step for `sizing` (its observed depth and tile size) once the context is current.
    Step next(const VerifiedSizing& sizing, bool correctionPending, std::optional<double> pendingDepth);
    void remember(platform::DisplayID display, const VerifiedSizing& sizing);

    void setCompletedGrowth(std::optional<GrowthAttempt> growth);
    void forgetGrowth();
    void resetStalls();
    void reset();

private:
    std::map<platform::DisplayID, VerifiedSizing> verifiedSizings_;
    std::optional<VerifiedSizing> context_;
    int corrections_ = 0;
    int stalledGrowthAttempts_ = 0;
    std::optional<GrowthAttempt> completedGrowthAttempt_;
    std::optional<VerifiedSizing> bestUndersizedSizing_;
    std::optional<VerifiedSizing> restoringSizing_;
};

} // namespace zelmar
