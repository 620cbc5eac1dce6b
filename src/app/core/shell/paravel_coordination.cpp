/*
 * Turns palette frames into a list of strings and publishes it through a throttle. An update is
 * recorded first; if the companion runs, the list is compared with the last published one, then
 * either stored at once or parked while a delay is pending. The end of the delay stores the parked
 * list and opens the next period. A non-empty cancelFrameUpdateDelay_ is what marks a period as
 * running, so it must be cleared whenever one ends. Launch and termination notices lead to
 * checkParavel, which opens or closes this path.
 */
#include "app/core/shell/paravel_coordination.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <fmt/format.h>

namespace zelmar::app {

namespace {

std::string listText(const std::vector<std::string>& frames) {
    std::vector<std::string> quoted;
    for (const std::string& frame : frames) {
        quoted.push_back("\"" + frame + "\"");
    }
    return fmt::format("[{}]", fmt::join(quoted, ", "));
}

} // namespace

std::shared_ptr<ParavelCoordination> ParavelCoordination::create(Environment environment, Executor& mainExecutor,
                                                                 Clock& clock, Duration frameUpdateInterval) {
    if (!environment.frameUpdateScheduler) {
        // The scheduler keeps references to the executor and the clock, so both must outlive the
        // object.
        environment.frameUpdateScheduler = [&mainExecutor, &clock](Duration delay, std::function<void()> action) {
            // std::function needs a copyable callable, so the timer sits behind a shared pointer,
            // and the returned cancel operation keeps it alive.
            auto timer =
                std::make_shared<Timer>(clock.schedule(clock.continuousNow() + delay, mainExecutor, std::move(action)));
            return Environment::Cancel([timer] { timer->cancel(); });
        };
    }
    // The constructor is private, which rules out make_shared. Shared ownership is required
    // because the callbacks use weak_from_this.
    return std::shared_ptr<ParavelCoordination>(new ParavelCoordination(std::move(environment), frameUpdateInterval));
}

ParavelCoordination::ParavelCoordination(Environment environment, Duration frameUpdateInterval)
    : environment_(std::move(environment)), frameUpdateInterval_(frameUpdateInterval) {}

std::string ParavelCoordination::frameString(const Rect& frame) {
    // In a fmt string a doubled brace prints one brace. Origin 10.5, 20.5 with size 300.5 by 40.5
    // gives "{{10.5, 20.5}, {300.5, 40.5}}".
    return fmt::format("{{{{{}, {}}}, {{{}, {}}}}}", frame.origin.x, frame.origin.y, frame.size.width,
                       frame.size.height);
}

void ParavelCoordination::updatePaletteFrames(std::vector<ParavelPaletteFrame> frames) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(frames.size());
    for (const ParavelPaletteFrame& frame : frames) {
        keyed.emplace_back(frame.paletteID.uuidString(), frameString(frame.frame));
    }
    // Sorting by palette identifier makes the list independent of the order passed in, so the same
    // palettes in another order do not count as a change. The identifiers are then dropped.
    std::sort(keyed.begin(), keyed.end());
    currentFrameStrings_.clear();
    for (auto& [identifier, frame] : keyed) {
        currentFrameStrings_.push_back(std::move(frame));
    }
    if (isParavelRunning_) {
        publishIfNeeded();
    }
}

void ParavelCoordination::publishIfNeeded() {
    if (lastPublishedFrameStrings_ && currentFrameStrings_ == *lastPublishedFrameStrings_) {
        // Frames that return to the published state discard a parked change. If A is published, B
        // is parked and A comes back, nothing is sent when the period ends.
        pendingFrameStrings_.reset();
        Loggers::coordination.debug("App switcher frames already up to date: %{public}s",
                                    listText(currentFrameStrings_));
        return;
    }
    // A later list replaces the parked one. With a one-second interval, A at 0 s is stored at
    // once, B at 0.3 s and C at 0.6 s are parked in turn, and C alone is stored at 1 s.
    if (cancelFrameUpdateDelay_) {
        pendingFrameStrings_ = currentFrameStrings_;
        return;
    }
    if (store(currentFrameStrings_, false)) {
        startThrottlePeriod();
    }
}

