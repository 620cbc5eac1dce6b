/*
 * Relays reports from up to three optional system sources into this object's own signals. Each
 * report is posted to the main executor first, and the posted work looks the object up again
 * before it emits, so a report that arrives late finds either a living object or nothing.
 * Installing and removing may alternate.
 */
#include "minimize/engine/zelmar_vek_minimization_system_observers.h"

namespace zelmar {

// The slots take a weak handle because this object owns the connections: a strong one would form a
// cycle and keep it alive.
void ZelmarVekMinimizationSystemObservers::install(std::weak_ptr<ZelmarVekMinimizationSystemObservers> self) {
    if (installed_) {
        return;
    }
    installed_ = true;
    // Captured as a pointer of its own, so a slot can post without first reaching this object.
    Executor* main = &facilities_.main;
    if (facilities_.ownWindows) {
        connections_ += facilities_.ownWindows->notices().connect(
            [self, main](platform::WindowNotice notice, platform::WindowNumber number, std::uint64_t instance) {
                main->post([self, notice, number, instance] {
                    if (const auto observers = self.lock()) {
                        observers->ownWindowNoticed_.emit(notice, number, instance);
                    }
                });
            });
    }
    if (facilities_.runningApplications) {
        connections_ += facilities_.runningApplications->applicationMessages().didActivate.connect(
            [self, main](const platform::RunningApplicationRef&) {
                main->post([self] {
                    const auto observers = self.lock();
                    if (!observers) {
                        return;
                    }
                    // The reported application is ignored and the frontmost one is read in the
                    // later turn. When A and B activate in quick succession, both signals may
                    // carry B.
                    const platform::RunningApplicationRef frontmost =
                        observers->facilities_.runningApplications
                            ? observers->facilities_.runningApplications->frontmostApplication()
                            : nullptr;
                    observers->applicationActivated_.emit(frontmost ? frontmost->processIdentifier : 0);
                });
            });
    }
    if (facilities_.memoryPressure) {
        connections_ +=
            facilities_.memoryPressure->reports().connect([self, main](platform::MemoryPressureLevels levels) {
                // Filtered before posting, so other pressure levels cost no main-thread turn.
                if (!levels.contains(platform::MemoryPressureLevel::warning) &&
                    !levels.contains(platform::MemoryPressureLevel::critical)) {
                    return;
                }
                main->post([self] {
                    if (const auto observers = self.lock()) {
                        observers->memoryPressureRaised_.emit();
                    }
                });
            });
    }
}

// Clearing the flag lets a later install connect everything afresh.
void ZelmarVekMinimizationSystemObservers::remove() {
    connections_.clear();
    installed_ = false;
}

} // namespace zelmar
