/*
 * A screen change enters through screensChanged, which either republishes at once or hands over to
 * beginSettling, whose task polls until it has an outcome. Unless that task is cancelled, it ends
 * in publish, which emits the result, updates the candidate deadlines and schedules the next
 * confirmation; a confirmation that fires calls publish again. settleTask_ and isSettling_ track
 * the settle wait, while confirmationGeneration_ decides whether a confirmation or the tail of a
 * publish still counts. A shared_ptr must own the object before start or beginSettling runs,
 * because both take references from it.
 */
#include "display/display_change_watcher.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace zelmar {

namespace {

using Outcome = DisplaySettleResult::Outcome;

// Both conversions read this one table, so a text produced by rawValue turns back into the same
// outcome.
constexpr std::array<std::pair<Outcome, std::string_view>, 5> outcomeTexts{{
    {Outcome::ready, "ready"},
    {Outcome::timedOut, "timedOut"},
    {Outcome::cancelled, "cancelled"},
    {Outcome::failed, "failed"},
    {Outcome::confirmation, "confirmation"},
}};

// An empty list passes this test, so callers that need at least one display check for emptiness
// themselves.
bool allReady(const std::vector<DisplaySnapshot>& snapshots) {
    return std::all_of(snapshots.begin(), snapshots.end(),
                       [](const DisplaySnapshot& snapshot) { return snapshot.identity.isReadyForMatching(); });
}

} // namespace

std::string_view rawValue(Outcome outcome) {
    for (const auto& [candidate, text] : outcomeTexts) {
        if (candidate == outcome) {
            return text;
        }
    }
    return {};
}

std::optional<Outcome> settleOutcomeFromRawValue(std::string_view text) {
    for (const auto& [outcome, candidate] : outcomeTexts) {
        if (candidate == text) {
            return outcome;
        }
    }
    return std::nullopt;
}

