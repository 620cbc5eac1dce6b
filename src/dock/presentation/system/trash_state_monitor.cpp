/*
 * Merges the record's readings with the palette's own drops and emptying into one published state.
 * Directory changes, verifications and failed drops all end in refresh, which weighs the reading
 * against pending drops and a held full state; publish then filters out repeats unless forced. A
 * single verification slot is shared by finished drops, emptying and retries, so starting one
 * replaces whichever was waiting.
 */
#include "dock/presentation/system/trash_state_monitor.h"

#include "foundation/logging/loggers.h"

#include <string>

namespace zelmar {

std::shared_ptr<TrashStateMonitor> TrashStateMonitor::create(Operations operations) {
    return std::shared_ptr<TrashStateMonitor>(new TrashStateMonitor(std::move(operations)));
}

TrashStateMonitor::~TrashStateMonitor() {
    // The waiting operations are cancelled directly and nothing is published on the way out.
    if (observation_) {
        observation_->cancel();
    }
    if (verification_) {
        verification_->cancel();
    }
}

void TrashStateMonitor::startMonitoring() {
    if (isMonitoring_) {
        return;
    }
    Loggers::items.debug("Starting Trash directory observations");
    // Set before the refresh below, which returns at once while monitoring is off.
    isMonitoring_ = true;
    if (observation_) {
        observation_->cancel();
        observation_.reset();
    }
    if (const std::optional<std::filesystem::path> folder =
            operations_.observationURLProvider ? operations_.observationURLProvider() : std::nullopt;
        folder && operations_.makeObservation) {
        observation_ = operations_.makeObservation(*folder, [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->refresh(false, false);
            }
        });
    }
    refresh(true, false);
}

void TrashStateMonitor::stopMonitoring() {
    if (!isMonitoring_) {
        return;
    }
    Loggers::items.debug("Stopping Trash directory observations");
    isMonitoring_ = false;
    if (observation_) {
        observation_->cancel();
        observation_.reset();
    }
    cancelVerification();
}

// A full reading is published at once, an empty one only when no drop or finished-drop hold stands
// against it, and an unreadable one leads to a retry or the last reading.
void TrashStateMonitor::refresh(bool force, bool retryIfUnreadable) {
    if (!isMonitoring_) {
        return;
    }
    const std::optional<TrashState> reading = operations_.stateProvider ? operations_.stateProvider() : std::nullopt;
    if (reading == TrashState::full) {
        lastObservedState_ = TrashState::full;
        // After a finished drop the verification stays scheduled even though the record already
        // says full, so the hold lasts until it has run.
        if (!keepsFullUntilVerification_) {
            cancelVerification();
        }
        publish(TrashState::full, force);
        return;
    }
    if (reading == TrashState::empty) {
        lastObservedState_ = TrashState::empty;
        // The record may not yet know of the drop, so the shown state is kept. With state_ full
        // and an empty reading, publish(full, false) emits nothing, while a forced refresh emits
        // full again.
        if (!pendingDrops_.empty() || keepsFullUntilVerification_) {
            publish(state_, force);
        } else {
            cancelVerification();
            publish(TrashState::empty, force);
        }
        return;
    }
    Loggers::items.debug("Could not read the Finder's Trash state");
    if (retryIfUnreadable && !verification_) {
        Loggers::items.debug("Scheduling one delayed retry of the Finder's Trash state");
        // Passing false for the retry makes the follow-up refresh give up if the record is still
        // unreadable, so retries cannot chain.
        beginVerification(false, false);
    } else if (pendingDrops_.empty() && !keepsFullUntilVerification_ && !verification_) {
        publish(lastObservedState_.value_or(TrashState::empty), force);
    }
}

void TrashStateMonitor::publish(TrashState state, bool force) {
    if (!force && state == state_) {
        return;
    }
    state_ = state;
    Loggers::items.debug("Publishing Trash state: %{public}s", describe(state));
    stateChanged_.emit(state);
}

Uuid TrashStateMonitor::beginDrop() {
    const Uuid drop = Uuid::random();
    pendingDrops_.insert(drop);
    publish(TrashState::full, false);
    return drop;
}

void TrashStateMonitor::finishDrop(const Uuid& drop, bool failed) {
    // Erasing doubles as the check: an unknown drop, or one finished twice, removes nothing and
    // changes no state.
    if (pendingDrops_.erase(drop) == 0) {
        Loggers::items.error("Cannot finish an untracked Trash drop: %{public}s", drop.uuidString());
        return;
    }
    if (failed) {
        // The drop is already out of the set, so an empty reading can now be published unless
        // another drop or a hold remains.
        refresh(false, true);
        return;
    }
    // Usually a repeat that publish drops, but noteTrashEmptied may have published empty while
    // this drop was under way.
    publish(TrashState::full, false);
    beginVerification(true, true);
}

void TrashStateMonitor::noteTrashEmptied() {
    publish(TrashState::empty, false);
    beginVerification(false, true);
}

// While monitoring is off this only cancels the earlier verification, leaving no hold that nothing
// would release.
void TrashStateMonitor::beginVerification(bool keepFull, bool retryIfUnreadable) {
    cancelVerification();
    if (!isMonitoring_ || !operations_.makeVerification) {
        return;
    }
    const Uuid verification = Uuid::random();
    verificationID_ = verification;
    keepsFullUntilVerification_ = keepFull;
    verification_ = operations_.makeVerification([weak = weak_from_this(), verification, retryIfUnreadable] {
        const auto self = weak.lock();
        // The identifier rejects an action whose verification has since been cancelled or
        // replaced.
        if (self && self->verificationID_ == verification) {
            // Clearing the slot and the hold first lets the refresh publish an empty reading, and
            // lets it schedule a retry, which needs a free slot.
            self->cancelVerification();
            self->refresh(false, retryIfUnreadable);
        }
    });
}

void TrashStateMonitor::cancelVerification() {
    verificationID_.reset();
    if (verification_) {
        verification_->cancel();
        verification_.reset();
    }
    keepsFullUntilVerification_ = false;
}

} // namespace zelmar
