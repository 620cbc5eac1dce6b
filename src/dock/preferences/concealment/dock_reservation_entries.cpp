/*
 * Takes the requests to reserve space, conceal the Dock or protect a screenshot, records them in
 * the concealment state and has the settings applied again, which turns that state into overrides.
 * Forgetting an override beforehand makes the Dock be told again even if the value is unchanged.
 * An orientation the Dock has not yet confirmed is kept together with the identity of the Dock
 * that was asked, so that a restart in between is noticed. Screenshot capture first tries to hide
 * the Dock at once, then falls back to the full reapplication, and may be retried after a failure.
 */
#include "dock/preferences/concealment/dock_reservation_entries.h"

#include "dock/preferences/overrides/dock_override_table.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

void DockReservationEntries::forgetOrientationOfEndedDock() {
    if (!concealment_.pendingOrientation()) {
        return;
    }
    const std::optional<DockProcessIdentity> current = currentDockIdentity();
    // An unknown identity on either side counts as an ended Dock, so the orientation is issued
    // once more rather than awaited from a process that may be gone.
    if (current && pendingOrientationDock_ && *current == *pendingOrientationDock_) {
        return;
    }
    // Only the stored orientation survives a restart, and a pending one was never stored: the new
    // Dock shows the old edge, so the orientation is issued again.
    concealment_.setPendingOrientation(std::nullopt);
    pendingOrientationDock_.reset();
    state_.overrides.forget("orientation");
}

std::optional<DockProcessIdentity> DockReservationEntries::currentDockIdentity() const {
    return state_.access.dockProcessIdentity ? state_.access.dockProcessIdentity() : std::nullopt;
}

Expected<void, Error> DockReservationEntries::setReservation(std::optional<DockReservation> reservation, bool force) {
    if (state_.termination.isTerminating()) {
        return unexpected(Error::cancelled());
    }
    // An unchanged request applies nothing, yet it still answers with the failure recorded last;
    // `force` makes it go through in full.
    if (!DockConcealment::sameReservation(reservation, concealment_.reservation()) || force) {
        if (force) {
            for (const std::string& key : dockReservationKeys()) {
                state_.overrides.forget(key);
            }
        }
        // A pending turn stays only if the new request wants the same edge: with "left" pending, a
        // request for "bottom" or for no reservation drops it.
        if (concealment_.pendingOrientation() &&
            (!reservation || reservation->orientation != *concealment_.pendingOrientation())) {
            concealment_.setPendingOrientation(std::nullopt);
        }
        concealment_.setReservation(std::move(reservation));
        (void)settings_.reapplyLatestSettings();
    }
    // The answer comes from the recorded reservation failure; the result of the reapplication
    // itself is discarded.
    if (const std::optional<Error> failure = state_.reservationFailure) {
        return unexpected(*failure);
    }
    return {};
}

Expected<void, Error> DockReservationEntries::setReservationConcealed(bool concealed, bool liftScreenshotRestart) {
    if (state_.termination.isTerminating()) {
        return unexpected(Error::cancelled());
    }
    // Worked out before any flag changes, because it decides both whether to act and whether
    // "autohide" is forgotten. Called with `false, true` during a concealed restart, the method
    // lifts both concealments in a single reapplication.
    const bool restartWasConcealed = !concealed && liftScreenshotRestart && concealment_.screenshotRestartIsConcealed;
    // Revealing what is not concealed is a retry only after a failure.
    if (concealed || concealment_.reservationIsConcealed || restartWasConcealed || state_.reservationFailure) {
        if (restartWasConcealed) {
            concealment_.screenshotRestartIsConcealed = false;
        }
        concealment_.reservationIsConcealed = concealed;
        if (concealed || restartWasConcealed) {
            // The Dock is told again even when the value last applied is the same.
            state_.overrides.forget("autohide");
        }
        (void)settings_.reapplyLatestSettings();
    }
    if (const std::optional<Error> failure = state_.reservationFailure) {
        return unexpected(*failure);
    }
    return {};
}