// Returns whether the list was published, which callers use to decide on a new throttle period.
// `forced` skips the comparison with the last list.
bool ParavelCoordination::store(const std::vector<std::string>& frames, bool forced) {
    if (!forced && lastPublishedFrameStrings_ && frames == *lastPublishedFrameStrings_) {
        Loggers::coordination.debug("App switcher frames already up to date: %{public}s", listText(frames));
        return false;
    }
    Loggers::coordination.debug("Storing app switcher frames and sending update notification: %{public}s",
                                listText(frames));
    // Without a suite the list is still remembered and announced.
    if (environment_.defaults) {
        PlistArray array;
        for (const std::string& frame : frames) {
            array.push_back(PlistValue(frame));
        }
        environment_.defaults->setValue(kFramesKey, PlistValue(std::move(array)));
    }
    lastPublishedFrameStrings_ = frames;
    // Posted after the write, so a listener reading the suite on this notice finds the new list.
    post(kFramesUpdatedNotification);
    return true;
}

void ParavelCoordination::startThrottlePeriod() {
    // A zero or negative interval turns throttling off, and each changed list is then stored at
    // once.
    if (frameUpdateInterval_ <= Duration::zero() || !environment_.frameUpdateScheduler) {
        return;
    }
    cancelFrameUpdateDelay_ = environment_.frameUpdateScheduler(frameUpdateInterval_, [weakSelf = weak_from_this()] {
        if (const auto self = weakSelf.lock()) {
            self->endThrottlePeriod();
        }
    });
}

void ParavelCoordination::endThrottlePeriod() {
    cancelFrameUpdateDelay_ = nullptr;
    std::optional<std::vector<std::string>> pending = std::move(pendingFrameStrings_);
    // Moving from an optional leaves it engaged, so it has to be reset explicitly or a parked list
    // would still seem to be waiting.
    pendingFrameStrings_.reset();
    if (!isParavelRunning_ || !pending) {
        return;
    }
    if (store(*pending, false)) {
        startThrottlePeriod();
    }
}

void ParavelCoordination::cancelThrottlePeriod() {
    if (cancelFrameUpdateDelay_) {
        cancelFrameUpdateDelay_();
        cancelFrameUpdateDelay_ = nullptr;
    }
    // The current frames are kept, so a list dropped here can still be published when the
    // companion returns.
    pendingFrameStrings_.reset();
}

void ParavelCoordination::checkParavel() {
    const bool wasRunning = isParavelRunning_;
    isParavelRunning_ =
        environment_.isApplicationRunning && environment_.isApplicationRunning(kParavelBundleIdentifier);
    if (!isParavelRunning_) {
        cancelThrottlePeriod();
    } else if (!wasRunning) {
        // Limited to the change from absent to running, so launches of other applications do not
        // publish again.
        publishIfNeeded();
    }
}

void ParavelCoordination::start() {
    // A held token marks the object as started and prevents a second observation.
    if (!workspaceNotificationTokens_.empty()) {
        return;
    }
    if (environment_.observeApplicationLaunchesAndTerminations) {
        workspaceNotificationTokens_.push_back(
            environment_.observeApplicationLaunchesAndTerminations([weakSelf = weak_from_this()] {
                if (const auto self = weakSelf.lock()) {
                    self->checkParavel();
                }
            }));
    }
    // Covers a companion that was already running before the observation began.
    checkParavel();
}

void ParavelCoordination::stop() {
    workspaceNotificationTokens_.clear();
    cancelThrottlePeriod();
    // Forced, so the empty list is written and announced even if it was also the last one
    // published. It becomes the new comparison value, so non-empty frames are published again
    // after a restart.
    store({}, true);
    isParavelRunning_ = false;
}

void ParavelCoordination::postActivationHandled() {
    Loggers::coordination.debug("Sending app activation handled notification");
    post(kActivationHandledNotification);
}

void ParavelCoordination::post(const char* name) {
    if (environment_.notificationPoster) {
        environment_.notificationPoster(name);
    }
}

} // namespace zelmar::app
