/*
 * Changes the Dock's minimize preferences while keeping a journal that tells a later run what to
 * undo. Every journal change copies record_, edits the copy and passes it to persist, which
 * replaces record_ after the stored journal reads back equal. A preference write tries the live
 * route first, falls back to storage, and ends with a read of the value. For
 * "minimize-to-application", the pending flag and the Dock identity link a failed live change to
 * its later recovery.
 */
#include "dock/preferences/minimize/dock_minimization_writer.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

// An access without this function gives no identity, which callers treat as having no evidence.
std::optional<DockProcessIdentity> DockMinimizationWriter::currentDockIdentity() const {
    return access_.dockProcessIdentity ? access_.dockProcessIdentity() : std::nullopt;
}

// Order matters: write, read back, replace record_, notify. A failure before the replacement
// leaves record_ alone, and recordDidChange already sees the new record when it runs.
Expected<void, Error> DockMinimizationWriter::persist(Record record) {
    const PlistValue journal = record.encode();
    if (Expected<void, Error> written = persistence_.write(journal); !written) {
        return written;
    }
    // Checked here as well as in the store, so that no persistence can pass an unread journal.
    const Expected<std::optional<PlistValue>, Error> readBack = persistence_.read();
    if (!readBack) {
        return unexpected(readBack.error());
    }
    if (!*readBack || **readBack != journal) {
        return unexpected(minimizationError(DockMinimizationFailure::persistenceVerification));
    }
    record_ = std::move(record);
    if (recordDidChange) {
        recordDidChange();
    }
    return {};
}

// Snapshot and live-update fields carry over from the current record. The restoration identity is
// dropped, so an old one cannot later pass as proof that a give-back was finished.
Expected<void, Error> DockMinimizationWriter::setPhase(Phase phase, bool reloadPending) {
    if (!record_) {
        return unexpected(minimizationError(DockMinimizationFailure::persistenceVerification));
    }
    Record next = *record_;
    next.phase = phase;
    next.reloadPending = reloadPending;
    next.restorationDockIdentity.reset();
    return persist(std::move(next));
}

Expected<void, Error> DockMinimizationWriter::writePreference(const std::string& key,
                                                              const std::optional<PlistValue>& value) {
    // Filled by prepareLiveUpdate for "minimize-to-application"; for the other keys it stays empty
    // and the recovery step below is skipped.
    std::optional<DockProcessIdentity> evidence;
    Expected<void, Error> written = writeAndVerify(key, value, evidence);
    if (written) {
        return written;
    }
    // A live change that failed while the Dock that received it still runs is that Dock's to undo:
    // its identity is the evidence the live recovery restarts it by.
    if (record_ && record_->liveUpdatePending && evidence && currentDockIdentity() == evidence) {
        Record next = *record_;
        next.liveRecovery.dockIdentity = evidence;
        if (Expected<void, Error> saved = persist(std::move(next)); !saved) {
            Loggers::dock.error("Could not persist Dock identity after a failed live minimization update: %{public}@",
                                saved.error());
        }
    }
    // The caller gets the original write error, even when saving the evidence failed too.
    return written;
}

Expected<void, Error> DockMinimizationWriter::writeAndVerify(const std::string& key,
                                                             const std::optional<PlistValue>& value,
                                                             std::optional<DockProcessIdentity>& evidence) {
    // Stays false when there is no live route or the live route answers false; the storage path
    // then does the work.
    bool appliedLive = false;
    if (access_.liveUpdate) {
        const Expected<bool, Error> live = access_.liveUpdate(
            key, value, [&](const std::optional<PlistValue>&) { return prepareLiveUpdate(key, evidence); });
        if (!live) {
            return unexpected(live.error());
        }
        appliedLive = *live;
        if (appliedLive) {
            // After a live change the value is stored without first comparing, whereas the path
            // below compares and skips an equal value.
            if (Expected<void, Error> stored = access_.writeVerified(key, value); !stored) {
                return stored;
            }
        }
    }
    if (!appliedLive) {
        const Expected<std::optional<PlistValue>, Error> current = access_.read(key);
        if (!current) {
            return unexpected(current.error());
        }
        if (!sameDockValue(*current, value)) {
            if (Expected<void, Error> stored = access_.write(key, value); !stored) {
                return stored;
            }
        }
    }
    // Checks both routes, including the one that found the value in place and wrote nothing.
    const Expected<std::optional<PlistValue>, Error> readBack = access_.read(key);
    if (!readBack) {
        return unexpected(readBack.error());
    }
    if (!sameDockValue(*readBack, value)) {
        return unexpected(minimizationError(DockMinimizationFailure::preferenceVerification, key));
    }
    // The flag is cleared once the value has read back correctly. The error returns above leave it
    // set, which is what writePreference looks for when it saves the evidence.
    if (key == kMinimizeToApplicationKey && record_ && record_->liveUpdatePending) {
        return setLiveUpdatePending(false);
    }
    return {};
}

