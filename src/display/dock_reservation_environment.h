#pragma once

// ZelmarVekDockReservationEnvironment: whether a palette reserves the Dock's space, and which
// rectangles the Dock mask covers. ZelmarVekReservationDockMonitor: the Dock monitor the rest of
// the system uses, which reports no Dock while a reservation is in force (the Dock it would
// describe is the concealed one).
//
// - Setters store, then emit synchronously, and only when the value changed: `changed` for
//   `isActive`, `maskFramesChanged` with `allMaskFrames()` (the mask frames, then the temporary
//   frame when set) for either mask value.
// - `adjustedSnapshots` are the live snapshots with each visible frame extended over the reserved
//   Dock strip while a reservation is active (never over the menu bar); unchanged otherwise.
// Main thread only.

#include "display/dock_position_monitor.h"
#include "display/screen_source.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class ZelmarVekDockReservationEnvironment final {
public:
    // `liveSnapshots` measures the screens; `nativeAccess` reads the published Dock geometry.
    ZelmarVekDockReservationEnvironment(ScreenSource liveSnapshots, DockNativeAccess nativeAccess);

    bool isActive() const { return isActive_; }
    void setActive(bool active);
    const std::vector<Rect>& maskFrames() const { return maskFrames_; }
    void setMaskFrames(std::vector<Rect> frames);
    const std::optional<Rect>& temporaryMaskFrame() const { return temporaryMaskFrame_; }
    void setTemporaryMaskFrame(std::optional<Rect> frame);

    std::vector<Rect> allMaskFrames() const;
    std::vector<DisplaySnapshot> adjustedSnapshots() const;

    Signal<const std::vector<Rect>&>& maskFramesChanged() { return maskFramesChanged_; }
    Signal<>& changed() { return changed_; }

private:
    void notifyMaskFrames();

    ScreenSource liveSnapshots_;
    DockNativeAccess nativeAccess_;
    bool isActive_ = false;
    std::vector<Rect> maskFrames_;
    std::optional<Rect> temporaryMaskFrame_;
    Signal<const std::vector<Rect>&> maskFramesChanged_;
    Signal<> changed_;
};

// The snapshot's visible frame extended over the Dock strip on the edge that the reading (when it
// touches the screen) or the visible frame itself names.
DisplaySnapshot extendingVisibleFrameOverDock(DisplaySnapshot snapshot,
                                              const std::optional<DockNativeSnapshot>& reading);

class ZelmarVekReservationDockMonitor final : public DockPositionMonitoring {
public:
    // `source` is the plain monitor on the process's reader; the environment outlives this monitor.
    ZelmarVekReservationDockMonitor(std::unique_ptr<DockPositionMonitor> source,
                                    const ZelmarVekDockReservationEnvironment& environment);

    Signal<>& changed() override { return changed_; }
    void setMonitoring(bool monitoring) override { source_->setMonitoring(monitoring); }
    std::optional<DockGeometry> currentGeometry(const DisplaySnapshot& snapshot) override;

    // Emits `changed`; also when a reservation starts or ends.
    void notifyChange() const;

private:
    Signal<> changed_;
    // Declared after `changed_`: the source goes first, and with it every callback into this.
    std::unique_ptr<DockPositionMonitor> source_;
    Connection sourceChanges_;
    const ZelmarVekDockReservationEnvironment& environment_;
};

} // namespace zelmar
