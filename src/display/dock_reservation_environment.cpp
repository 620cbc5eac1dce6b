#include "display/dock_reservation_environment.h"

namespace zelmar {

ZelmarVekDockReservationEnvironment::ZelmarVekDockReservationEnvironment(ScreenSource liveSnapshots,
                                                                         DockNativeAccess nativeAccess)
    : liveSnapshots_(std::move(liveSnapshots)), nativeAccess_(std::move(nativeAccess)) {}

void ZelmarVekDockReservationEnvironment::setActive(bool active) {
    if (isActive_ == active) {
        return;
    }
    isActive_ = active;
    changed_.emit();
}

void ZelmarVekDockReservationEnvironment::setMaskFrames(std::vector<Rect> frames) {
    if (frames == maskFrames_) {
        return;
    }
    maskFrames_ = std::move(frames);
    notifyMaskFrames();
}

void ZelmarVekDockReservationEnvironment::setTemporaryMaskFrame(std::optional<Rect> frame) {
    if (frame == temporaryMaskFrame_) {
        return;
    }
    temporaryMaskFrame_ = frame;
    notifyMaskFrames();
}

std::vector<Rect> ZelmarVekDockReservationEnvironment::allMaskFrames() const {
    std::vector<Rect> frames = maskFrames_;
    if (temporaryMaskFrame_) {
        frames.push_back(*temporaryMaskFrame_);
    }
    return frames;
}

void ZelmarVekDockReservationEnvironment::notifyMaskFrames() {
    maskFramesChanged_.emit(allMaskFrames());
}

std::vector<DisplaySnapshot> ZelmarVekDockReservationEnvironment::adjustedSnapshots() const {
    std::optional<DockNativeSnapshot> reading;
    if (isActive_) {
        reading = nativeAccess_.read();
    }
    std::vector<DisplaySnapshot> snapshots = liveSnapshots_.snapshots();
    if (!isActive_) {
        return snapshots;
    }
    for (DisplaySnapshot& snapshot : snapshots) {
        snapshot = extendingVisibleFrameOverDock(std::move(snapshot), reading);
    }
    return snapshots;
}

DisplaySnapshot extendingVisibleFrameOverDock(DisplaySnapshot snapshot,
                                              const std::optional<DockNativeSnapshot>& reading) {
    const Rect& frame = snapshot.frame;
    Rect& visible = snapshot.visibleFrame;
    std::optional<DockPosition> edge;
    if (reading && isUsableDockFrame(reading->frame)) {
        edge = nativePosition(reading->orientation, reading->frame, frame);
    }
    if (!edge) {
        edge = inferredDockPosition(frame, visible);
    }
    if (!edge) {
        return snapshot;
    }
    switch (*edge) {
    case DockPosition::bottom: {
        const double top = visible.maxY();
        visible.origin.y = frame.minY();
        visible.size.height = top - frame.minY();
        break;
    }
    case DockPosition::left: {
        const double right = visible.maxX();
        visible.origin.x = frame.minX();
        visible.size.width = right - frame.minX();
        break;
    }
    case DockPosition::right:
        visible.size.width = frame.maxX() - visible.minX();
        break;
    case DockPosition::top:
        break;
    }
    return snapshot;
}

ZelmarVekReservationDockMonitor::ZelmarVekReservationDockMonitor(std::unique_ptr<DockPositionMonitor> source,
                                                                 const ZelmarVekDockReservationEnvironment& environment)
    : source_(std::move(source)), environment_(environment) {
    sourceChanges_ = source_->changed().connect([this] { notifyChange(); });
}

std::optional<DockGeometry> ZelmarVekReservationDockMonitor::currentGeometry(const DisplaySnapshot& snapshot) {
    if (environment_.isActive()) {
        return std::nullopt;
    }
    return source_->currentGeometry(snapshot);
}

void ZelmarVekReservationDockMonitor::notifyChange() const {
    changed_.emit();
}

} // namespace zelmar
