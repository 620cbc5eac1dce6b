#include "display/dock_position_monitor.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

DockPositionMonitor::DockPositionMonitor(DockNativeAccess nativeAccess, platform::DockPrivate& dockPrivate,
                                         const platform::Screens& screens, Executor& mainExecutor)
    : nativeAccess_(std::move(nativeAccess)), dockPrivate_(dockPrivate), screens_(screens), mainExecutor_(mainExecutor),
      context_(std::make_shared<HandlerContext>(HandlerContext{this})) {}

DockPositionMonitor::~DockPositionMonitor() {
    setMonitoring(false);
    context_->monitor = nullptr;
    *alive_ = false;
}

void DockPositionMonitor::setMonitoring(bool monitoring) {
    if (monitoring) {
        if (eventHandler_) {
            return;
        }
        clearCache();
        // The handler keeps the context alive for as long as it stays installed.
        const std::shared_ptr<HandlerContext> context = context_;
        auto handler = [context](void* userData) -> platform::OSStatus {
            (void)context;
            return handleEvent(userData);
        };
        const platform::DockPrivate::Installation installation =
            dockPrivate_.installAvailableBoundsHandler(std::move(handler), context_.get());
        if (installation.status != 0 || !installation.handler) {
            Loggers::dock.error("Registering Dock position event handler failed with OSStatus %{public}d",
                                installation.status);
            return;
        }
        eventHandler_ = installation.handler;
        return;
    }
    pendingChange_ = false;
    ++changeGeneration_;
    clearCache();
    if (!eventHandler_) {
        return;
    }
    const platform::OSStatus status = dockPrivate_.removeAvailableBoundsHandler(*eventHandler_);
    if (status != 0) {
        Loggers::dock.error("Removing Dock position event handler failed with OSStatus %{public}d", status);
        return;
    }
    eventHandler_.reset();
}

platform::OSStatus DockPositionMonitor::handleEvent(void* userData) {
    auto* context = static_cast<HandlerContext*>(userData);
    if (!context || !context->monitor) {
        Loggers::dock.error("Dock position event arrived without its observer context");
        return platform::kEventNotHandled;
    }
    context->monitor->scheduleChange();
    return platform::kEventNotHandled;
}

void DockPositionMonitor::scheduleChange() {
    clearCache();
    if (pendingChange_) {
        return;
    }
    pendingChange_ = true;
    const std::uint64_t generation = changeGeneration_;
    mainExecutor_.post([this, weakAlive = std::weak_ptr<bool>(alive_), generation] {
        const std::shared_ptr<bool> alive = weakAlive.lock();
        if (alive && *alive) {
            runPendingChange(generation);
        }
    });
}

void DockPositionMonitor::runPendingChange(std::uint64_t generation) {
    if (!pendingChange_ || generation != changeGeneration_) {
        return;
    }
    pendingChange_ = false;
    if (eventHandler_) {
        changed_.emit();
    }
}

std::optional<DockGeometry> DockPositionMonitor::currentGeometry(const DisplaySnapshot& snapshot) {
    Rect frame = snapshot.frame;
    Rect visibleFrame = snapshot.visibleFrame;
    if (const std::optional<platform::ScreenInfo> screen = screens_.screen(snapshot.directDisplayID)) {
        frame = screen->frame;
        visibleFrame = screen->visibleFrame;
    }
    if (!hasNativeSnapshot_ || !eventHandler_) {
        nativeSnapshot_ = nativeAccess_.read();
        hasNativeSnapshot_ = true;
    }
    return dockGeometry(nativeSnapshot_, frame, visibleFrame);
}

void DockPositionMonitor::clearCache() {
    nativeSnapshot_.reset();
    hasNativeSnapshot_ = false;
}

} // namespace zelmar
