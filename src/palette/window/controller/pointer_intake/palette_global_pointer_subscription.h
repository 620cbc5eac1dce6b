#pragma once

// PaletteGlobalPointerSubscription: a palette window's subscription at the program's global pointer
// monitor, which brings it the pointer events of other applications' windows. It subscribes while
// the window is available and either quick-edited or following the pointer for tooltips, minimized
// windows or magnification, and keeps the subscription's event mask and interest regions current.
//
// - Releases and drags always; motion only while a quick edit follows the pointer everywhere,
//   while magnification tracks it, while a button is held (as subscribed before) or while the
//   judged point lies in an interest region.
// - The interest regions are computed once and kept until `invalidateInterestRegions`.
// - Inside `deferUpdates` scopes every update is put off to the end of the outermost one, which
//   runs a single update at the last point asked for: one update per pass over derived state.
// - Without a monitor nothing is ever subscribed.
// Main thread only.

#include "palette/window/controller/status/palette_window_status.h"
#include "palette/window/pointer/global_pointer_monitor.h"

#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class PaletteGlobalPointerSubscription {
public:
    struct Environment {
        // Never true while the window is not available.
        std::function<bool()> wantsLocalPointerMonitor;
        std::function<bool()> tracksMagnification;
        std::function<bool()> isPointerButtonHeld;
        // The point of the pointer sample being judged, if there is one.
        std::function<std::optional<Point>()> samplePoint;
        // Screen space: the pointer as the hosting view sees it.
        std::function<Point()> pointerLocation;
        std::function<std::vector<Rect>()> interestRegions;
        // What the monitor calls for each event; the monitor keeps it, so it guards its owner.
        std::function<void(GlobalPointerSample&)> onSample;
    };

    class [[nodiscard]] DeferredUpdates {
    public:
        explicit DeferredUpdates(PaletteGlobalPointerSubscription& subscription);
        ~DeferredUpdates();
        DeferredUpdates(const DeferredUpdates&) = delete;
        DeferredUpdates& operator=(const DeferredUpdates&) = delete;

    private:
        PaletteGlobalPointerSubscription& subscription_;
    };

    // `monitor` may be null.
    PaletteGlobalPointerSubscription(std::shared_ptr<GlobalPointerMonitor> monitor, Uuid paletteID,
                                     const PaletteWindowStatus& status, Environment environment);
    PaletteGlobalPointerSubscription(const PaletteGlobalPointerSubscription&) = delete;
    PaletteGlobalPointerSubscription& operator=(const PaletteGlobalPointerSubscription&) = delete;

    DeferredUpdates deferUpdates() { return DeferredUpdates(*this); }
    // `point`: where the pointer is judged; the sample's point or the pointer's location without it.
    void update(std::optional<Point> point = std::nullopt);
    void invalidateInterestRegions() {
        cachedInterestRegions_.reset();
        ++interestRevision_;
    }
    void unsubscribe();
    // Forgets what the monitor remembers of the pointer for this subscription, if there is one.
    void resetPointerState(std::optional<double> eventTimestamp = std::nullopt);

    const std::optional<Uuid>& subscription() const { return subscription_; }
    std::uint64_t events() const { return events_; }
    // The interest regions as last computed; none until an update computes them again.
    const std::optional<std::vector<Rect>>& interestRegions() const { return cachedInterestRegions_; }
    // Changes whenever the kept interest regions are dropped.
    std::uint64_t interestRevision() const { return interestRevision_; }
    // How many updates ran (deferred ones count once, when they run).
    int updates() const { return updates_; }

private:
    void leaveDeferral();

    std::shared_ptr<GlobalPointerMonitor> monitor_;
    Uuid paletteID_;
    const PaletteWindowStatus& status_;
    Environment environment_;
    std::optional<Uuid> subscription_;
    std::uint64_t events_ = 0;
    std::optional<std::vector<Rect>> cachedInterestRegions_;
    std::uint64_t interestRevision_ = 0;
    int deferralDepth_ = 0;
    bool updateIsPending_ = false;
    std::optional<Point> pendingPoint_;
    int updates_ = 0;
};

} // namespace zelmar
