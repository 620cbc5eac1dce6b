#pragma once

// WindowActivation: brings the application's own ordinary windows (About, Settings, sheets, alerts)
// to the front, beside the non-activating palette panels and also without a Dock icon.
//
// - `present` opens a scene window in a later main-executor turn (after any menu tracking) and
//   brings it forward, unless a later request replaced it or the user moved on to another
//   application meanwhile. Only the newest request may bring a window forward.
// - `activateAllWindows` asks for activation with all windows; a refused request is logged with
//   what was known, and the second activation path runs in every case.
// - `runModalAlert` runs an alert in front of everything, in a later turn of the default run-loop
//   mode (after any menu tracking), and drops a replayed mouse-down: the very same mouse-down
//   (number, time, location, modifiers) delivered to the alert a second time. The confirmation
//   alerts of the controller and the settings run through it (`modalAlertRunner`).
// - Deferred work runs in the default run-loop mode only; once the activation is gone it does
//   nothing, and an alert that never ran answers `kModalResponseAbort`.
// Main thread only. Every system call is an injected operation.

#include "platform/apps/running_applications.h"
#include "platform/identifiers.h"
#include "platform/input/pointer_input.h"
#include "platform/ui/alerts.h"
#include "platform/windows/input_event.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::app {

class WindowActivation {
public:
    enum class SceneWindow { about, settings };

    // "About", "Settings".
    static std::string_view rawValue(SceneWindow scene);
    static std::optional<SceneWindow> sceneWindow(std::string_view rawValue);

    // One of the application's windows as the walk sees it.
    struct Window {
        // Its place in the walk, from 1, valid within one main-thread turn; 0 when unknown.
        platform::WindowNumber number = 0;
        // Empty when the window has none.
        std::string identifier;
        std::string title;
        bool isVisible = false;
        bool isMiniaturized = false;
        bool isKey = false;
    };

    // Settings: an identifier containing "Settings", else a title ending in "Settings". About: an
    // identifier starting with "about", else the title "About " and the product display name.
    static bool matches(SceneWindow scene, const Window& window, std::string_view productDisplayName);

    struct Environment {
        std::string productDisplayName;
        std::int32_t ownPID = 0;
        // The application's windows, front to back.
        std::function<std::vector<Window>()> windows;
        std::function<void(const Window&)> makeKeyAndOrderFront;
        std::function<void(const Window&)> orderFrontRegardless;
        std::function<bool()> isActive;
        std::function<bool()> isHidden;
        std::function<void()> unhideWithoutActivation;
        // Asks for activation with all windows; false when the request could not be sent.
        std::function<bool()> activateWithAllWindows;
        // Activation ignoring other applications, then the application object's own activation.
        std::function<void()> activateIgnoringOtherApps;
        std::function<platform::RunningApplicationRef()> frontmostApplication;
        // Activates this process through the running-application operations; false on failure.
        std::function<bool()> activateOwnProcess;
        std::function<long()> activationPolicy;
        std::function<platform::ModalResponse(const platform::Alert&)> runModal;
        // Local monitor of left mouse-down and mouse-up events; nothing when it cannot be installed.
        std::function<std::optional<platform::MonitorToken>(platform::PointerInput::LocalHandler)> addLocalMouseMonitor;
        std::function<void(platform::MonitorToken)> removeMonitor;
        // The application's modal window and key window now, numbered as input events number
        // windows; nothing when there is none.
        std::function<std::optional<platform::WindowNumber>()> modalWindow;
        std::function<std::optional<platform::WindowNumber>()> keyWindow;
        // Runs a job once the run loop is in its default mode; none: the next main-executor turn.
        std::function<void(std::function<void()>)> performInDefaultMode;
    };

    static constexpr platform::EventMask kAlertMonitorMask =
        platform::eventMask({platform::EventType::leftMouseDown, platform::EventType::leftMouseUp});

    WindowActivation(Environment environment, Executor& mainExecutor);

    using ModalAlertRunner = std::function<Task<platform::ModalResponse>(platform::Alert)>;

    void present(SceneWindow scene, std::function<void()> action);
    void activateAllWindows(const std::optional<Window>& focus = std::nullopt);
    // Resumes the caller with the alert's response; the alert runs in a later turn.
    Task<platform::ModalResponse> runModalAlert(platform::Alert alert);
    // `runModalAlert` as an operation that may outlive this activation (it then answers abort).
    ModalAlertRunner modalAlertRunner();
    // The window of that number as the walk sees it now; nothing when there is none.
    std::optional<Window> window(platform::WindowNumber number) const;

    // Lets a replayed mouse-down on the alert's window through only once. Public for tests.
    class ModalMouseDownFilter {
    public:
        struct State {
            bool isApplicationActive = false;
            std::optional<platform::WindowNumber> modalWindow;
            std::optional<platform::WindowNumber> keyWindow;
        };

        // `window` is the alert's window; when unknown, the modal window at each event stands in.
        explicit ModalMouseDownFilter(std::optional<platform::WindowNumber> window) : window_(window) {}
        // The event to pass on, or nothing to drop it.
        std::optional<platform::InputEvent> filter(const platform::InputEvent& event, const State& state);

    private:
        std::optional<platform::WindowNumber> window_;
        std::optional<platform::InputEvent> mouseDown_;
    };

private:
    struct ScenePresentation {
        SceneWindow scene;
        platform::RunningApplicationRef frontmostApplication;
    };

    void bringForward(const std::shared_ptr<ScenePresentation>& presentation);
    platform::ModalResponse runAlertNow(const platform::Alert& alert);
    void performInDefaultMode(std::function<void()> job);
    static Task<platform::ModalResponse> runModalAlertLater(std::weak_ptr<bool> alive, WindowActivation* activation,
                                                            platform::Alert alert);

    Environment environment_;
    Executor& mainExecutor_;
    std::weak_ptr<ScenePresentation> currentPresentation_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zelmar::app
