/*
 * Turns requests to show a scene window or an alert into deferred jobs, then raises windows
 * through the injected operations. `present` and the alert path both go through
 * `performInDefaultMode`, and each job tests a weak reference to `alive_` before it uses the
 * activation, because the job may outlive it. `present` ends in `bringForward`, which compares its
 * request with `currentPresentation_` so that a replaced one raises nothing. The alert path
 * suspends its coroutine, runs the alert in `runAlertNow` with a mouse monitor around it, and
 * resumes with the response.
 */
#include "app/core/shell/window_activation.h"

#include "foundation/async/continuation.h"
#include "foundation/logging/loggers.h"

namespace zelmar::app {

namespace {

// Type and window are left out because `filter` has checked both before it compares. A real second
// click at the same spot differs in number or time, so it counts as new.
bool isSameMouseDown(const platform::InputEvent& a, const platform::InputEvent& b) {
    return a.eventNumber == b.eventNumber && a.timestamp == b.timestamp && a.locationInWindow == b.locationInWindow &&
           a.modifierFlags == b.modifierFlags;
}

} // namespace

std::string_view WindowActivation::rawValue(SceneWindow scene) {
    return scene == SceneWindow::about ? "About" : "Settings";
}

std::optional<WindowActivation::SceneWindow> WindowActivation::sceneWindow(std::string_view raw) {
    if (raw == "About") {
        return SceneWindow::about;
    }
    if (raw == "Settings") {
        return SceneWindow::settings;
    }
    return std::nullopt;
}

// The comparisons are case-sensitive: an identifier "About" does not start with "about", so such a
// window counts only if its title is exactly the expected one.
bool WindowActivation::matches(SceneWindow scene, const Window& window, std::string_view productDisplayName) {
    switch (scene) {
    case SceneWindow::settings:
        return window.identifier.find("Settings") != std::string::npos || window.title.ends_with("Settings");
    case SceneWindow::about:
        return window.identifier.starts_with("about") || window.title == "About " + std::string(productDisplayName);
    }
    return false;
}

WindowActivation::WindowActivation(Environment environment, Executor& mainExecutor)
    : environment_(std::move(environment)), mainExecutor_(mainExecutor) {}

void WindowActivation::present(SceneWindow scene, std::function<void()> action) {
    // The frontmost application is recorded now, before the deferred turn, so that `bringForward`
    // can tell whether the user switched in between.
    auto presentation = std::make_shared<ScenePresentation>(
        ScenePresentation{scene, environment_.frontmostApplication ? environment_.frontmostApplication() : nullptr});
    // Only a weak reference is kept; the job below owns the record. A newer request overwrites it,
    // yet the older job still runs its action and merely skips raising a window.
    currentPresentation_ = presentation;
    // A later turn: after the menu that asked for the window has stopped tracking.
    performInDefaultMode([this, alive = std::weak_ptr<bool>(alive_), presentation, action = std::move(action)] {
        if (alive.expired()) {
            return;
        }
        if (action) {
            action();
        }
        bringForward(presentation);
    });
}

void WindowActivation::performInDefaultMode(std::function<void()> job) {
    if (environment_.performInDefaultMode) {
        environment_.performInDefaultMode(std::move(job));
    } else {
        mainExecutor_.post(std::move(job));
    }
}

std::optional<WindowActivation::Window> WindowActivation::window(platform::WindowNumber number) const {
    if (number == 0 || !environment_.windows) {
        return std::nullopt;
    }
    // The list is a temporary that lives as long as this loop, so its element can be moved out.
    for (Window& window : environment_.windows()) {
        if (window.number == number) {
            return std::move(window);
        }
    }
    return std::nullopt;
}

void WindowActivation::bringForward(const std::shared_ptr<ScenePresentation>& presentation) {
    if (currentPresentation_.lock() != presentation) {
        return;
    }
    const auto isActive = [this] { return environment_.isActive && environment_.isActive(); };
    if (!isActive()) {
        const platform::RunningApplicationRef now =
            environment_.frontmostApplication ? environment_.frontmostApplication() : nullptr;
        const platform::RunningApplicationRef& then = presentation->frontmostApplication;
        // One side missing counts as a change: no application in front at the request and an
        // editor in front now leaves the windows alone.
        const bool unchanged = (!then && !now) || (then && now && platform::isSameApplication(*then, *now));
        if (!unchanged) {
            // The user went on to another application: leave the windows where they are.
            return;
        }
    }
    if (!isActive()) {
        // A failed or missing activation is only logged; the window is still ordered forward
        // below.
        if (!environment_.activateOwnProcess || !environment_.activateOwnProcess()) {
            Loggers::windows.error("Could not send the activation request for Zelmar\u2019s %{public}s window (PID "
                                   "%{public}d)",
                                   rawValue(presentation->scene), environment_.ownPID);
        }
    }
    if (!environment_.windows) {
        return;
    }
    for (const Window& window : environment_.windows()) {
        if (!window.isVisible || window.isMiniaturized) {
            continue;
        }
        if (matches(presentation->scene, window, environment_.productDisplayName)) {
            if (environment_.makeKeyAndOrderFront) {
                environment_.makeKeyAndOrderFront(window);
            }
            if (environment_.orderFrontRegardless) {
                environment_.orderFrontRegardless(window);
            }
            // The first match ends the walk, so at most one window is raised even when several
            // fit.
            return;
        }
    }
}

void WindowActivation::activateAllWindows(const std::optional<Window>& focus) {
    // Both states are read before the unhide and the activation request, which may change them;
    // they serve only the log entry.
    const bool wasActive = environment_.isActive && environment_.isActive();
    const bool wasHidden = environment_.isHidden && environment_.isHidden();
    if (environment_.unhideWithoutActivation) {
        environment_.unhideWithoutActivation();
    }
    const bool requested = environment_.activateWithAllWindows && environment_.activateWithAllWindows();
    if (!requested) {
        std::string frontmost = "none";
        if (const platform::RunningApplicationRef application =
                environment_.frontmostApplication ? environment_.frontmostApplication() : nullptr;
            application && application->bundleIdentifier) {
            frontmost = *application->bundleIdentifier;
        }
        Loggers::windows.error(
            "Could not send the request to activate all Zelmar windows. Attempting fallback. "
            "activeBeforeRequest=%{bool,public}d, hiddenBeforeRequest=%{bool,public}d, activationPolicy=%{public}ld, "
            "frontmostApplication=%{public}s, focusWindowNumber=%{public}ld, focusWindowIdentifier=%{public}s, "
            "focusWindowVisible=%{bool,public}d, focusWindowKey=%{bool,public}d",
            wasActive, wasHidden, environment_.activationPolicy ? environment_.activationPolicy() : 0L, frontmost,
            focus ? static_cast<long>(focus->number) : -1L,
            focus && !focus->identifier.empty() ? focus->identifier : std::string("none"), focus && focus->isVisible,
            focus && focus->isKey);
    }
    if (environment_.activateIgnoringOtherApps) {
        environment_.activateIgnoringOtherApps();
    }
    if (focus && environment_.makeKeyAndOrderFront) {
        environment_.makeKeyAndOrderFront(*focus);
    }
}

Task<platform::ModalResponse> WindowActivation::runModalAlert(platform::Alert alert) {
    return runModalAlertLater(alive_, this, std::move(alert));
}

WindowActivation::ModalAlertRunner WindowActivation::modalAlertRunner() {
    return [alive = std::weak_ptr<bool>(alive_), this](platform::Alert alert) {
        return runModalAlertLater(alive, this, std::move(alert));
    };
}

// Static, with parameters taken by value: the coroutine frame holds its own copies, so the wait
// needs no live activation. `activation` may dangle and is used only after `alive` was tested.
Task<platform::ModalResponse>
WindowActivation::runModalAlertLater(std::weak_ptr<bool> alive, WindowActivation* activation, platform::Alert alert) {
    if (alive.expired()) {
        co_return platform::kModalResponseAbort;
    }
    // An activation gone by the time the job runs has shown nothing: the alert was not answered.
    auto schedule = [&alive, activation, &alert](Continuation<platform::ModalResponse> continuation) {
        activation->performInDefaultMode([alive, activation, alert, continuation] {
            // Both outcomes resume the continuation; otherwise the awaiting coroutine would stay
            // suspended.
            continuation.resume(alive.expired() ? platform::kModalResponseAbort : activation->runAlertNow(alert));
        });
    };
    co_return co_await withCheckedContinuation<platform::ModalResponse>(schedule);
}

platform::ModalResponse WindowActivation::runAlertNow(const platform::Alert& alert) {
    if (environment_.activateIgnoringOtherApps) {
        environment_.activateIgnoringOtherApps();
    }
    // Shared, because the handler must keep the same state from one event to the next even if it
    // is copied. No window is given, as the alert is not yet running; `filter` uses the modal
    // window at each event instead.
    auto filter = std::make_shared<ModalMouseDownFilter>(std::nullopt);
    std::optional<platform::MonitorToken> monitor;
    if (environment_.addLocalMouseMonitor) {
        monitor = environment_.addLocalMouseMonitor([this, filter](const platform::InputEvent& event) {
            ModalMouseDownFilter::State state;
            state.isApplicationActive = environment_.isActive && environment_.isActive();
            state.modalWindow = environment_.modalWindow ? environment_.modalWindow() : std::nullopt;
            state.keyWindow = environment_.keyWindow ? environment_.keyWindow() : std::nullopt;
            return filter->filter(event, state);
        });
    }
    if (!monitor) {
        Loggers::windows.error("Could not install the modal alert mouse-down replay filter");
    }
    // The monitor is installed before this call and removed after it, so it filters events only
    // around the alert's run.
    const platform::ModalResponse response =
        environment_.runModal ? environment_.runModal(alert) : platform::kModalResponseAbort;
    if (monitor && environment_.removeMonitor) {
        environment_.removeMonitor(*monitor);
    }
    return response;
}

std::optional<platform::InputEvent> WindowActivation::ModalMouseDownFilter::filter(const platform::InputEvent& event,
                                                                                   const State& state) {
    // The alert's window is the modal window while the alert runs.
    const std::optional<platform::WindowNumber> alertWindow = window_ ? window_ : state.modalWindow;
    // Events for other windows, or for none, pass and leave the remembered mouse-down as it is.
    if (event.windowNumber == 0 || !alertWindow || event.windowNumber != *alertWindow) {
        return event;
    }
    // A mouse-up on the alert, or a mouse-down while the alert is not key in the active
    // application, clears the memory, so the next mouse-down passes whatever its number.
    if (event.type != platform::EventType::leftMouseDown || !state.isApplicationActive ||
        state.modalWindow != alertWindow || state.keyWindow != alertWindow) {
        mouseDown_.reset();
        return event;
    }
    // Mouse-down 7 passes and is remembered; the same one again is dropped and stays remembered,
    // so a third copy is dropped too. Mouse-down 8 then passes and takes its place.
    if (mouseDown_ && isSameMouseDown(*mouseDown_, event)) {
        return std::nullopt;
    }
    mouseDown_ = event;
    return event;
}

} // namespace zelmar::app
