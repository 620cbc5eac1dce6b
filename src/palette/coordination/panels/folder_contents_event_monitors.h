#pragma once

// FolderContentsEventMonitors: what the open folder-contents popup listens to: the application's
// own mouse-downs, key-downs and scrolls (a local monitor, which may swallow them), mouse-downs in
// other applications (a global monitor), the application's menus beginning and ending their
// tracking, and the application resigning active.
//
// - `install` is idempotent; `remove` ends everything and forgets any menu tracking, so that a
//   popup shown again never waits for the end of a menu it did not see begin.
// - Menus may nest: the popup counts as under a tracking menu while any began and has not ended.
// - The handlers it is given are the popup's; they are called synchronously by the platform.
// Main thread only.

#include "platform/apps/application.h"
#include "platform/input/pointer_input.h"
#include "platform/ui/menus.h"

#include "foundation/observation/signal.h"

#include <functional>
#include <optional>

namespace zelmar {

class FolderContentsEventMonitors {
public:
    static constexpr platform::EventMask kMouseDowns = platform::eventMask(
        {platform::EventType::leftMouseDown, platform::EventType::rightMouseDown, platform::EventType::otherMouseDown});
    static constexpr platform::EventMask kLocalEvents =
        kMouseDowns | platform::eventMask({platform::EventType::keyDown, platform::EventType::scrollWheel});

    struct Handlers {
        // An event of kLocalEvents in the application; answers the event to deliver, or nothing.
        std::function<std::optional<platform::InputEvent>(const platform::InputEvent&)> localEvent;
        std::function<void()> globalMouseDown;
        std::function<void(bool isTracking)> menuTracking;
        std::function<void()> didResignActive;
    };

    // Each may be null: then that source is not listened to.
    FolderContentsEventMonitors(platform::PointerInput* pointerInput, platform::Menus* menus,
                                platform::Application* application)
        : pointerInput_(pointerInput), menus_(menus), application_(application) {}
    ~FolderContentsEventMonitors() { remove(); }
    FolderContentsEventMonitors(const FolderContentsEventMonitors&) = delete;
    FolderContentsEventMonitors& operator=(const FolderContentsEventMonitors&) = delete;

    void install(const Handlers& handlers);
    void remove();

    void noteMenuTracking(bool isTracking);
    bool isMenuTracking() const { return trackingMenus_ > 0; }

private:
    platform::PointerInput* pointerInput_;
    platform::Menus* menus_;
    platform::Application* application_;
    std::optional<platform::MonitorToken> localMonitor_;
    std::optional<platform::MonitorToken> globalMonitor_;
    ScopedConnections observers_;
    int trackingMenus_ = 0;
};

} // namespace zelmar
