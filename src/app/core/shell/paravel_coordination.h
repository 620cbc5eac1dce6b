#pragma once

// ParavelCoordination: keeps the companion app switcher informed. While it runs, the frames of the
// shown palette windows are written to the suite both applications share and announced with a
// system-wide notice, at most once a second (the latest frames at the end of each second); a palette
// click that brought an application forward is announced whether or not the companion runs.
//
// - Frames are recorded while the companion is absent and published when it comes back, unless
//   they equal what was published last.
// - `stop` withdraws the frames: the suite's list becomes empty and the notice is posted.
// Main thread only. Every system call is an injected operation.

#include "palette/coordination/publication/paravel_palette_frame.h"

#include "platform/system/preferences.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::app {

using zelmar::ParavelPaletteFrame;

class ParavelCoordination : public std::enable_shared_from_this<ParavelCoordination> {
public:
    static constexpr const char* kSuiteName = "Q4N8ZT2LWK.co.orvento.app-switchers";
    static constexpr const char* kFramesKey = "appSwitcherFrames.co.orvento.ZelmarVek";
    static constexpr const char* kParavelBundleIdentifier = "co.orvento.Paravel";
    static constexpr const char* kFramesUpdatedNotification = "co.orvento.app-switcher-frames-updated";
    static constexpr const char* kActivationHandledNotification = "co.orvento.app-activation-handled";

    struct Environment {
        using Token = std::shared_ptr<void>;
        using Cancel = std::function<void()>;
        // Null when the system refuses to open the suite.
        std::shared_ptr<platform::PreferenceDomain> defaults;
        std::function<bool(const std::string& bundleIdentifier)> isApplicationRunning;
        std::function<void(const std::string& name)> notificationPoster;
        // Calls back on every application launch or termination until the handle is dropped.
        std::function<Token(std::function<void()>)> observeApplicationLaunchesAndTerminations;
        // Runs the action after the delay unless the returned operation cancelled it first. Default:
        // a main-executor timer on the clock's continuous timeline.
        std::function<Cancel(Duration, std::function<void()>)> frameUpdateScheduler;
    };

    static std::shared_ptr<ParavelCoordination> create(Environment environment, Executor& mainExecutor, Clock& clock,
                                                       Duration frameUpdateInterval = std::chrono::seconds(1));

    void start();
    void stop();
    void updatePaletteFrames(std::vector<ParavelPaletteFrame> frames);
    void postActivationHandled();

    bool isParavelRunning() const { return isParavelRunning_; }
    const std::shared_ptr<platform::PreferenceDomain>& defaults() const { return environment_.defaults; }
    const std::vector<std::string>& currentFrameStrings() const { return currentFrameStrings_; }

    // "{{x, y}, {width, height}}", as the platform writes rectangles.
    static std::string frameString(const Rect& frame);

private:
    ParavelCoordination(Environment environment, Duration frameUpdateInterval);

    void publishIfNeeded();
    bool store(const std::vector<std::string>& frames, bool forced);
    void startThrottlePeriod();
    void endThrottlePeriod();
    void cancelThrottlePeriod();
    void checkParavel();
    void post(const char* name);

    Environment environment_;
    Duration frameUpdateInterval_;
    bool isParavelRunning_ = false;
    std::vector<Environment::Token> workspaceNotificationTokens_;
    std::vector<std::string> currentFrameStrings_;
    std::optional<std::vector<std::string>> lastPublishedFrameStrings_;
    std::optional<std::vector<std::string>> pendingFrameStrings_;
    Environment::Cancel cancelFrameUpdateDelay_;
};

} // namespace zelmar::app
