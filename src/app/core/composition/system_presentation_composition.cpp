/*
 * Gathers the host's services and parts of the composed subgraphs into the arguments of one
 * monitor, together with two callbacks: one names the frontmost process, the other makes a window
 * observer for a given process.
 */
#include "app/core/composition/system_presentation_composition.h"

#include "dock/presentation/presentation/zelmar_vek_native_presentation_ax_access.h"

namespace zelmar::app {

std::shared_ptr<ZelmarVekSystemPresentationMonitor>
makeSystemPresentationMonitor(const platform::Host& host, const StoreSubgraph& store,
                              const CentralModelSubgraph& central, AppQueues& queues, Executor& main, Clock& clock) {
    // Seconds since the clock's epoch; the access and the observer share this function, so their
    // times compare directly. The clock is captured by reference and must outlive the monitor's
    // callbacks.
    const auto uptime = [&clock] { return std::chrono::duration<double>(clock.now().time_since_epoch()).count(); };
    auto probe = std::make_unique<ZelmarVekFullScreenSpaceProbe>(*host.windowRegistry, *host.windowServer);
    const std::shared_ptr<platform::RunningApplications> running = host.runningApplications;
    const std::shared_ptr<platform::Accessibility> accessibility = host.accessibility;
    return ZelmarVekSystemPresentationMonitor::create(
        *central.palettePresentation, *store.displayDirectory,
        std::make_shared<CoreGraphicsRunningApplicationWindowSource>(host.windowServer, queues.runningWork),
        std::move(probe), running->applicationMessages(),
        [running]() -> std::optional<platform::Pid> {
            // With no frontmost application the answer is empty, never a placeholder process
            // number.
            const platform::RunningApplicationRef frontmost = running->frontmostApplication();
            return frontmost ? std::optional<platform::Pid>(frontmost->processIdentifier) : std::nullopt;
        },
        [running, accessibility,
         uptime](platform::Pid pid, std::function<void()> onChange) -> std::shared_ptr<PresentationWindowObserving> {
            // A null observer is a normal answer, here without Accessibility and below when no
            // access can be made for the process.
            if (!accessibility) {
                return nullptr;
            }
            std::unique_ptr<ZelmarVekNativePresentationAXAccess> access =
                ZelmarVekNativePresentationAXAccess::create(pid, *accessibility, *running, uptime);
            if (!access) {
                return nullptr;
            }
            return ZelmarVekPresentationWindowObserver::create(std::move(access), std::move(onChange), uptime);
        },
        main);
}

} // namespace zelmar::app