// Answers true once the Dock has confirmed the edge, false while it may still be turning, and an
// error when nothing matching is pending or the confirmation fails.
Expected<bool, Error> DockReservationEntries::confirmPendingReservationOrientation() {
    if (state_.termination.isTerminating()) {
        return unexpected(Error::cancelled());
    }
    const std::optional<DockReservation> reservation = concealment_.reservation();
    // An empty pending orientation compares unequal to any string, so this also covers the case
    // where nothing is pending.
    if (!reservation || concealment_.pendingOrientation() != reservation->orientation) {
        return unexpected(dockCompletionUnavailableError("orientation"));
    }
    settings_.beginEntry();
    // The lambda gathers the early returns into one exit, so each outcome passes `endEntry` and
    // the change notification below.
    const Expected<bool, Error> confirmed = [&]() -> Expected<bool, Error> {
        forgetOrientationOfEndedDock();
        if (!concealment_.pendingOrientation()) {
            // Issued again to the Dock that replaced the one turning: done once it took it at once.
            (void)settings_.reapplyLatestSettings();
            // Both are needed: the reapplication may have left the orientation pending again, or
            // may not have applied it at all.
            return !concealment_.pendingOrientation().has_value() && state_.overrides.isApplied("orientation");
        }
        PreferenceOverride override = dockOverrideForKey("orientation");
        override.value = PlistValue(reservation->orientation);
        if (Expected<void, Error> applied = state_.overrides.apply(override, true, true); !applied) {
            return unexpected(applied.error());
        }
        // Cleared only after the override went through; while the Dock is still turning, the mark
        // stays and the caller can ask again.
        concealment_.setPendingOrientation(std::nullopt);
        pendingOrientationDock_.reset();
        if (Expected<void, Error> synchronized = state_.records.synchronize(); !synchronized) {
            return unexpected(synchronized.error());
        }
        return true;
    }();
    settings_.endEntry();
    state_.changed.emit();
    // A turn still under way is an expected state, so it becomes false and is not logged as an
    // error.
    if (!confirmed && isDockLiveFailure(confirmed.error(), DockLiveFailure::orientationPending)) {
        return false;
    }
    if (!confirmed) {
        Loggers::dock.error("Could not confirm pending Dock orientation %{public}s: %{public}@",
                            reservation->orientation, confirmed.error());
    }
    return confirmed;
}

std::optional<double> DockReservationEntries::currentTileSize() {
    const Expected<std::optional<PlistValue>, Error> read = state_.access.read("tilesize");
    if (!read) {
        Loggers::dock.error("Reading Dock tile size failed: %{public}@", read.error());
        return std::nullopt;
    }
    // A boolean is turned down before the conversion so that it cannot pass for a size.
    if (!*read || (*read)->isBoolean()) {
        return std::nullopt;
    }
    return (*read)->asNumber();
}

void DockReservationEntries::setPreparingScreenshotDock(bool preparing) {
    if (concealment_.isPreparingScreenshotDock != preparing) {
        concealment_.isPreparingScreenshotDock = preparing;
        state_.changed.emit();
    }
}

Expected<void, Error> DockReservationEntries::setScreenshotRestartConcealed(bool concealed) {
    // Only lifting an absent concealment is skipped; concealing again is carried out each time.
    if (!concealed && !concealment_.screenshotRestartIsConcealed) {
        return {};
    }
    concealment_.screenshotRestartIsConcealed = concealed;
    state_.overrides.forget("autohide");
    return settings_.reapplyLatestSettings();
}

Expected<void, Error> DockReservationEntries::setScreenshotProtectionEnabled(bool enabled) {
    if (state_.termination.isTerminating()) {
        return unexpected(Error::cancelled());
    }
    concealment_.screenshotProtectionEnabled = enabled;
    if (!enabled) {
        capture_.cancelRetry();
    }
    settings_.reapplyHidingOverrides();
    Expected<void, Error> updated = state_.overrides.apply(dockOverrideForKey(std::string(kDockTimingKey)), enabled);
    // The records are synchronized only once the override has been applied, so the error returned
    // is the first one met.
    if (updated) {
        updated = state_.records.synchronize();
    }
    state_.changed.emit();
    if (!updated) {
        Loggers::dock.error("Updating screenshot Dock animation failed: %{public}@", updated.error());
    }
    return updated;
}

