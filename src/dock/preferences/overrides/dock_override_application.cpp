/*
 * Applies or undoes one Dock preference override and keeps a saved record of how to undo it. apply
 * first settles what the record says an earlier attempt left open, then lets the cleanup policy
 * compute the target value, saves the record, writes the value and reads it back. Writing tries
 * the running Dock first and falls back to storage with a reload owed. The steps share one Work,
 * whose record they replace as the state advances. The record must be saved before the value it
 * describes is written, so an interrupted run can still tell this program's values from the
 * user's.
 */
#include "dock/preferences/overrides/dock_override_application.h"

#include "foundation/logging/loggers.h"

#include <array>

namespace zelmar {

namespace {

constexpr std::array<std::string_view, 4> kNonGUIPreferenceKeys = {"autohide-delay", "autohide-time-modifier",
                                                                   "no-bouncing", "genie-speed"};

} // namespace

// The state of a single apply call. It refers to the caller's override and lives on the stack of
// apply, so nothing may keep it after that call returns.
struct DockOverrideApplication::Work {
    const PreferenceOverride& override;
    bool apply = false;
    std::optional<SavedPreference> record;
    bool reloadPending = false;
    // Empty means the key is to hold no stored value, which is how a reset to the default is
    // expressed.
    std::optional<PlistValue> target;
    // The operation ended while computing the target: nothing is to be written.
    bool finished = false;
    bool confirmingOrientation = false;
    // The record showed a live change of ours that the running Dock may still hold.
    bool hadLiveChange = false;
    // Set by the live store step: the Dock run about to receive the change.
    std::optional<DockProcessIdentity> capturedIdentity;
    bool liveChangeStarted = false;
};

bool DockOverrideApplication::isNonGUIKey(const std::string& key) {
    // Being in this list is not enough to change cleanup; both policies also ask the context
    // whether such keys are to be reset.
    return std::find(kNonGUIPreferenceKeys.begin(), kNonGUIPreferenceKeys.end(), key) != kNonGUIPreferenceKeys.end();
}

Expected<void, Error> DockOverrideApplication::apply(const PreferenceOverride& override, bool apply,
                                                     bool confirmingOrientation) {
    // A value applied and verified earlier by this object is not read or written again, even if
    // the key has changed since.
    if (const auto applied = appliedOverrides_.find(override.key);
        apply && applied != appliedOverrides_.end() && sameDockValue(applied->second.value, override.value)) {
        return {};
    }
    // Forgotten before any step that can fail, so after an error the next apply does the full work
    // again.
    appliedOverrides_.erase(override.key);
    Work work{override, apply,        std::nullopt, false, std::nullopt, false, confirmingOrientation,
              false,    std::nullopt, false};
    work.record = context_.records->savedPreference(override);
    // A reload that an earlier run owed is owed again.
    if (recoveredOverrideKeys_.insert(override.key).second && work.record && work.record->reloadPending) {
        // The insertion succeeds on the first call for a key alone, so later calls do not register
        // the old debt again.
        context_.reloads->registerReload(override.key);
    }
    work.reloadPending = work.record && work.record->reloadPending;
    // Such a record has nothing left to undo. An undo ends here, while a new apply drops it so
    // that the original is captured afresh.
    if (work.record && work.record->restorationVerified) {
        if (!apply) {
            if (!work.record->reloadPending) {
                context_.records->store(*work.record, override);
            }
            return {};
        }
        work.record.reset();
    }
    if (work.record && work.record->liveUpdatePending) {
        const auto persist = [&](const LiveUpdateRecovery& updated) {
            work.record->liveRecovery = updated;
            context_.records->store(*work.record, override);
            return context_.records->synchronize();
        };
        // This has to finish before the key is read below, because the cleanup policies compare
        // the current value with the recorded ones. Progress is saved through persist, so an
        // interrupted wait can be taken up from the record.
        if (Expected<void, Error> awaited =
                context_.access->awaitLiveUpdate(override.key, work.record->liveRecovery, persist);
            !awaited) {
            return awaited;
        }
        work.record->liveUpdatePending = false;
        work.hadLiveChange = true;
    }
    // Without a record this program has nothing of its own to remove, so the key is left alone.
    if (!apply && !work.record) {
        return {};
    }
    const Expected<void, Error> computed =
        override.cleanup == CleanupPolicy::restoreOriginal ? computeRestoreOriginal(work) : computeResetToDefault(work);
    if (!computed || work.finished) {
        return computed;
    }
    SavedPreference& record = *work.record;
    record.reloadPending = work.reloadPending;
    record.restorationVerified = false;
    if (apply) {
        // Noted before the write: if the run ends right after it, the next one can recognise the
        // value as written here and not as the user's choice.
        record.noteApplied(work.target);
    }
    if (Expected<void, Error> saved = context_.records->persist(record.dictionary(), override.recoveryKey); !saved) {
        return saved;
    }
    if (Expected<void, Error> written = writeValue(work); !written) {
        // A live change may have reached the Dock although the write failed, so the record must
        // keep which Dock run received it.
        keepLiveDockIdentity(work);
        return written;
    }
    const Expected<std::optional<PlistValue>, Error> readBack = context_.access->read(override.key);
    // A write that reports success counts only when the key reads back as the target.
    if (!readBack || !sameDockValue(*readBack, work.target)) {
        keepLiveDockIdentity(work);
        return unexpected(readBack ? dockVerificationError(override.key) : readBack.error());
    }
    SavedPreference& done = *work.record;
    // The fields that describe a write in progress are cleared once it is verified. reloadPending
    // stays, because a correct value in storage does not prove that the Dock has reloaded.
    done.previousValue.reset();
    done.previousValueInherited = false;
    done.liveValue.reset();
    done.liveUpdatePending = false;
    done.liveRecovery = {};
    done.restorationVerified = !apply;
    context_.records->store(done, override);
    if (apply) {
        appliedOverrides_.insert_or_assign(override.key, override);
        return {};
    }
    // A removed record must not come back after a power loss to overwrite what the user does next.
    return context_.records->synchronize();
}

Expected<void, Error> DockOverrideApplication::computeRestoreOriginal(Work& work) {
    const PreferenceOverride& override = work.override;
    const Expected<std::optional<PlistValue>, Error> current = context_.access->read(override.key);
    if (!current) {
        return unexpected(current.error());
    }
    // The first apply captures the value found now as the one to give back.
    if (!work.record) {
        SavedPreference captured;
        captured.value = *current;
        captured.capturedOverLeftover = context_.capturesOverLeftover(override.recoveryKey);
        work.record = std::move(captured);
    }
    SavedPreference& record = *work.record;
    // For example, with an original of 0.5 and an applied value of 0, a current value of 1 matches
    // neither, so 1 becomes the value to give back. A current value of 0.5 keeps the record as it
    // is.
    if (work.apply && !record.showsAppliedValue(*current) && !sameDockValue(*current, record.value)) {
        // The user set the key since this program last wrote it (also while it did not run):
        // that value is the one to give back now.
        record = SavedPreference{};
        record.value = *current;
    }
    if (work.apply) {
        record.resetsOriginalOnCleanup = false;
        record.originalMatchesOverride = sameDockValue(record.value, override.value);
        work.target = override.value;
        return {};
    }
    if (!record.showsAppliedValue(*current)) {
        // The user changed the key since: their value stays.
        finishUntouched(work);
        return context_.records->synchronize();
    }
    const bool resets = context_.resetsNonGUIMatchingOriginals() && isNonGUIKey(override.key) &&
                        record.capturedOverLeftover && record.value;
    // If the captured original equals the override, it may be a leftover and not a choice of the
    // user. With an override of 0 and a captured 0, the key is reset instead of getting 0 back.
    // The comparison stored at apply time is preferred; a record without it is compared now.
    if (resets && (record.originalMatchesOverride.value_or(sameDockValue(record.value, override.value)))) {
        record.resetsOriginalOnCleanup = true;
    }
    // The flag is saved with the record before the write, so a repeated cleanup reaches the same
    // target.
    work.target = record.resetsOriginalOnCleanup ? std::nullopt : record.value;
    return {};
}

Expected<void, Error> DockOverrideApplication::computeResetToDefault(Work& work) {
    const PreferenceOverride& override = work.override;
    const Expected<std::optional<PlistValue>, Error> read = context_.access->read(override.key);
    if (!read) {
        return unexpected(read.error());
    }
    const std::optional<PlistValue>& current = *read;
    context_.reloads->removeFallbackWrite(override.key);
    const std::optional<SavedPreference> found = work.record;
    std::optional<PlistValue> matched;
    bool matchedFlag = false;
    // Decides whether the current value is one the record knows. previousValue covers an
    // interrupted change: if the record already says 0.2 but the key still holds 0, the match with
    // previousValue shows that 0 is not a new choice of the user. No match leaves matched empty.
    // matchedFlag tells whether the Dock held the value before this program wrote any.
    if (found && current) {
        if (sameDockValue(current, found->value)) {
            matched = current;
            matchedFlag = found->inheritedMatchingValue;
        } else if (sameDockValue(current, found->previousValue)) {
            matched = current;
            matchedFlag = found->previousValueInherited;
        } else if (sameDockValue(current, found->liveValue)) {
            matched = current;
        }
    }
    // The listed keys follow capturedOverLeftover when the context asks for it; otherwise the
    // decision saved by an earlier cleanup applies.
    const bool inheritedReset = context_.resetsNonGUIMatchingOriginals() && isNonGUIKey(override.key)
                                    ? found && found->capturedOverLeftover
                                    : found && found->resetsInheritedOnCleanup;
    SavedPreference record;
    // What is known about the original and the applied values has to survive, since the new record
    // replaces the old one.
    if (found) {
        record.appliedValues = found->appliedValues;
        record.originalRecorded = found->originalRecorded;
        record.originalValue = found->originalValue;
        record.capturedOverLeftover = found->capturedOverLeftover;
    } else {
        record.capturedOverLeftover = context_.capturesOverLeftover(override.recoveryKey);
    }
    if (work.apply && !matched && sameDockValue(current, override.value)) {
        // The Dock holds the wanted value by itself: nothing to write, and nothing of ours to undo.
        record.value = current;
        record.inheritedMatchingValue = true;
        record.reloadPending = work.reloadPending;
        if (!record.appliedValues) {
            // Known to hold nothing of ours yet, so a later value the user sets is told apart.
            record.appliedValues.emplace();
        }
        if (Expected<void, Error> saved = context_.records->persist(record.dictionary(), override.recoveryKey);
            !saved) {
            return saved;
        }
        appliedOverrides_.insert_or_assign(override.key, override);
        work.finished = true;
        return {};
    }
    if (work.apply) {
        record.value = override.value;
        // The value stays inherited only while the override equals it. If the key held 1 by itself
        // and the override changes from 1 to 2, this becomes false, 1 is recorded as the original
        // below, and removal later writes 1 back.
        record.inheritedMatchingValue = matched && matchedFlag && sameDockValue(matched, override.value);
        record.previousValue = matched;
        record.previousValueInherited = matched && matchedFlag;
        // The value found before the first write is given back on removal.
        if (!found || (!matched && found->appliedValues && !found->showsAppliedValue(current))) {
            // No record, or the user set the key since this program last wrote it.
            record.originalRecorded = true;
            record.originalValue = current;
        } else if (!record.originalRecorded && matched && matchedFlag) {
            record.originalRecorded = true;
            record.originalValue = matched;
        }
        work.target = override.value;
        work.record = std::move(record);
        return {};
    }
    // Reached on removal. A value written here gives way to the recorded original, or to no value
    // if none was recorded. An inherited value is cleared only when inheritedReset says so;
    // otherwise, and for a value the record does not know, the key stays untouched.
    if (matched && (!matchedFlag || inheritedReset)) {
        record.value = matched;
        record.inheritedMatchingValue = matchedFlag;
        record.resetsInheritedOnCleanup = matchedFlag && inheritedReset;
        work.target = !matchedFlag && record.originalRecorded ? record.originalValue : std::nullopt;
        work.record = std::move(record);
        return {};
    }
    finishUntouched(work);
    return context_.records->synchronize();
}

void DockOverrideApplication::finishUntouched(Work& work) {
    // The fresh record drops the saved originals and marks the undo as done. Setting finished
    // makes apply return before its write step; the callers synchronize the stored record
    // themselves.
    SavedPreference restored;
    restored.restorationVerified = true;
    restored.reloadPending = work.reloadPending;
    if (work.hadLiveChange && work.override.reloadAfterStorageWrite) {
        // The domain is right, but the running Dock may still show the live value of ours.
        restored.reloadPending = true;
        context_.reloads->registerReload(work.override.key);
    }
    context_.records->store(restored, work.override);
    work.finished = true;
}

Expected<void, Error> DockOverrideApplication::markLiveUpdatePending(Work& work,
                                                                     const std::optional<PlistValue>& stored) {
    const DockSettingsAccess& access = *context_.access;
    // Taken before the record is saved, so keepLiveDockIdentity can later tell whether the same
    // Dock is still running.
    work.capturedIdentity = access.dockProcessIdentity ? access.dockProcessIdentity() : std::nullopt;
    SavedPreference marked = *work.record;
    marked.liveUpdatePending = true;
    // computeResetToDefault is the policy that compares the key with liveValue, so only its
    // records carry one.
    if (work.override.cleanup == CleanupPolicy::resetToDefault) {
        marked.liveValue = stored;
    }
    marked.liveRecovery = LiveUpdateRecovery{};
    marked.liveRecovery.bootSessionIdentifier =
        access.bootSessionIdentifier ? access.bootSessionIdentifier() : std::nullopt;
    if (Expected<void, Error> saved = context_.records->persist(marked.dictionary(), work.override.recoveryKey);
        !saved) {
        return saved;
    }
    // The work takes over the marked record only after it was saved; a failed save leaves both the
    // old record and liveChangeStarted as they were.
    work.record = std::move(marked);
    work.liveChangeStarted = true;
    return {};
}

void DockOverrideApplication::keepLiveDockIdentity(Work& work) {
    if (!work.liveChangeStarted || !work.capturedIdentity) {
        return;
    }
    const DockSettingsAccess& access = *context_.access;
    const std::optional<DockProcessIdentity> current =
        access.dockProcessIdentity ? access.dockProcessIdentity() : std::nullopt;
    if (current != work.capturedIdentity) {
        // The Dock that received the half-made change is gone, and the change with it.
        return;
    }
    work.record->liveRecovery.dockIdentity = work.capturedIdentity;
    context_.records->write(work.override.recoveryKey, work.record->dictionary());
    // A failure is only logged here, because the caller is already returning the error that led to
    // this call.
    if (Expected<void, Error> synchronized = context_.records->synchronize(); !synchronized) {
        Loggers::dock.error("Could not persist Dock identity after a failed live override for %{public}s: %{public}@",
                            work.override.key, synchronized.error());
    }
}

Expected<void, Error> DockOverrideApplication::writeLive(Work& work, bool& done) {
    const PreferenceOverride& override = work.override;
    const DockSettingsAccess& access = *context_.access;
    // Starts as true and becomes false where the storage path in writeValue has to take over. On
    // an error the caller returns before looking at it.
    done = true;
    if (work.confirmingOrientation) {
        const std::string* orientation = work.target ? work.target->asString() : nullptr;
        // Confirmation makes sense for an orientation held as a string; any other key, an empty
        // target or a missing confirmation function ends in an error before anything is written.
        if (override.key != "orientation" || orientation == nullptr || !access.confirmsOrientation) {
            return unexpected(dockCompletionUnavailableError(override.key));
        }
        const Expected<bool, Error> confirmed = access.confirmsOrientation(*orientation);
        if (!confirmed) {
            return unexpected(confirmed.error());
        }
        if (!*confirmed) {
            return unexpected(dockOrientationPendingError());
        }
    } else if (access.liveUpdate) {
        const Expected<bool, Error> live =
            access.liveUpdate(override.key, work.target, [this, &work](const std::optional<PlistValue>& stored) {
                return markLiveUpdatePending(work, stored);
            });
        if (!live && !work.apply && isDockLiveFailure(live.error(), DockLiveFailure::orientationPending)) {
            // A value given back must not wait for the Dock to finish turning: storage gets it now
            // and a restart makes the Dock read it.
            work.hadLiveChange = true;
            done = false;
            return {};
        }
        if (!live) {
            return unexpected(live.error());
        }
        done = *live;
    } else {
        done = false;
    }
    if (!done) {
        return {};
    }
    // A live or confirmed change is still written to storage and verified, so the Dock and its
    // domain end with the same target.
    if (Expected<void, Error> written = access.writeVerified(override.key, work.target); !written) {
        return written;
    }
    context_.reloads->removeFallbackWrite(override.key);
    return {};
}

Expected<void, Error> DockOverrideApplication::writeValue(Work& work) {
    const PreferenceOverride& override = work.override;
    bool done = false;
    if (Expected<void, Error> live = writeLive(work, done); !live || done) {
        return live;
    }
    const Expected<std::optional<PlistValue>, Error> stored = context_.access->read(override.key);
    if (!stored) {
        return unexpected(stored.error());
    }
    // Storage already right is enough unless the running Dock may still hold a live value of ours.
    const bool owesReload = override.reloadAfterStorageWrite && work.hadLiveChange;
    // For example, storage may already hold the target while the Dock shows an earlier live value.
    // The key then needs no write, but a reload is still owed if the override asks for one.
    if (sameDockValue(*stored, work.target) && !owesReload) {
        context_.reloads->removeFallbackWrite(override.key);
        return {};
    }
    // The debt is saved and registered before the value is written; an interruption in between
    // costs at most an extra reload, while the reverse order could lose a needed one.
    if (override.reloadAfterStorageWrite) {
        SavedPreference pending = *work.record;
        pending.reloadPending = true;
        if (Expected<void, Error> saved = context_.records->persist(pending.dictionary(), override.recoveryKey);
            !saved) {
            return saved;
        }
        work.record = std::move(pending);
        context_.reloads->registerReload(override.key);
    }
    // Reached when only the reload was missing: the debt is recorded and the value need not be
    // written again.
    if (sameDockValue(*stored, work.target)) {
        context_.reloads->removeFallbackWrite(override.key);
        return {};
    }
    if (Expected<void, Error> written = context_.access->write(override.key, work.target); !written) {
        // The reload was registered before this failed write, so the key is also noted as a
        // fallback write until a later attempt removes it.
        if (override.reloadAfterStorageWrite) {
            context_.reloads->addFallbackWrite(override.key);
        }
        if (override.key == "autohide-delay") {
            context_.forgetAppliedDelay();
        }
        return written;
    }
    context_.reloads->removeFallbackWrite(override.key);
    return {};
}

} // namespace zelmar
