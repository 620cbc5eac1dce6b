/*
 * Runs one callback for a preference key, passing each notification through a further post to the
 * main executor. The stored callback's shared ownership doubles as the validity check: the posted
 * turns hold it weakly, so dropping it in stop silences those still queued. The start method
 * always goes through stop first, which keeps one registration and one callback at a time.
 */
#include "dock/presentation/system/icon_appearance_theme_observer.h"

namespace zelmar {

void IconAppearanceThemeObserver::start(std::function<void()> callback) {
    stop();
    // A fresh allocation for each start means that turns queued by an earlier observation cannot
    // reach the new callback. It must exist before observe, whose handler captures a weak pointer
    // to it.
    callback_ = std::make_shared<std::function<void()>>(std::move(callback));
    isObserving_ = true;
    platform::PreferenceObserveOptions options;
    options.initial = true;
    registration_ = globalDomain_->observe({kThemeKey}, options, mainExecutor_,
                                           [&main = mainExecutor_, weak = std::weak_ptr<std::function<void()>>(
                                                                       callback_)](const platform::PreferenceChange&) {
                                               main.post([weak] {
                                                   // The locked pointer keeps the function alive during
                                                   // the call, so the callback may itself call stop or
                                                   // start. An empty function is skipped.
                                                   if (const auto callback = weak.lock(); callback && *callback) {
                                                       (*callback)();
                                                   }
                                               });
                                           });
}

void IconAppearanceThemeObserver::stop() {
    if (isObserving_) {
        registration_.disconnect();
        isObserving_ = false;
    }
    callback_.reset();
}

} // namespace zelmar
