/*
 * Decides when registered windows are refreshed and runs those refreshes as tasks. Calls that
 * change keys, hover, activity or invalidation end in rearm, which takes the earliest dueTime and
 * sets one timer for it. When the timer fires, startDueRefreshes gives each due entry a fresh
 * reservation and spawns run, which awaits the environment's refresh, clears the entry and rearms.
 * An entry's identity together with its reservation tells a current refresh from an outdated one,
 * both in run and in lease.
 */
#include "minimize/engine/images/zelmar_vek_minimization_thumbnail_refresh.h"

#include "foundation/async/cancellation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zelmar {

std::shared_ptr<ZelmarVekMinimizationThumbnailRefresh>
ZelmarVekMinimizationThumbnailRefresh::create(Environment environment) {
    return std::shared_ptr<ZelmarVekMinimizationThumbnailRefresh>(
        new ZelmarVekMinimizationThumbnailRefresh(std::move(environment)));
}

ZelmarVekMinimizationThumbnailRefresh::ZelmarVekMinimizationThumbnailRefresh(Environment environment)
    : environment_(std::move(environment)) {}

ZelmarVekMinimizationThumbnailRefresh::~ZelmarVekMinimizationThumbnailRefresh() {
    if (cancelTimer_) {
        cancelTimer_();
    }
    for (auto& [key, entry] : entries_) {
        if (entry->task) {
            entry->task->cancel();
        }
    }
}

void ZelmarVekMinimizationThumbnailRefresh::update(const Keys& keys, bool suspended, double interval) {
    if (suspended != automaticRefreshesSuspended_) {
        automaticRefreshesSuspended_ = suspended;
        if (suspended) {
            // Periodic refreshes under way stop; the windows refresh again once allowed.
            for (auto& [key, entry] : entries_) {
                // A hover refresh is left running. For the others, clearing the reservation turns
                // their lease false and keeps the old run from touching the entry. The invalidated
                // mark makes them due once the minimum gap has passed after the suspension, not a
                // whole interval later.
                if (entry->task && !entry->isHoverRefresh) {
                    entry->task->cancel();
                    entry->task.reset();
                    entry->reservation.reset();
                    entry->invalidated = true;
                }
            }
        }
    }
    if (interval == 0) {
        removeAll();
        return;
    }
    // NaN, infinite and negative values fall back to 20 s, and 0.25 is raised to 1. Zero has
    // already returned above.
    interval_ = std::isfinite(interval) && interval > 0 ? std::max(interval, kMinimumGap) : kDefaultInterval;
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        if (keys.contains(entry->first)) {
            ++entry;
            continue;
        }
        if (entry->second->task) {
            entry->second->task->cancel();
        }
        // Tasks and leases hold the entry weakly and compare its pointer, so a window registered
        // again later gets a new entry that an old refresh cannot claim.
        entry = entries_.erase(entry);
    }
    const double now = environment_.now();
    for (const Key& key : keys) {
        // Windows already registered keep their schedule, so repeated updates do not postpone
        // them. A window added at 100 with an interval of 20 is first due at 120.
        if (!entries_.contains(key)) {
            auto entry = std::make_shared<Entry>();
            entry->periodicBasis = now;
            entries_.emplace(key, std::move(entry));
        }
    }
    rearm();
}

void ZelmarVekMinimizationThumbnailRefresh::setHoveredWindows(const Keys& keys) {
    Keys pending;
    for (const Key& key : keys) {
        // A window that stays hovered is pending only if its hover refresh has not started yet. If
        // A was already refreshed, passing A and B leaves just B pending; windows no longer
        // hovered drop out.
        if (pendingHoverWindows_.contains(key) || !hoveredWindows_.contains(key)) {
            pending.insert(key);
        }
    }
    pendingHoverWindows_ = std::move(pending);
    hoveredWindows_ = keys;
    rearm();
}

void ZelmarVekMinimizationThumbnailRefresh::noteActivity(const Key& key, std::optional<double> time) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return;
    }
    Entry& entry = *found->second;
    // Time never moves backwards here: after activity at 50, a report for 48 leaves 50 in place.
    // Both the periodic count and the minimum gap restart from the result.
    const double at = std::max(time.value_or(environment_.now()),
                               entry.lastActivity.value_or(-std::numeric_limits<double>::infinity()));
    entry.periodicBasis = at;
    entry.lastActivity = at;
    rearm();
}

bool ZelmarVekMinimizationThumbnailRefresh::deferIfRecent(const Key& key, std::optional<double> lastCapture) {
    const auto found = entries_.find(key);
    // A capture at 10.0 defers a request at 10.4, but not one at 11.0. Without a known capture or
    // a registered entry nothing is deferred.
    if (!lastCapture || found == entries_.end() || !(environment_.now() < *lastCapture + kMinimumGap)) {
        return false;
    }
    const std::shared_ptr<Entry> entry = found->second;
    noteActivity(key, lastCapture);
    // noteActivity has just pushed the periodic time a full interval away; this mark brings the
    // window back as soon as the gap allows.
    entry->invalidated = true;
    // Starting the hover refresh used up its pending mark. It is restored because, during a
    // suspension, a window without that mark has no due time.
    if (entry->isHoverRefresh && hoveredWindows_.contains(key)) {
        pendingHoverWindows_.insert(key);
    }
    rearm();
    return true;
}

void ZelmarVekMinimizationThumbnailRefresh::invalidate(const Key& key) {
    if (const auto found = entries_.find(key); found != entries_.end()) {
        found->second->invalidated = true;
        rearm();
    }
}

