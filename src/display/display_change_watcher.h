#pragma once

// DisplayChangeWatcher: turns a burst of screen changes into one settled answer, and confirms new
// displays that stay.
//
// - A change starts (or restarts) a settle wait: after a 1-second delay (none for the first
//   settle at start) the screens are polled every 0.5 s until every display is identifiable, or 5 s
//   of requested sleeps have passed. The result is published through `screensSettled`.
//   `screensUnsettled` is emitted once per settling period (never for the first settle).
// - A change that leaves the displays as published (same identities, numbers, frames, scale and
//   density; visible frames may differ) while nothing settles is published at once as `ready`.
// - Persistence candidates (the snapshots still without a stored record, asked of its
//   DisplayPersistenceCandidates) are confirmed when they are still present, unchanged, 3 s after
//   they were first published; a confirmation pass re-reads the screens and publishes `confirmation`
//   with their ids in `confirmedSnapshotIDs`. A confirmed snapshot that is still a candidate after
//   that publish (its record was not stored) waits another full interval. Every settle start and publish voids a pass
//   in flight (the generation changes); a failing confirmation wait forgets every candidate and emits
//   `persistenceConfirmationAbandoned`.
// - Time comes from the injected clock; both waits are injectable operations.
// A settle task keeps the watcher alive until it ends; `stop()` cancels both tasks and stops
// listening. Main thread only.

#include "display/display_identity.h"
#include "display/display_persistence_candidates.h"
#include "display/screen_source.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/locked_port.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

struct DisplaySettleResult {
    enum class Outcome { ready, timedOut, cancelled, failed, confirmation };

    std::vector<DisplaySnapshot> snapshots;
    Outcome outcome = Outcome::ready;
    std::set<std::string> confirmedSnapshotIDs;

    bool operator==(const DisplaySettleResult&) const = default;
};

std::string_view rawValue(DisplaySettleResult::Outcome outcome);
std::optional<DisplaySettleResult::Outcome> settleOutcomeFromRawValue(std::string_view text);

class DisplayChangeWatcher final : public std::enable_shared_from_this<DisplayChangeWatcher> {
public:
    using SleepOperation = std::function<Task<void>(Duration)>;

    static constexpr Duration kChangeDelay = std::chrono::seconds(1);
    static constexpr Duration kPollInterval = std::chrono::milliseconds(500);
    static constexpr Duration kSettleLimit = std::chrono::seconds(5);
    static constexpr Duration kConfirmationInterval = std::chrono::seconds(3);

    // `screenParametersChanged` is the platform's notice; the signal, executor and clock outlive
    // the watcher. The persistence candidates are held weakly.
    static std::shared_ptr<DisplayChangeWatcher> create(ScreenSource screenSource, Signal<>& screenParametersChanged,
                                                        Executor& mainExecutor, Clock& clock,
                                                        std::weak_ptr<DisplayPersistenceCandidates> candidates);
    ~DisplayChangeWatcher();

    Signal<>& screensUnsettled() { return screensUnsettled_; }
    Signal<const DisplaySettleResult&>& screensSettled() { return screensSettled_; }
    Signal<>& persistenceConfirmationAbandoned() { return persistenceConfirmationAbandoned_; }
    SleepOperation sleep;
    SleepOperation confirmationSleep;

    void start();
    void beginSettling(Duration initialDelay);
    void screensChanged();
    void stop();

    bool isSettling() const { return isSettling_; }
    const std::optional<std::vector<DisplaySnapshot>>& publishedSnapshots() const { return publishedSnapshots_; }

private:
    struct PersistenceCandidate {
        DisplaySnapshot snapshot;
        Instant deadline;
    };

    DisplayChangeWatcher(ScreenSource screenSource, Signal<>& screenParametersChanged, Executor& mainExecutor,
                         Clock& clock, std::weak_ptr<DisplayPersistenceCandidates> candidates);

    static Task<void> settle(std::shared_ptr<DisplayChangeWatcher> self, Duration initialDelay);
    static Task<DisplaySettleResult> waitForSettledScreens(std::shared_ptr<DisplayChangeWatcher> self,
                                                           Duration initialDelay);
    static Task<void> runConfirmation(std::weak_ptr<DisplayChangeWatcher> weak, SleepOperation confirmationSleep,
                                      Uuid generation, Duration delay);

    std::vector<DisplaySnapshot> currentSnapshots();
    void retainPresentCandidates(const std::vector<DisplaySnapshot>& snapshots);
    void publish(std::vector<DisplaySnapshot> snapshots, DisplaySettleResult::Outcome outcome);
    void cancelConfirmation();
    void scheduleConfirmation();

    ScreenSource screenSource_;
    Signal<>& screenParametersChanged_;
    Executor& mainExecutor_;
    Clock& clock_;
    std::weak_ptr<DisplayPersistenceCandidates> persistenceCandidates_;
    AbsentDisplayPersistenceCandidates noPersistenceCandidates_;
    Signal<> screensUnsettled_;
    Signal<const DisplaySettleResult&> screensSettled_;
    Signal<> persistenceConfirmationAbandoned_;
    std::optional<Connection> observer_;
    std::map<std::string, PersistenceCandidate> candidates_;
    TaskHandle<void> confirmationTask_;
    Uuid confirmationGeneration_ = Uuid::random();
    TaskHandle<void> settleTask_;
    bool isSettling_ = false;
    std::optional<std::vector<DisplaySnapshot>> publishedSnapshots_;
};

// Same displays for the fast path: equal non-zero counts, and at every position ready and equal
// identities, display numbers, frames, scales and densities.
bool hasSameDisplays(const std::vector<DisplaySnapshot>& published, const std::vector<DisplaySnapshot>& current);

} // namespace zelmar