Expected<void, Error> DockMinimizationWriter::prepareLiveUpdate(const std::string& key,
                                                                std::optional<DockProcessIdentity>& evidence) {
    if (key != kMinimizeToApplicationKey) {
        return {};
    }
    // Taken before the change, so it names the Dock that is about to receive it. The journaling
    // that follows fails without a record, so this key needs one before a live change.
    evidence = currentDockIdentity();
    return setLiveUpdatePending(true);
}

Expected<void, Error> DockMinimizationWriter::setLiveUpdatePending(bool pending) {
    if (!record_) {
        return unexpected(minimizationError(DockMinimizationFailure::persistenceVerification));
    }
    Record next = *record_;
    next.liveUpdatePending = pending;
    // Old evidence is dropped in both directions: a new pending change starts with at most the
    // boot session, and a settled one keeps nothing.
    next.liveRecovery = LiveUpdateRecovery{};
    if (pending && access_.bootSessionIdentifier) {
        next.liveRecovery.bootSessionIdentifier = access_.bootSessionIdentifier();
    }
    return persist(std::move(next));
}

Expected<void, Error> DockMinimizationWriter::confirmPendingLiveUpdate() {
    // Nothing pending counts as success, so callers need not check for a record first.
    if (!record_ || !record_->liveUpdatePending) {
        return {};
    }
    if (confirmLiveUpdate) {
        Expected<void, Error> confirmed = confirmLiveUpdate(
            std::string(kMinimizeToApplicationKey), record_->liveRecovery,
            [this](const LiveUpdateRecovery& recovery) -> Expected<void, Error> {
                if (!record_) {
                    return unexpected(minimizationError(DockMinimizationFailure::persistenceVerification));
                }
                // The new record is built from the current one at each call, since an earlier call
                // may have replaced it. The recovery is copied in before persist runs, because the
                // argument may refer into record_ itself.
                Record next = *record_;
                next.liveRecovery = recovery;
                return persist(std::move(next));
            });
        if (!confirmed) {
            // The change stays journaled as pending, so a later call tries to settle it again.
            return confirmed;
        }
    }
    return setLiveUpdatePending(false);
}

// Values written before a failure stay in place; nothing is rolled back here, and the originals
// remain in the record's snapshot for a give-back.
Expected<void, Error> DockMinimizationWriter::applyTakeoverValues() {
    for (const ManagedMinimizationPreference& preference : managedMinimizationPreferences()) {
        if (Expected<void, Error> written = writePreference(preference.key, preference.takeoverValue); !written) {
            return written;
        }
    }
    return {};
}

// An empty result has two meanings, told apart by damaged: false when nothing is stored, true when
// the stored value does not decode. A failed read returns an error with damaged false. The
// writer's own record is not changed; adopting the result is up to the caller.
Expected<std::optional<DockMinimizationRecord>, Error> DockMinimizationWriter::readJournal(bool& damaged) const {
    damaged = false;
    const Expected<std::optional<PlistValue>, Error> stored = persistence_.read();
    if (!stored) {
        return unexpected(stored.error());
    }
    if (!*stored) {
        return std::optional<Record>();
    }
    std::optional<Record> record = Record::decode(**stored);
    damaged = !record;
    return record;
}

} // namespace zelmar
