#pragma once

// IconAppearanceThemeObserver tells its owner whenever the system's icon appearance theme
// ("AppleIconAppearanceTheme" in the global domain) changes, and once shortly after every `start`
// for the value in force, so that icons are rendered for the theme. The callback always runs in a
// later main-thread turn, and never after `stop` or the observer's end. A second `start` replaces
// the first observation and callback. Main thread only.

#include "platform/system/preferences.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <memory>

namespace zelmar {

class IconAppearanceThemeObserver {
public:
    static constexpr const char* kThemeKey = "AppleIconAppearanceTheme";

    // The executor outlives the observer.
    IconAppearanceThemeObserver(std::shared_ptr<platform::PreferenceDomain> globalDomain, Executor& mainExecutor)
        : globalDomain_(std::move(globalDomain)), mainExecutor_(mainExecutor) {}
    ~IconAppearanceThemeObserver() { stop(); }
    IconAppearanceThemeObserver(const IconAppearanceThemeObserver&) = delete;
    IconAppearanceThemeObserver& operator=(const IconAppearanceThemeObserver&) = delete;

    void start(std::function<void()> callback);
    void stop();
    bool isObserving() const { return isObserving_; }

private:
    std::shared_ptr<platform::PreferenceDomain> globalDomain_;
    Executor& mainExecutor_;
    // Shared with the posted turns, which find it gone or replaced once the observation ends.
    std::shared_ptr<std::function<void()>> callback_;
    bool isObserving_ = false;
    Connection registration_;
};

} // namespace zelmar
