#pragma once

// Stand-in for the coordination with the companion app switcher: it is not known to run, publishes
// frames only while it runs, and reads its behaviour from the shared suite
// "Q4N8ZT2LWK.co.orvento.app-switchers" (key "paravelBehavior"). Activation handled is announced on
// the Darwin centre as "co.orvento.app-activation-handled".
// Main thread only; the facilities outlive it.

#include "app/core/stand_ins/lifecycle.h"

#include "platform/system/distributed_notifications.h"
#include "platform/system/preferences.h"

#include "foundation/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelmar::app::stand_in {

class ParavelCoordination {
public:
    static constexpr const char* kSuiteName = "Q4N8ZT2LWK.co.orvento.app-switchers";

    ParavelCoordination(platform::Preferences& preferences, platform::DistributedNotifications& notifications)
        : defaults(preferences.suite(kSuiteName)), notifications_(notifications) {}

    std::shared_ptr<platform::PreferenceDomain> defaults;
    bool isParavelRunning = false;
    std::vector<std::string> currentFrameStrings;
    int publications = 0;
    Lifecycle lifecycle;

    void start() { lifecycle.start(); }
    void stop() {
        lifecycle.stop();
        currentFrameStrings.clear();
        isParavelRunning = false;
    }
    static std::vector<std::string> frameStrings(const std::vector<Rect>& frames) {
        std::vector<std::string> strings;
        for (const Rect& frame : frames) {
            strings.push_back("{{" + std::to_string(frame.origin.x) + ", " + std::to_string(frame.origin.y) + "}, {" +
                              std::to_string(frame.size.width) + ", " + std::to_string(frame.size.height) + "}}");
        }
        return strings;
    }
    void publishFrames() { ++publications; }
    void sendActivationHandled() { notifications_.postDarwin("co.orvento.app-activation-handled"); }
    // The stored behaviour; 0 when the suite or the key is missing.
    std::int64_t behavior() const {
        if (!defaults) {
            return 0;
        }
        const std::optional<PlistValue> value = defaults->copyValue("paravelBehavior");
        return value ? value->asInt64().value_or(0) : 0;
    }

private:
    platform::DistributedNotifications& notifications_;
};

} // namespace zelmar::app::stand_in
