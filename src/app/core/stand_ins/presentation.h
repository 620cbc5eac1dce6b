#pragma once

// Stand-ins for the system presentation components: the icon appearance theme observer (it
// observes "AppleIconAppearanceTheme" in the global preference domain), the Trash monitor, the Game
// Mode monitor, the full-screen Space probe and the system presentation monitor (started once per generation).
// Main thread only.

#include "app/core/stand_ins/lifecycle.h"

#include "central/central_monitors.h"

#include "platform/system/preferences.h"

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

// The central model watches the Trash only while a palette shows it.
class TrashStateMonitor final : public TrashStateMonitoring {
public:
    std::function<void(TrashState)> stateDidChange;
    bool isMonitoring = false;
    void start() override { isMonitoring = true; }
    void stop() override { stopMonitoring(); }
    void stopMonitoring() { isMonitoring = false; }
};

// Registered for the console-mode notice only while a palette hides during Game Mode; it never
// reports Game Mode here.
class GameModeMonitor final : public GameModeMonitoring {
public:
    static constexpr const char* kNotificationName = "com.apple.system.console_mode_changed";
    std::int32_t notificationToken = -1;
    bool active = false;

    void setOnChange(std::function<void()> onChange) override { onChange_ = std::move(onChange); }
    void setMonitoring(bool monitoring) override {
        if (monitoring && notificationToken < 0) {
            notificationToken = ++lastToken_;
        } else if (!monitoring) {
            notificationToken = -1;
            active = false;
        }
    }
    bool isActive() const override { return active; }

private:
    std::function<void()> onChange_;
    std::int32_t lastToken_ = 0;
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
