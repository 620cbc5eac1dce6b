#include "minimize/engine/zelmar_vek_minimization_system_observers.h"
#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include <memory>
#include <vector>

namespace zelmar {

void ZelmarVekMinimizationSystemObservers::install() {
    if (installed_) {
        return;
    }
    installed_ = true;
    const ZelmarVekMinimizedWindows::Environment& environment = engine_.environment_;
    const std::weak_ptr<ZelmarVekMinimizedWindows> weak = engine_.weak_from_this();
    Executor* main = &environment.main;
    if (environment.ownWindows) {
        connections_ += environment.ownWindows->notices().connect(
            [weak, main](platform::WindowNotice notice, platform::WindowNumber number, std::uint64_t instance) {
                main->post([weak, notice, number, instance] {
                    if (const auto self = weak.lock()) {
                        self->ownWindows_.handleNotice(notice, number, instance);
                    }
                });
            });
    }
    if (environment.runningApplications) {
        connections_ += environment.runningApplications->applicationMessages().didActivate.connect(
            [weak, main](const platform::RunningApplicationRef&) {
                main->post([weak] {
                    if (const auto self = weak.lock()) {
                        self->observers_.handleApplicationActivation();
                    }
                });
            });
    }
    if (environment.memoryPressure) {
        connections_ +=
            environment.memoryPressure->reports().connect([weak, main](platform::MemoryPressureLevels levels) {
                if (!levels.contains(platform::MemoryPressureLevel::warning) &&
                    !levels.contains(platform::MemoryPressureLevel::critical)) {
                    return;
                }
                main->post([weak] {
                    if (const auto self = weak.lock()) {
                        self->observers_.handleMemoryPressure();
                    }
                });
            });
    }
}

void ZelmarVekMinimizationSystemObservers::remove() {
    connections_.clear();
    installed_ = false;
}

void ZelmarVekMinimizationSystemObservers::handleApplicationActivation() {
    const ZelmarVekMinimizedWindows::Environment& environment = engine_.environment_;
    const platform::RunningApplicationRef frontmost =
        environment.runningApplications ? environment.runningApplications->frontmostApplication() : nullptr;
    if (environment.keyboardMonitor) {
        environment.keyboardMonitor->readAgain();
    }
    engine_.ownWindows_.refresh();
    if (!frontmost || frontmost->processIdentifier < 1) {
        return;
    }
    std::vector<ZelmarVekMinimizedWindowID> stale;
    for (const ZelmarVekMinimizedWindowID& window : engine_.thumbnails_.represented()) {
        const ZelmarVekMinimizedWindowRecord* record = engine_.record(window);
        if (window.processIdentifier == frontmost->processIdentifier && record && record->thumbnailCapture->isLive()) {
            stale.push_back(window);
        }
    }
    for (const ZelmarVekMinimizedWindowID& window : stale) {
        engine_.thumbnails_.noteStale(window);
    }
    engine_.thumbnails_.apply();
}

void ZelmarVekMinimizationSystemObservers::handleMemoryPressure() {
    engine_.trimImageMemory(true);
    engine_.publishDescriptors();
}

} // namespace zelmar
