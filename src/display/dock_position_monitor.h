#pragma once

// DockPositionMonitoring: how the rest of the system asks for the Dock's geometry and hears that
// it may have changed. DockPositionMonitor: the plain implementation over the private Dock calls.
//
// - While monitoring, the available-bounds event clears the cached reading and schedules one
//   `changed` emission on the main executor; every event that arrives before it runs joins it.
//   Turning monitoring off cancels a pending emission.
// - `currentGeometry` uses the display's current rectangles when it is still attached, else the
//   snapshot's. While monitoring, one reading serves every display until the next event; without
//   monitoring every call reads anew.
// - The event handler reaches the monitor only through a shared context that the monitor clears
//   when it goes. A handler whose removal failed, and that stays installed, therefore finds no
//   monitor and only logs; it can never reach a destroyed one.
// Main thread only.

#include "display/dock_geometry.h"

#include "platform/dock/dock_private.h"
#include "platform/windows/screens.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class DockPositionMonitoring {
public:
    virtual ~DockPositionMonitoring() = default;

    // Emitted when the Dock's geometry may have changed.
    virtual Signal<>& changed() = 0;
    virtual void setMonitoring(bool monitoring) = 0;
    virtual std::optional<DockGeometry> currentGeometry(const DisplaySnapshot& snapshot) = 0;
};

class DockPositionMonitor final : public DockPositionMonitoring {
public:
    DockPositionMonitor(DockNativeAccess nativeAccess, platform::DockPrivate& dockPrivate,
                        const platform::Screens& screens, Executor& mainExecutor);
    ~DockPositionMonitor() override;
    DockPositionMonitor(const DockPositionMonitor&) = delete;
    DockPositionMonitor& operator=(const DockPositionMonitor&) = delete;

    Signal<>& changed() override { return changed_; }
    void setMonitoring(bool monitoring) override;
    std::optional<DockGeometry> currentGeometry(const DisplaySnapshot& snapshot) override;

    bool isMonitoring() const { return eventHandler_.has_value(); }

private:
    struct HandlerContext {
        DockPositionMonitor* monitor = nullptr;
    };

    static platform::OSStatus handleEvent(void* userData);
    void scheduleChange();
    void runPendingChange(std::uint64_t generation);
    void clearCache();

    DockNativeAccess nativeAccess_;
    platform::DockPrivate& dockPrivate_;
    const platform::Screens& screens_;
    Executor& mainExecutor_;
    Signal<> changed_;
    std::optional<platform::DockPrivate::EventHandlerRef> eventHandler_;
    std::shared_ptr<HandlerContext> context_;
    // The pending coalesced change: its generation, bumped to cancel it.
    bool pendingChange_ = false;
    std::uint64_t changeGeneration_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<DockNativeSnapshot> nativeSnapshot_;
    bool hasNativeSnapshot_ = false;
};

} // namespace zelmar