bool hasSameDisplays(const std::vector<DisplaySnapshot>& published, const std::vector<DisplaySnapshot>& current) {
    if (published.size() != current.size() || published.empty()) {
        return false;
    }
    // Displays are compared by position, so two displays reported as A, B and then as B, A count
    // as a change.
    for (std::size_t index = 0; index < published.size(); ++index) {
        const DisplaySnapshot& a = published[index];
        const DisplaySnapshot& b = current[index];
        if (!a.identity.isReadyForMatching() || !b.identity.isReadyForMatching() || a.identity != b.identity ||
            a.directDisplayID != b.directDisplayID || a.frame != b.frame || a.scale != b.scale ||
            a.pointsPerCentimeter != b.pointsPerCentimeter) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<DisplayChangeWatcher>
DisplayChangeWatcher::create(ScreenSource screenSource, Signal<>& screenParametersChanged, Executor& mainExecutor,
                             Clock& clock, std::weak_ptr<DisplayPersistenceCandidates> candidates) {
    // The constructor is private and out of reach for make_shared, hence the plain new.
    return std::shared_ptr<DisplayChangeWatcher>(new DisplayChangeWatcher(
        std::move(screenSource), screenParametersChanged, mainExecutor, clock, std::move(candidates)));
}

DisplayChangeWatcher::DisplayChangeWatcher(ScreenSource screenSource, Signal<>& screenParametersChanged,
                                           Executor& mainExecutor, Clock& clock,
                                           std::weak_ptr<DisplayPersistenceCandidates> candidates)
    : screenSource_(std::move(screenSource)), screenParametersChanged_(screenParametersChanged),
      mainExecutor_(mainExecutor), clock_(clock), persistenceCandidates_(std::move(candidates)) {
    // The operation captures the clock and not the watcher, so a copy held by a waiting coroutine
    // does not depend on the watcher's lifetime.
    Clock* clockPointer = &clock_;
    sleep = [clockPointer](Duration duration) { return sleepFor(*clockPointer, duration); };
    confirmationSleep = sleep;
}

DisplayChangeWatcher::~DisplayChangeWatcher() {
    stop();
}

void DisplayChangeWatcher::stop() {
    observer_.reset();
    settleTask_.cancel();
    confirmationTask_.cancel();
}

// This only listens, and a repeated call changes nothing; a first settle has to be requested
// through beginSettling.
void DisplayChangeWatcher::start() {
    if (observer_) {
        return;
    }
    // A weak capture keeps the connection, which the watcher itself owns, from owning the watcher
    // in turn.
    std::weak_ptr<DisplayChangeWatcher> weak = weak_from_this();
    observer_ = screenParametersChanged_.connect([weak] {
        if (const auto self = weak.lock()) {
            self->screensChanged();
        }
    });
}

void DisplayChangeWatcher::screensChanged() {
    const std::vector<DisplaySnapshot> snapshots = screenSource_.snapshots();
    // A candidate missing or changed in this reading loses its deadline now, so a display that
    // comes back before the settle ends starts a fresh interval.
    retainPresentCandidates(snapshots);
    // Both members are tested because a settle started directly through beginSettling sets
    // settleTask_ but not isSettling_.
    if (!isSettling_ && !settleTask_ && publishedSnapshots_ && hasSameDisplays(*publishedSnapshots_, snapshots)) {
        publish(snapshots, Outcome::ready);
        return;
    }
    if (!isSettling_) {
        isSettling_ = true;
        screensUnsettled_.emit();
    }
    beginSettling(kChangeDelay);
}

void DisplayChangeWatcher::beginSettling(Duration initialDelay) {
    cancelConfirmation();
    settleTask_.cancel();
    settleTask_ = spawn(mainExecutor_, settle(shared_from_this(), initialDelay));
}

Task<void> DisplayChangeWatcher::settle(std::shared_ptr<DisplayChangeWatcher> self, Duration initialDelay) {
    DisplaySettleResult result = co_await waitForSettledScreens(self, initialDelay);
    Loggers::display.log("Display settling ended with outcome %{public}s and %{public}ld snapshots",
                         rawValue(result.outcome), static_cast<long>(result.snapshots.size()));
    // A cancelled settle must leave isSettling_ and settleTask_ alone, since beginSettling may
    // already have stored its replacement there.
    if (currentTaskIsCancelled() || result.outcome == Outcome::cancelled) {
        co_return;
    }
    // Both are reset before publish, so a listener that calls screensChanged finds no settle
    // running and does not cancel this task.
    self->isSettling_ = false;
    self->settleTask_ = TaskHandle<void>();
    self->publish(std::move(result.snapshots), result.outcome);
}

Task<DisplaySettleResult> DisplayChangeWatcher::waitForSettledScreens(std::shared_ptr<DisplayChangeWatcher> self,
                                                                      Duration initialDelay) {
    bool cancelled = false;
    std::optional<std::string> failure;
    try {
        checkCancellation();
        co_await self->sleep(initialDelay);
        // The initial delay counts towards the limit. With a delay of 1 s the screens are read at
        // 1.0, 1.5 and so on up to 5.0, nine times at most; with no delay, eleven times.
        Duration elapsed = initialDelay;
        while (true) {
            checkCancellation();
            std::vector<DisplaySnapshot> snapshots = self->currentSnapshots();
            // Readiness is tested before the limit, so displays that become identifiable at the
            // last reading still give ready and not timedOut.
            if (!snapshots.empty() && allReady(snapshots)) {
                co_return DisplaySettleResult{std::move(snapshots), Outcome::ready, {}};
            }
            if (elapsed >= kSettleLimit) {
                co_return DisplaySettleResult{std::move(snapshots), Outcome::timedOut, {}};
            }
            co_await self->sleep(kPollInterval);
            elapsed += kPollInterval;
        }
    } catch (const CancellationError&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // The task's own state is checked too, so a different exception thrown while the task is being
    // cancelled still ends as cancelled and not as failed.
    if (cancelled || currentTaskIsCancelled()) {
        co_return DisplaySettleResult{{}, Outcome::cancelled, {}};
    }
    Loggers::display.error("Display settling wait failed: %{public}s", failure.value_or(std::string()));
    co_return DisplaySettleResult{self->currentSnapshots(), Outcome::failed, {}};
}

std::vector<DisplaySnapshot> DisplayChangeWatcher::currentSnapshots() {
    std::vector<DisplaySnapshot> snapshots = screenSource_.snapshots();
    retainPresentCandidates(snapshots);
    return snapshots;
}

// A candidate survives only if a snapshot has its key, the same identity and an identity ready for
// matching. Surviving entries keep their deadlines.
void DisplayChangeWatcher::retainPresentCandidates(const std::vector<DisplaySnapshot>& snapshots) {
    std::erase_if(candidates_, [&](const auto& entry) {
        return std::none_of(snapshots.begin(), snapshots.end(), [&](const DisplaySnapshot& snapshot) {
            return snapshot.identity.isReadyForMatching() && snapshot.snapshotID() == entry.first &&
                   snapshot.identity == entry.second.snapshot.identity;
        });
    });
}

void DisplayChangeWatcher::publish(std::vector<DisplaySnapshot> snapshots, Outcome outcome) {
    // The callback may drop the last other owner.
    const std::shared_ptr<DisplayChangeWatcher> keepAlive = shared_from_this();
    retainPresentCandidates(snapshots);
    const Instant now = clock_.now();
    std::set<std::string> confirmed;
    for (const auto& [key, candidate] : candidates_) {
        if (now >= candidate.deadline) {
            confirmed.insert(key);
        }
    }
    // Remembered so that the code after the emit can tell whether a listener started a settle or
    // another publish, both of which replace the generation.
    const Uuid generation = confirmationGeneration_;
    // After timedOut or failed nothing is kept, so the next change cannot take the fast path and
    // goes through a full settle.
    const bool stable =
        outcome == Outcome::ready || (outcome == Outcome::confirmation && !snapshots.empty() && allReady(snapshots));
    publishedSnapshots_ = stable ? std::optional(snapshots) : std::nullopt;
    // The emit below moves the original set into the result, and the keys are needed again
    // afterwards.
    const std::set<std::string> confirmedKeys = confirmed;
    screensSettled_.emit(DisplaySettleResult{std::move(snapshots), outcome, std::move(confirmed)});
    // The newer settle or publish now owns the follow-up; carrying on here would replace its
    // schedule with one based on older snapshots.
    if (confirmationGeneration_ != generation) {
        return;
    }
    // Confirmed candidates have had their turn. One that is still pending (its record was not
    // stored) waits a full interval again, rather than being confirmed over and over at once.
    for (const std::string& key : confirmedKeys) {
        candidates_.erase(key);
    }
    // Asked only after the emit, because listeners may have stored records in response to it.
    const std::vector<DisplaySnapshot> pending =
        LockedPort<DisplayPersistenceCandidates>(persistenceCandidates_.lock(), noPersistenceCandidates_)
            ->persistenceCandidates();
    // This second call filters against the pending list, dropping candidates that no longer need a
    // record.
    retainPresentCandidates(pending);
    for (const DisplaySnapshot& snapshot : pending) {
        // Existing entries are skipped to keep their first deadline. A candidate added at 10 s is
        // due at 13 s, even if another publish happens at 12 s.
        if (snapshot.identity.isReadyForMatching() && !candidates_.contains(snapshot.snapshotID())) {
            candidates_.emplace(snapshot.snapshotID(), PersistenceCandidate{snapshot, now + kConfirmationInterval});
        }
    }
    scheduleConfirmation();
}

// Cancelling alone is not enough, as the task may already be past its wait; the new generation
// makes runConfirmation give up in that case.
void DisplayChangeWatcher::cancelConfirmation() {
    confirmationTask_.cancel();
    confirmationTask_ = TaskHandle<void>();
    confirmationGeneration_ = Uuid::random();
}

void DisplayChangeWatcher::scheduleConfirmation() {
    cancelConfirmation();
    if (candidates_.empty()) {
        return;
    }
    Instant earliest = Instant::max();
    for (const auto& entry : candidates_) {
        earliest = std::min(earliest, entry.second.deadline);
    }
    // A deadline that has already passed gives a zero delay, never a negative one.
    const Duration delay = std::max(Duration::zero(), earliest - clock_.now());
    confirmationTask_ =
        spawn(mainExecutor_, runConfirmation(weak_from_this(), confirmationSleep, confirmationGeneration_, delay));
}

// The watcher is held weakly across the sleep, so a pending confirmation does not keep it alive.
// The sleep operation is passed by value because the coroutine may outlast the member it was
// copied from.
Task<void> DisplayChangeWatcher::runConfirmation(std::weak_ptr<DisplayChangeWatcher> weak,
                                                 SleepOperation confirmationSleep, Uuid generation, Duration delay) {
    bool cancelled = false;
    std::optional<std::string> failure;
    try {
        co_await confirmationSleep(delay);
        checkCancellation();
    } catch (const CancellationError&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    const std::shared_ptr<DisplayChangeWatcher> self = weak.lock();
    if (!self || self->confirmationGeneration_ != generation) {
        co_return;
    }
    // The handle is cleared first because publish reaches cancelConfirmation, which would
    // otherwise cancel the very task that is running it.
    self->confirmationTask_ = TaskHandle<void>();
    if (!failure) {
        if (cancelled || currentTaskIsCancelled()) {
            co_return;
        }
        self->publish(self->currentSnapshots(), Outcome::confirmation);
        co_return;
    }
    if (currentTaskIsCancelled()) {
        co_return;
    }
    // With the candidates gone nothing is rescheduled here; a later publish can add them again
    // with new deadlines.
    self->candidates_.clear();
    Loggers::display.error("Display persistence confirmation wait failed: %{public}s", *failure);
    self->persistenceConfirmationAbandoned_.emit();
}

} // namespace zelmar