Expected<void, Error> DockReservationEntries::setScreenshotCaptureActive(bool active) {
    // Any earlier retry goes first, since it may carry the opposite state.
    capture_.cancelRetry();
    Expected<void, Error> outcome = applyScreenshotCaptureActive(active);
    if (!outcome && !state_.termination.isTerminating() && concealment_.screenshotProtectionEnabled) {
        // The capture cancels its retry when the entries go, so the retry may reach them directly.
        capture_.startRetry([this, lifetime = settings_.lifetime(), active] {
            // The lock fails once the settings are gone, and otherwise holds their lifetime token
            // until the retry has finished.
            if (const std::shared_ptr<const void> alive = lifetime.lock()) {
                retryCapture(active);
            }
        });
    }
    return outcome;
}

Expected<void, Error> DockReservationEntries::applyScreenshotCaptureActive(bool active) {
    if (state_.termination.isTerminating()) {
        return unexpected(Error::cancelled());
    }
    // A repeated state is skipped only if the last attempt left no failure; that exception lets a
    // retry with the same `active` do its work.
    if (concealment_.screenshotCaptureIsActive == active && !capture_.failure()) {
        return {};
    }
    concealment_.screenshotCaptureIsActive = active;
    state_.overrides.forget("autohide");
    std::optional<Error> immediate;
    if (active && concealment_.screenshotProtectionEnabled) {
        // Three outcomes: empty means the quick way does not apply, success ends the call here,
        // and an error is kept while the full reapplication is tried.
        if (const std::optional<Expected<void, Error>> hidden = hideForCapture(); hidden && *hidden) {
            capture_.setFailure(std::nullopt);
            state_.changed.emit();
            return {};
        } else if (hidden) {
            immediate = hidden->error();
        }
    }
    if (state_.latestSettings.has_value()) {
        // This result replaces the quick way's error: if hiding at once failed but the
        // reapplication succeeds, the capture counts as concealed and no retry follows.
        const Expected<void, Error> applied = settings_.reapplyLatestSettings();
        capture_.setFailure(applied ? std::nullopt : std::optional(applied.error()));
    } else {
        // With no settings to reapply, only the quick way's error remains; if that way was not
        // tried, the call succeeds.
        capture_.setFailure(immediate);
    }
    state_.changed.emit();
    if (capture_.failure()) {
        return unexpected(*capture_.failure());
    }
    return {};
}

std::optional<Expected<void, Error>> DockReservationEntries::hideForCapture() {
    const PreferenceOverride& override = dockOverrideForKey("autohide");
    std::optional<SavedPreference> saved = state_.records.savedPreference(override);
    if (!saved || saved->restorationVerified || !state_.access.liveUpdate) {
        // Without a saved original of ours the change would have nothing to be undone by.
        return std::nullopt;
    }
    // The value about to be written is ours: noted first, so that it is never taken for the user's.
    saved->noteApplied(PlistValue(true));
    Expected<void, Error> hidden = state_.records.persist(saved->dictionary(), override.recoveryKey);
    // Hiding follows only a successful persist, so the Dock is not changed before the record that
    // can undo it is stored.
    if (hidden) {
        hidden = DockScreenshotCapture::hidesAtOnce(state_.access);
    }
    if (!hidden) {
        Loggers::dock.error("Immediate screenshot Dock hiding or persistence failed: %{public}@", hidden.error());
    }
    return hidden;
}

void DockReservationEntries::retryCapture(bool active) {
    // The wish may have changed since the retry was set up, so a retry for an outdated state does
    // nothing.
    if (state_.termination.isTerminating() || !concealment_.screenshotProtectionEnabled ||
        concealment_.screenshotCaptureIsActive != active) {
        return;
    }
    capture_.retryStarted();
    // Calls the inner step rather than `setScreenshotCaptureActive`, so a retry neither cancels
    // nor schedules another one here; its failure is logged.
    if (Expected<void, Error> retried = applyScreenshotCaptureActive(active); !retried) {
        Loggers::dock.error("Retrying screenshot Dock concealment failed: %{public}@", retried.error());
    }
}

void DockReservationEntries::noteOrientationPending(const std::string& orientation) {
    concealment_.setPendingOrientation(orientation);
    // The identity is taken now, so that a later check can tell this Dock from a successor.
    pendingOrientationDock_ = currentDockIdentity();
    Loggers::dock.notice("Awaiting native Dock orientation confirmation for %{public}s", orientation);
}

void DockReservationEntries::clearPendingOrientation() {
    concealment_.setPendingOrientation(std::nullopt);
    pendingOrientationDock_.reset();
}

} // namespace zelmar
