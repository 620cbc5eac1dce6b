#pragma once

// GlobalPointerMonitor: the one source of pointer events outside the application's own windows.
// Consumers subscribe with an event mask, optionally the palette they serve (for log texts) and
// interest regions; each gets one GlobalPointerSample per event, in the order subscriptions were made.
//
// - One set of system monitors serves the union of all masks, through the background taps
//   (preferred) or the platform's global monitors (for the rest of the run once the taps failed).
// - Motion outside every interest region reaches a subscriber once, when it leaves (or after its
//   state was reset); clicks and releases always do.
// - While a menu of the application tracks, no monitor is installed and nothing is delivered; an
//   end that never comes is caught by a recovery timer after `menuTrackingRecoveryDelay`.
// - Handlers may call every operation, also for other subscriptions. Changes that would reinstall
//   monitors wait until the outermost delivery ends; removing all monitors ends a transport
//   generation, and every callback of an older generation does nothing.
// - Idle (no subscription, no menu tracking) it holds no monitor, thread or timer.
// Main thread only. The composition root creates the one instance and hands it to its users.

#include "palette/window/pointer/background_pointer_event.h"
#include "palette/window/pointer/background_pointer_monitor.h"
#include "palette/window/pointer/global_pointer_sample.h"
#include "palette/window/pointer/passive_pointer_taps.h"

#include "platform/ui/menu.h"
#include "platform/windows/input_event.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class GlobalPointerMonitor : public std::enable_shared_from_this<GlobalPointerMonitor> {
public:
    // What the monitor needs of the platform. Tests replace any of it.
    struct Environment {
        // An opaque monitor token; null when the platform made no monitor.
        using MonitorToken = std::shared_ptr<void>;
        // The platform's global monitors (events of other applications only).
        std::function<MonitorToken(std::uint64_t mask, std::function<void(const platform::InputEvent&)>)> addMonitor;
        std::function<void(MonitorToken)> removeMonitor;
        // Global screen space, y up.
        std::function<Point()> pointerLocation;
        std::function<std::uint32_t()> pressedMouseButtons;
        GlobalPointerSample::WindowNumberAtPoint windowNumber;
        GlobalPointerSample::WindowNumbers windowNumbers;
        // The frame of the first screen in the platform's list; nothing when there is none.
        std::function<std::optional<Rect>()> firstScreenFrame;
        // Null when the platform has no passive taps; the platform's monitors then serve.
        PassivePointerTaps* taps = nullptr;
        std::int32_t ownPID = 0;
        // Defaults to logging the text at error level on the "windows" logger.
        std::function<void(const std::string&)> reportTrackingWarning;
    };

    using Handler = std::function<void(GlobalPointerSample&)>;

    struct Statistics {
        std::int64_t events = 0;
        std::int64_t subscriptionsConsidered = 0;
        std::int64_t subscriptionsRejected = 0;
        std::int64_t callbacks = 0;
        std::int64_t frontWindowQueries = 0;
        std::int64_t windowOrderQueries = 0;

        bool operator==(const Statistics&) const = default;
    };

    enum class FallbackEventGroup { buttons, motion, additional };

    static constexpr std::chrono::seconds menuTrackingRecoveryDelay{60};

    static std::shared_ptr<GlobalPointerMonitor> create(Environment environment, Executor& mainExecutor, Clock& clock);
    ~GlobalPointerMonitor();
    GlobalPointerMonitor(const GlobalPointerMonitor&) = delete;
    GlobalPointerMonitor& operator=(const GlobalPointerMonitor&) = delete;

    Uuid subscribe(std::uint64_t events, std::optional<Uuid> paletteID,
                   std::optional<std::vector<Rect>> interestRegions, Handler handler);
    void unsubscribe(const Uuid& identifier);
    void setEvents(std::uint64_t events, const Uuid& identifier);
    void setInterestRegions(std::optional<std::vector<Rect>> regions, const Uuid& identifier);
    // Forces a fresh inside-or-outside judgement; with a timestamp (seconds of uptime, as events
    // carry), background events up to that moment are ignored for this subscription.
    void resetPointerState(const Uuid& identifier, std::optional<double> eventTimestamp = std::nullopt);

    // While the handle lives, subscriptions that come and go update the monitoring nothing; when
    // the last such handle goes, one update follows if any was asked for. For many palette windows
    // that go together (at the quit): each would otherwise gather every other's interest regions.
    [[nodiscard]] std::shared_ptr<void> holdUpdates();
    // How many times the monitoring was brought up to date (for tests of the wiring).
    int updateCount() const { return updateCount_; }

    // Wired to the platform's notifications by the composition root.
    void screenParametersChanged();
    // A null menu is a notification without a menu object.
    void menuDidBeginTracking(const std::shared_ptr<platform::Menu>& menu);
    void menuDidEndTracking(const std::shared_ptr<platform::Menu>& menu);

    // Diagnosis.
    const Statistics& statistics() const { return statistics_; }
    const BackgroundPointerStatistics& retiredBackgroundStatistics() const { return retiredBackgroundStatistics_; }
    std::uint64_t monitoredEvents() const { return monitoredEvents_; }
    std::uint64_t registrationGeneration() const { return registrationGeneration_; }
    bool isBackgroundMonitoringActive() const { return backgroundMonitor_ != nullptr; }
    bool backgroundMonitoringFailed() const { return backgroundMonitoringFailed_; }
    bool isTrackingMenu() const { return !menuTrackingSessions_.empty(); }
    std::optional<std::uint64_t> fallbackRegistrationEvents(FallbackEventGroup group) const;
    std::optional<bool> wasInside(const Uuid& identifier) const;
    // The running background transport's mailbox, for diagnosis and tests.
    std::shared_ptr<DeliveryMailbox> backgroundMailbox() const;

