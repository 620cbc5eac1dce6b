#pragma once

// TrashStateMonitor decides whether the Trash item shows full or empty. The Finder's record
// ("LastTrashState" in its domain) is the truth, read again whenever the preferences folder
// changes; palette actions bridge the time the record lags behind them: a drop under way shows
// full at once (overlapping drops hold it), a finished drop stays full until a verification two
// seconds later, a failed drop reads the record at once, and emptying shows empty at once and is
// verified later. An unreadable record is retried once after the delay where asked; otherwise it
// keeps the last state read (empty when none). `start` always publishes once, even an unchanged
// state. While stopped, reads and verifications do nothing but drops and emptying still publish.
// Log lines go to "items". Main thread only; the observation and verification hold it weakly.

#include "dock/presentation/system/trash_state_monitoring.h"

#include "model/items/trash_state.h"

#include "foundation/observation/signal.h"
#include "foundation/uuid.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace zelmar {

// What a monitor observes or waits for; `cancel` ends it, as does its end.
class TrashStateObservation {
public:
    virtual ~TrashStateObservation() = default;
    virtual void cancel() = 0;
};

class TrashStateMonitor final : public TrashStateMonitoring, public std::enable_shared_from_this<TrashStateMonitor> {
public:
    struct Operations {
        // The Finder's record; none when it is missing or not a Boolean.
        std::function<std::optional<TrashState>()> stateProvider;
        // The folder whose changes may change the record; none when unknown.
        std::function<std::optional<std::filesystem::path>()> observationURLProvider;
        // None when the folder cannot be observed.
        std::function<std::unique_ptr<TrashStateObservation>(const std::filesystem::path&, std::function<void()>)>
            makeObservation;
        // Runs the action once, later, unless cancelled first.
        std::function<std::unique_ptr<TrashStateObservation>(std::function<void()>)> makeVerification;
    };

    static std::shared_ptr<TrashStateMonitor> create(Operations operations);
    ~TrashStateMonitor() override;
    TrashStateMonitor(const TrashStateMonitor&) = delete;
    TrashStateMonitor& operator=(const TrashStateMonitor&) = delete;

    void start() override { startMonitoring(); }
    void stop() override { stopMonitoring(); }
    void startMonitoring();
    void stopMonitoring();
    Uuid beginDrop();
    void finishDrop(const Uuid& drop, bool failed);
    void noteTrashEmptied();

    TrashState state() const { return state_; }
    bool isMonitoring() const { return isMonitoring_; }
    bool hasPendingVerification() const { return verification_ != nullptr; }

    // Emitted with every published state.
    Signal<TrashState>& stateChanged() { return stateChanged_; }

private:
    explicit TrashStateMonitor(Operations operations) : operations_(std::move(operations)) {}

    void refresh(bool force, bool retryIfUnreadable);
    void publish(TrashState state, bool force);
    void beginVerification(bool keepFull, bool retryIfUnreadable);
    void cancelVerification();

    Operations operations_;
    Signal<TrashState> stateChanged_;
    TrashState state_ = TrashState::empty;
    bool isMonitoring_ = false;
    std::unique_ptr<TrashStateObservation> observation_;
    std::unique_ptr<TrashStateObservation> verification_;
    std::optional<TrashState> lastObservedState_;
    std::set<Uuid> pendingDrops_;
    bool keepsFullUntilVerification_ = false;
    std::optional<Uuid> verificationID_;
};

} // namespace zelmar