std::function<bool()> ZelmarVekMinimizationThumbnailRefresh::lease(const Key& key) {
    const auto found = entries_.find(key);
    if (found == entries_.end() || !found->second->reservation) {
        return [] { return false; };
    }
    // The closure holds the scheduler and the entry weakly, so an outstanding lease keeps neither
    // alive and answers false once either is gone.
    return [weak = weak_from_this(), entry = std::weak_ptr<Entry>(found->second), key,
            reservation = *found->second->reservation] {
        const auto self = weak.lock();
        const auto held = entry.lock();
        if (!self || !held) {
            return false;
        }
        const auto current = self->entries_.find(key);
        return current != self->entries_.end() && current->second == held && held->reservation == reservation &&
               (!self->automaticRefreshesSuspended_ || held->isHoverRefresh);
    };
}

void ZelmarVekMinimizationThumbnailRefresh::removeAll() {
    for (auto& [key, entry] : entries_) {
        if (entry->task) {
            entry->task->cancel();
        }
    }
    entries_.clear();
    hoveredWindows_.clear();
    pendingHoverWindows_.clear();
    // With no entries left there is no earliest time, so this cancels the armed timer.
    rearm();
}

// Answers nothing while a refresh runs, so an entry has at most one at a time; run rearms when it
// ends. With a basis and last activity of 100 and an interval of 20, the window is due at 120, or
// at 101 if hovered or invalidated. A hovered window without any activity is due at once.
std::optional<double> ZelmarVekMinimizationThumbnailRefresh::dueTime(const Key& key, const Entry& entry,
                                                                     double now) const {
    if (entry.task) {
        return std::nullopt;
    }
    const double soonest = entry.lastActivity ? *entry.lastActivity + kMinimumGap : now;
    if (automaticRefreshesSuspended_) {
        return pendingHoverWindows_.contains(key) ? std::optional(soonest) : std::nullopt;
    }
    const double periodic = entry.periodicBasis + interval_;
    const double candidate =
        hoveredWindows_.contains(key) || entry.invalidated ? std::min(periodic, soonest) : periodic;
    return entry.lastActivity ? std::max(candidate, *entry.lastActivity + kMinimumGap) : candidate;
}

void ZelmarVekMinimizationThumbnailRefresh::rearm() {
    const double now = environment_.now();
    std::optional<double> earliest;
    for (const auto& [key, entry] : entries_) {
        if (const std::optional<double> due = dueTime(key, *entry, now); due && (!earliest || *due < *earliest)) {
            earliest = due;
        }
    }
    if (earliest == timerDeadline_) {
        return;
    }
    if (std::function<void()> cancel = std::exchange(cancelTimer_, {})) {
        cancel();
    }
    timerDeadline_ = earliest;
    // The number rises even when no new timer follows, so an action from a replaced timer that
    // still arrives is ignored by fire.
    const int generation = ++timerGeneration_;
    if (earliest && environment_.schedule) {
        cancelTimer_ = environment_.schedule(std::max(*earliest - now, 0.0), [weak = weak_from_this(), generation] {
            if (const auto self = weak.lock()) {
                self->fire(generation);
            }
        });
    }
}

void ZelmarVekMinimizationThumbnailRefresh::fire(int generation) {
    if (generation != timerGeneration_) {
        return;
    }
    cancelTimer_ = {};
    // The deadline must be forgotten before rearm runs again. If the timer fired a little early,
    // the earliest time would be unchanged and rearm would otherwise take the spent timer for an
    // armed one.
    timerDeadline_.reset();
    startDueRefreshes();
}

void ZelmarVekMinimizationThumbnailRefresh::startDueRefreshes() {
    const double now = environment_.now();
    for (auto& [key, entry] : entries_) {
        const std::optional<double> due = dueTime(key, *entry, now);
        if (!due || *due > now) {
            continue;
        }
        entry->reservation = Uuid::random();
        entry->isHoverRefresh = hoveredWindows_.contains(key);
        pendingHoverWindows_.erase(key);
        // During a suspension the mark survives a hover refresh, so the window is still refreshed
        // early once automatic refreshes return.
        if (!automaticRefreshesSuspended_) {
            entry->invalidated = false;
        }
        // Times count from the start of the refresh, not its end: one that starts at 120 and takes
        // 3 s is next due at 140 with an interval of 20.
        entry->lastActivity = now;
        entry->periodicBasis = now;
        entry->task = spawn(environment_.main, run(weak_from_this(), key, entry->reservation, entry));
    }
    rearm();
}

Task<void> ZelmarVekMinimizationThumbnailRefresh::run(std::weak_ptr<ZelmarVekMinimizationThumbnailRefresh> weak,
                                                      Key key, std::optional<Uuid> reservation,
                                                      std::weak_ptr<Entry> entry) {
    const auto stillCurrent = [&weak, &key, &reservation,
                               &entry]() -> std::shared_ptr<ZelmarVekMinimizationThumbnailRefresh> {
        const auto self = weak.lock();
        const auto held = entry.lock();
        if (!self || !held) {
            return nullptr;
        }
        const auto current = self->entries_.find(key);
        return current != self->entries_.end() && current->second == held && held->reservation == reservation ? self
                                                                                                              : nullptr;
    };
    if (currentTaskIsCancelled()) {
        co_return;
    }
    std::optional<Task<void>> refreshing;
    // The strong reference ends with this statement, before the wait below, so a long refresh does
    // not keep the scheduler alive.
    if (const auto self = stillCurrent()) {
        refreshing.emplace(self->environment_.refresh(key));
    } else {
        co_return;
    }
    co_await std::move(*refreshing);
    // Checked again because the wait may have seen a suspension, a removal or a newer refresh. In
    // those cases the entry's task and reservation are no longer this run's to clear.
    if (const auto self = stillCurrent()) {
        const auto held = entry.lock();
        held->task.reset();
        held->reservation.reset();
        self->rearm();
    }
}

} // namespace zelmar
