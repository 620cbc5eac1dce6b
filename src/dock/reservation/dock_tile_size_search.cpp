/*
 * Steers the Dock's tile size towards a requested depth, one measured sizing at a time. `next`
 * compares the measured depth with the request and answers with a step: accept, request another
 * size, give up or keep waiting. It remembers the deepest sizing that still falls short, so a
 * search that runs out of tries can return to it. Verified sizings are kept per display, apart
 * from the search state, and survive `reset`.
 */
#include "dock/reservation/dock_tile_size_search.h"

#include "foundation/logging/loggers.h"

#include <cmath>

namespace zelmar {

namespace {

// Compares only what was asked for; the measured depth and tile size may differ.
bool sameRequest(const VerifiedSizing& a, const VerifiedSizing& b) {
    return a.matches(b.instanceID, b.display, b.edge, b.requestedDepth);
}

} // namespace

void DockTileSizeSearch::forgetDetached(const std::set<platform::DisplayID>& attached) {
    std::erase_if(verifiedSizings_, [&](const auto& entry) { return !attached.contains(entry.first); });
}

// The pointer leads into the stored entry, so `remember`, `isVerified` or `forgetDetached` may
// change or remove what it points to.
const VerifiedSizing* DockTileSizeSearch::verified(platform::DisplayID display, const PaletteInstanceID& instance,
                                                   const DisplaySnapshot& working, PaletteEdge edge,
                                                   double requestedDepth) const {
    const auto found = verifiedSizings_.find(display);
    if (found == verifiedSizings_.end() || !found->second.matches(instance, working, edge, requestedDepth)) {
        return nullptr;
    }
    return &found->second;
}

// Not a plain query: an entry that differs in request, depth or tile size is erased, so the
// display stays unverified until `remember` is called again. Depth and tile size are compared
// exactly, without tolerance.
bool DockTileSizeSearch::isVerified(platform::DisplayID display, const VerifiedSizing& sizing) {
    const auto found = verifiedSizings_.find(display);
    if (found == verifiedSizings_.end()) {
        return false;
    }
    if (sameRequest(found->second, sizing) && found->second.physicalDepth == sizing.physicalDepth &&
        found->second.tileSize == sizing.tileSize) {
        return true;
    }
    verifiedSizings_.erase(found);
    return false;
}

// With no context, as after `reset`, no sizing counts as a change.
bool DockTileSizeSearch::changesContext(const VerifiedSizing& sizing) const {
    return context_ && !sameRequest(*context_, sizing);
}

DockTileSizeSearch::Step DockTileSizeSearch::next(const VerifiedSizing& S, bool correctionPending,
                                                  std::optional<double> pendingDepth) {
    const double R = S.requestedDepth;
    const double O = S.physicalDepth;
    const double T = S.tileSize;
    const double diff = R - O;
    context_ = S;
    // A growth result is used once. If the asked tile size was reached but the depth went from 60
    // to 60, that is a stall; growth beyond the tolerance, or a different request, sets the count
    // to 0.
    if (completedGrowthAttempt_) {
        const GrowthAttempt growth = *std::exchange(completedGrowthAttempt_, std::nullopt);
        if (sameRequest(growth.before, S) && growth.requestedTileSize == T &&
            O <= growth.before.physicalDepth + kDepthTolerance) {
            ++stalledGrowthAttempts_;
        } else {
            stalledGrowthAttempts_ = 0;
        }
    }

    Step step;
    if (restoringSizing_) {
        const VerifiedSizing& best = *restoringSizing_;
        const bool restored = best.tileSize == T && std::abs(O - best.physicalDepth) <= kDepthTolerance && R > O;
        if (!restored) {
            // The old size may not have taken effect yet, so a mismatch is no failure while the
            // correction is pending.
            if (correctionPending) {
                return step;
            }
            if (std::abs(diff) > kDepthTolerance) {
                Loggers::dock.error("Restored Dock sizing changed: expected depth=%{public}f, observed=%{public}f, "
                                    "expected tile size=%{public}f, tile size=%{public}f",
                                    best.physicalDepth, O, best.tileSize, T);
                step.kind = Step::Kind::unmatchable;
                return step;
            }
        }
    }
    if (std::abs(diff) <= kDepthTolerance) {
        step.kind = Step::Kind::accept;
        return step;
    }
    // Only a restored sizing gets here, since other mismatches returned above. It is still too
    // shallow, hence the warning.
    if (restoringSizing_) {
        step.kind = Step::Kind::accept;
        step.warn = true;
        return step;
    }
    if (correctionPending) {
        // An exactly equal depth means the pending correction has had no visible effect yet, so
        // the search waits. Any other depth, or none recorded, cancels it.
        if (pendingDepth && *pendingDepth == O) {
            return step;
        }
        if (pendingDepth && O > *pendingDepth + kDepthTolerance) {
            stalledGrowthAttempts_ = 0;
        }
        step.cancelsPendingCorrection = true;
    }
    if (R > O) {
        // Progress renews the tries: with a best depth of 60, a reading of 62 clears both counters
        // and becomes the new best.
        if (bestUndersizedSizing_ && O > bestUndersizedSizing_->physicalDepth) {
            corrections_ = 0;
            stalledGrowthAttempts_ = 0;
        }
        if (!bestUndersizedSizing_ || O > bestUndersizedSizing_->physicalDepth) {
            bestUndersizedSizing_ = S;
        }
    }
    const double nextSize = nextTileSize(T, diff);
    // Allows eight corrections (counts 0 to 7) since the last progress, and stops at the second
    // stall in a row or when the next size would barely differ.
    if (corrections_ > 7 || stalledGrowthAttempts_ > 1 || std::abs(nextSize - T) <= kDepthTolerance) {
        // No best means that no sizing since the reset fell short of the request, so there is
        // nothing to go back to.
        if (!bestUndersizedSizing_) {
            step.kind = Step::Kind::unmatchable;
            step.permanent = true;
        } else if (std::abs(O - bestUndersizedSizing_->physicalDepth) <= kDepthTolerance) {
            step.kind = Step::Kind::accept;
            step.warn = true;
        } else {
            // For a request of 80, with a best of 76 at tile size 48 and now 84, this asks for 48
            // again. Later calls then check the restoration instead of searching on.
            restoringSizing_ = bestUndersizedSizing_;
            step.kind = Step::Kind::request;
            step.tileSize = bestUndersizedSizing_->tileSize;
        }
        return step;
    }
    ++corrections_;
    step.kind = Step::Kind::request;
    step.tileSize = nextSize;
    step.before = S;
    return step;
}

void DockTileSizeSearch::remember(platform::DisplayID display, const VerifiedSizing& sizing) {
    verifiedSizings_[display] = sizing;
}

void DockTileSizeSearch::setCompletedGrowth(std::optional<GrowthAttempt> growth) {
    completedGrowthAttempt_ = std::move(growth);
}

void DockTileSizeSearch::forgetGrowth() {
    completedGrowthAttempt_.reset();
}

void DockTileSizeSearch::resetStalls() {
    stalledGrowthAttempts_ = 0;
}

// Leaves a completed growth attempt in place; `forgetGrowth` clears that.
void DockTileSizeSearch::reset() {
    corrections_ = 0;
    stalledGrowthAttempts_ = 0;
    context_.reset();
    bestUndersizedSizing_.reset();
    restoringSizing_.reset();
}

} // namespace zelmar
