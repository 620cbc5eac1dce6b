#pragma once

// FakePlatformMonitors: the platform's global monitors, pointer and window server as the global
// pointer monitor sees them, driven by hand: `send` hands an event to every installed monitor whose
// mask has its type; `refuseAdd` makes the platform refuse new monitors.

#include "palette/window/pointer/global_pointer_monitor.h"
#include "palette/window/pointer/pointer_event_masks.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::testing {

inline platform::InputEvent inputEvent(platform::EventType type, double timestamp = 1) {
    platform::InputEvent event;
    event.type = type;
    event.timestamp = timestamp;
    return event;
}

// The platform's global monitors and window server, driven by hand.
class FakePlatformMonitors {
public:
    struct Monitor {
        std::uint64_t mask;
        std::function<void(const platform::InputEvent&)> handler;
    };

    GlobalPointerMonitor::Environment environment(PassivePointerTaps* taps) {
        GlobalPointerMonitor::Environment environment;
        environment.addMonitor = [this](std::uint64_t mask, std::function<void(const platform::InputEvent&)> handler) {
            ++addCalls;
            if (refuseAdd) {
                return GlobalPointerMonitor::Environment::MonitorToken();
            }
            auto token = std::make_shared<Monitor>(Monitor{mask, std::move(handler)});
            monitors.push_back(token);
            return std::static_pointer_cast<void>(token);
        };
        environment.removeMonitor = [this](GlobalPointerMonitor::Environment::MonitorToken token) {
            std::erase(monitors, std::static_pointer_cast<Monitor>(token));
        };
        environment.pointerLocation = [this] { return pointer; };
        environment.pressedMouseButtons = [] { return 0U; };
        environment.windowNumber = [this](Point) {
            ++windowNumberCalls;
            return std::int64_t{9};
        };
        environment.windowNumbers = [] { return std::optional<std::vector<std::int64_t>>(); };
        environment.firstScreenFrame = [this] { return screen; };
        environment.taps = taps;
        environment.ownPID = 42;
        environment.reportTrackingWarning = [this](const std::string& text) { warnings.push_back(text); };
        return environment;
    }

    // Sends an event to every installed monitor whose mask has its type.
    void send(const platform::InputEvent& event) {
        const auto current = monitors;
        for (const auto& monitor : current) {
            if ((monitor->mask & eventTypeBit(static_cast<std::uint32_t>(event.type))) != 0) {
                monitor->handler(event);
            }
        }
    }
    std::vector<std::uint64_t> masks() const {
        std::vector<std::uint64_t> result;
        for (const auto& monitor : monitors) {
            result.push_back(monitor->mask);
        }
        return result;
    }

    std::vector<std::shared_ptr<Monitor>> monitors;
    Point pointer{10, 10};
    std::optional<Rect> screen = Rect(0, 0, 1000, 800);
    bool refuseAdd = false;
    int addCalls = 0;
    int windowNumberCalls = 0;
    std::vector<std::string> warnings;
};

} // namespace zelmar::testing