private:
    struct Subscription {
        std::uint64_t events = 0;
        std::optional<Uuid> paletteID;
        Handler handler;
        std::optional<std::vector<Rect>> interestRegions;
        std::optional<bool> wasInside;
        double minimumBackgroundTimestamp = -std::numeric_limits<double>::infinity();
    };
    struct FallbackRegistration {
        Uuid identifier;
        Environment::MonitorToken token;
        std::uint64_t events = 0;
    };

    GlobalPointerMonitor(Environment environment, Executor& mainExecutor, Clock& clock);

    void updateMonitoring();
    std::optional<std::vector<Rect>> backgroundInterestRegions() const;
    void startBackgroundTransport(std::uint64_t events);
    void installFallbackMonitors(std::uint64_t events);
    void handleFallbackEvent(std::uint64_t generation, FallbackEventGroup group, const Uuid& identifier,
                             const platform::InputEvent& event);
    void deliverBackgroundEvents(const std::vector<BackgroundPointerEvent>& events);
    void backgroundMonitoringDidFail();
    std::optional<platform::InputEvent> makeEvent(const BackgroundPointerEvent& event) const;
    void dispatch(GlobalPointerSample& sample, bool fromBackground);
    void removeAllMonitors();
    void endDelivery();
    std::string paletteIDList() const;
    void startMenuTrackingRecovery();
    void resetMenuTrackingState();
    void menuTrackingRecoveryTimerFired();
    void reportWarning(const std::string& message);

    Environment environment_;
    Executor& mainExecutor_;
    Clock& clock_;
    std::map<Uuid, Subscription> subscriptions_;
    std::vector<Uuid> subscriptionIdentifiers_;
    BackgroundPointerStatistics retiredBackgroundStatistics_;
    std::uint64_t registrationGeneration_ = 0;
    Statistics statistics_;
    std::map<FallbackEventGroup, FallbackRegistration> fallbackRegistrations_;
    std::unique_ptr<BackgroundPointerMonitor> backgroundMonitor_;
    bool prefersBackgroundMonitoring_ = true;
    bool backgroundMonitoringFailed_ = false;
    double primaryScreenHeight_ = 0;
    std::uint64_t monitoredEvents_ = 0;
    int deliveryDepth_ = 0;
    bool monitorUpdateIsPending_ = false;
    int updateHolds_ = 0;
    bool updateIsHeld_ = false;
    int updateCount_ = 0;
    std::map<const platform::Menu*, std::shared_ptr<platform::Menu>> menuTrackingSessions_;
    std::optional<ContinuousInstant> menuTrackingStartedAt_;
    std::optional<Timer> menuTrackingRecoveryTimer_;
};

} // namespace zelmar
