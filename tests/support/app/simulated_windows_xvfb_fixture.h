#pragma once

// The program on a real X server (see palette_program_xvfb_fixture.h) for a user who finished the
// first launch before, so that no editor opens over the simulated applications' windows, which the
// X server's pointer acts on.

#include "support/app/palette_program_xvfb_fixture.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include <optional>

namespace zelmar::app {

class SimulatedWindowsProgramXvfbTest : public PaletteProgramXvfbTest {
protected:
    void SetUp() override {
        seededFirstLaunch = false;
        PaletteProgramXvfbTest::SetUp();
    }

    platform::sim::World& world() { return program->appHost()->world(); }

    // The frontmost titled window of another application on screen.
    std::optional<platform::sim::SimWindow> frontWindow() {
        platform::sim::WorldWindows& windows = world().windows();
        for (const platform::sim::SimWindow& window : windows.list()) {
            if (window.owner != windows.ownPid() && window.onScreen && window.style.titled) {
                return window;
            }
        }
        return std::nullopt;
    }

    // Window-server space is X's screen space on the primary display at the origin.
    void clickAt(Point windowServer) {
        pointer->moveTo(static_cast<int>(windowServer.x), static_cast<int>(windowServer.y));
        if (!runUntil([&] { return windowTakingPress() != nullptr; })) {
            ADD_FAILURE() << "no window of the program takes a press at " << windowServer.x << ", " << windowServer.y;
            return;
        }
        pointer->press();
        pointer->release();
    }

    // Clicks inside `shown`, away from its title bar, and waits until its application is in front.
    void clickToBringToFront(const platform::sim::SimWindow& shown) {
        const Rect body = shown.frame.insetBy(40, 60);
        clickAt(Point(body.midX(), body.midY()));
        ASSERT_TRUE(runUntil([&] {
            const std::shared_ptr<platform::RunningApplication> front = world().apps().frontmost();
            return front && front->processIdentifier == shown.owner;
        })) << "a click on the window does not bring its application to the front";
    }
};

} // namespace zelmar::app
