#pragma once

// Stand-ins for the system presentation and screenshot components: the icon appearance theme
// observer (it observes "AppleIconAppearanceTheme" in the global preference domain), the Trash
// monitor, the Game Mode monitor, the screenshot protection with its transition task, the full-screen
// Space probe and the system presentation monitor (started once per generation).
// Main thread only.

#include "app/core/stand_ins/lifecycle.h"

#include "platform/system/preferences.h"

#include "foundation/async/spawn.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zelmar::app::stand_in {

class IconAppearanceThemeObserver {
public:
    std::function<void()> callback;
    bool isObserving = false;

    void observe(platform::PreferenceDomain& globalDomain, Executor& mainExecutor) {
        stop();
        isObserving = true;
        registration_ = globalDomain.observe({"AppleIconAppearanceTheme"}, {true}, mainExecutor,
                                             [this](const platform::PreferenceChange&) {
                                                 if (isObserving && callback) {
                                                     callback();
                                                 }
                                             });
    }
    void stop() {
        isObserving = false;
        registration_.disconnect();
    }

private:
    Connection registration_;
};

enum class TrashState { empty, full };

class TrashStateMonitor {
public:
    std::function<void(TrashState)> stateDidChange;
    bool isMonitoring = false;
    void stopMonitoring() { isMonitoring = false; }
};

class GameModeMonitor {
public:
    static constexpr const char* kNotificationName = "com.apple.system.console_mode_changed";
    std::int32_t notificationToken = -1;
    bool isActive = false;
};

class ScreenshotCoordinator {
public:
    explicit ScreenshotCoordinator(Executor& mainExecutor) : mainExecutor_(mainExecutor) {}

    std::function<bool()> demand;
    std::function<std::vector<std::int32_t>()> applications;
    Lifecycle lifecycle;
    std::optional<TaskHandle<void>> transition;
    int activationRefreshes = 0;
    bool transitionOnStop = false;

    bool isActive() const { return lifecycle.isActive(); }
    void start() { lifecycle.start(); }
    void stop() {
        lifecycle.stop();
        if (transitionOnStop && !transition) {
            transition = spawn(mainExecutor_, settle());
        }
    }
    void refreshAfterActivation() { ++activationRefreshes; }

private:
    static Task<void> settle() { co_return; }

    Executor& mainExecutor_;
};

class FullScreenSpaceProbe {};

class SystemPresentationMonitor {
public:
    std::optional<int> generation;
    Lifecycle lifecycle;
    void start() {
        if (generation) {
            return;
        }
        generation = ++lastGeneration_;
        lifecycle.start();
    }
    void stop() {
        generation.reset();
        lifecycle.stop();
    }

private:
    int lastGeneration_ = 0;
};

} // namespace zelmar::app::stand_in
