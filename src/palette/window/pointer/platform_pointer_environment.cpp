/*
 * Builds the functions through which the monitor reaches the platform, converting tokens, window
 * numbers and missing results on the way. The lambdas capture the facilities by reference, so each
 * copy of the environment acts on the same objects.
 */
#include "palette/window/pointer/platform_pointer_environment.h"

namespace zelmar {

GlobalPointerMonitor::Environment platformPointerEnvironment(platform::PointerInput& pointer,
                                                             const platform::WindowServer& windowServer,
                                                             const platform::Screens& screens, PassivePointerTaps* taps,
                                                             std::int32_t ownPID) {
    using Token = GlobalPointerMonitor::Environment::MonitorToken;
    // reportTrackingWarning is left empty here, which leaves the choice of the default to the
    // monitor.
    GlobalPointerMonitor::Environment environment;
    environment.addMonitor = [&pointer](std::uint64_t mask,
                                        std::function<void(const platform::InputEvent&)> handler) -> Token {
        const auto token = pointer.addGlobalMonitor(mask, std::move(handler));
        if (!token) {
            return nullptr;
        }
        // The platform's token is boxed behind a void pointer; removeMonitor casts it back to
        // exactly this type, so both lambdas must change together.
        return std::make_shared<platform::MonitorToken>(*token);
    };
    environment.removeMonitor = [&pointer](Token token) {
        if (token) {
            pointer.removeMonitor(*std::static_pointer_cast<platform::MonitorToken>(token));
        }
    };
    environment.pointerLocation = [&pointer] { return pointer.mouseLocation(); };
    environment.pressedMouseButtons = [&pointer] { return pointer.pressedMouseButtons(); };
    environment.windowNumber = [&windowServer](Point point) -> std::int64_t {
        return windowServer.windowNumberAt(point);
    };
    environment.windowNumbers = [&windowServer]() -> std::optional<std::vector<std::int64_t>> {
        // A failed query stays distinct from an empty list, because the sample logs an error only
        // for the former.
        const auto numbers = windowServer.windowNumbers(platform::WindowNumberScope::allApplications);
        if (!numbers) {
            return std::nullopt;
        }
        return std::vector<std::int64_t>(numbers->begin(), numbers->end());
    };
    environment.firstScreenFrame = [&screens]() -> std::optional<Rect> {
        // Read at each call, so a changed screen list is picked up; front() on an empty list would
        // be undefined.
        const auto all = screens.screens();
        if (all.empty()) {
            return std::nullopt;
        }
        return all.front().frame;
    };
    environment.taps = taps;
    environment.ownPID = ownPID;
    return environment;
}

} // namespace zelmar
