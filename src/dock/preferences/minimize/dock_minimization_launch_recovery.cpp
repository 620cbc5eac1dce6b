/*
 * Decides at launch what an interrupted takeover left behind and which minimize animation is the
 * user's own. In assess, control runs from the journal to any pending live change, then to whether
 * the Dock still shows the takeover, and last to whether an earlier give-back already took effect.
 * Each step relies on the one before it, and the first error ends the run with completed_
 * unchanged. The writer holds the shared record, which assess may adopt, close or replace, while
 * resolveDefaultAnimation asks the same takeover question without changing it.
 */
#include "dock/preferences/minimize/dock_minimization_launch_recovery.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

// With a record the answer comes from the record alone and the Dock's settings are not read. An
// idle record with reloadPending still set answers true, because the running Dock may not have
// picked up the restored values yet.
Expected<bool, Error> DockMinimizationLaunchRecovery::dockShowsTakeover(
    const DockMinimizationWriter& writer, const std::optional<DockMinimizationRecord>& record, bool journalDamaged) {
    if (record) {
        return record->phase != DockMinimizationPhase::idle || record->reloadPending || record->liveUpdatePending;
    }
    // Without a journal no takeover of ours ever changed this Dock, and an idle one was given back;
    // only a journal lost to damage leaves "genie-speed" 0 as the sign of our takeover.
    if (!journalDamaged) {
        return false;
    }
    const Expected<std::optional<PlistValue>, Error> speed = writer.access().read("genie-speed");
    if (!speed) {
        return unexpected(speed.error());
    }
    return isZeroDockNumber(*speed);
}

// Closes the journal without a restart when there is proof that another Dock run has already taken
// up the originals. False is no failure: it means the proof is incomplete, and assess goes on to
// giveBack.
Expected<bool, Error> DockMinimizationLaunchRecovery::completePreviousRestoration(DockMinimizationWriter& writer) {
    const std::optional<DockMinimizationRecord>& record = writer.record();
    if (!record || record->phase != DockMinimizationPhase::awaitingRestoration || !record->reloadPending ||
        !record->restorationDockIdentity) {
        return false;
    }
    // The saved identity names the Dock that still had to be replaced. If process 400 was saved
    // and the same one still runs, it has not reloaded; a different identity, say process 512,
    // started later. With no Dock running there is nothing to compare, so the answer is false as
    // well.
    const std::optional<DockProcessIdentity> current = writer.currentDockIdentity();
    if (!current || *current == *record->restorationDockIdentity) {
        return false;
    }
    // A new Dock proves nothing if the stored values differ from the originals, so one mismatch
    // leaves the give-back to be done.
    for (const ManagedMinimizationPreference& preference : managedMinimizationPreferences()) {
        const Expected<std::optional<PlistValue>, Error> value = writer.access().read(preference.key);
        if (!value) {
            return unexpected(value.error());
        }
        if (!sameDockValue(*value, record->snapshot.original(preference.key))) {
            return false;
        }
    }
    // Copied before setPhase, because record refers to the writer's own record and setPhase
    // replaces that with one whose restorationDockIdentity is empty.
    const std::int32_t previousPID = record->restorationDockIdentity->processIdentifier;
    if (Expected<void, Error> idle = writer.setPhase(DockMinimizationPhase::idle, false); !idle) {
        return unexpected(idle.error());
    }
    completed_ = true;
    Loggers::dock.info("Completed previous macOS minimization restoration without another Dock restart, previous "
                       "PID=%{public}d, current PID=%{public}d",
                       previousPID, current->processIdentifier);
    return true;
}

Expected<DockMinimizationLaunchRecovery::Outcome, Error>
DockMinimizationLaunchRecovery::assess(DockMinimizationWriter& writer) {
    bool journalDamaged = false;
    // A record the writer already holds takes precedence; storage is then not read and
    // journalDamaged stays false.
    if (!writer.record()) {
        Expected<std::optional<DockMinimizationRecord>, Error> stored = writer.readJournal(journalDamaged);
        if (!stored) {
            return unexpected(stored.error());
        }
        if (*stored) {
            writer.adopt(std::move(**stored));
        }
    }
    if (journalDamaged) {
        Loggers::dock.error("Invalid macOS Dock minimization recovery journal");
    }
    // This must come before the takeover question, since liveUpdatePending alone makes
    // dockShowsTakeover answer true. Once settled, an idle record with no reload pending counts as
    // nothing outstanding. Without a record the call succeeds and does nothing.
    if (Expected<void, Error> confirmed = writer.confirmPendingLiveUpdate(); !confirmed) {
        return unexpected(confirmed.error());
    }
    const Expected<bool, Error> shows = dockShowsTakeover(writer, writer.record(), journalDamaged);
    if (!shows) {
        return unexpected(shows.error());
    }
    if (!*shows) {
        completed_ = true;
        return Outcome::nothingOutstanding;
    }
    const Expected<bool, Error> finished = completePreviousRestoration(writer);
    if (!finished) {
        return unexpected(finished.error());
    }
    if (*finished) {
        return Outcome::finishedWithoutRestart;
    }
    // Having no record here implies a damaged journal and a zero "genie-speed", because
    // dockShowsTakeover answers false in the other cases without a record.
    if (!writer.record()) {
        // The journal is lost: the system's own values are the best guess at the user's.
        const PlistValue originals = PlistValue::dictionary({
            {"genie-speed", PlistValue::dictionary({{"present", false}})},
            {"mineffect", PlistValue::dictionary({{"present", true}, {"value", "genie"}})},
            {"minimize-to-application", PlistValue::dictionary({{"present", true}, {"value", false}})},
        });
        const std::optional<DockMinimizationSnapshot> snapshot = DockMinimizationSnapshot::decode(originals);
        if (!snapshot) {
            return unexpected(minimizationError(DockMinimizationFailure::persistenceVerification));
        }
        // Replaces the damaged journal with one that decodes. If this run ends before the
        // give-back does, the next launch finds the phase restoring, which is not idle, and
        // decides by the record instead of by "genie-speed".
        if (Expected<void, Error> invented = writer.persist(DockMinimizationRecord{
                Uuid::random(), *snapshot, DockMinimizationPhase::restoring, true, std::nullopt, false, {}});
            !invented) {
            return unexpected(invented.error());
        }
    }
    // completed_ is left as it was, since the originals still have to be written; markCompleted is
    // there for when that is done.
    return Outcome::giveBack;
}

Expected<MinimizedWindowAnimation, Error>
DockMinimizationLaunchRecovery::resolveDefaultAnimation(const DockMinimizationWriter& writer) const {
    // A copy, so that a journal read below can fill it while the writer stays unchanged.
    std::optional<DockMinimizationRecord> record = writer.record();
    bool journalDamaged = false;
    if (!record) {
        // Read for this answer only; it does not become the writer's record.
        Expected<std::optional<DockMinimizationRecord>, Error> stored = writer.readJournal(journalDamaged);
        if (!stored) {
            return unexpected(stored.error());
        }
        record = std::move(*stored);
    }
    if (journalDamaged) {
        Loggers::dock.error("Invalid macOS Dock minimization recovery journal while resolving the default animation");
    }
    const Expected<bool, Error> shows = dockShowsTakeover(writer, record, journalDamaged);
    if (!shows) {
        return unexpected(shows.error());
    }
    std::optional<PlistValue> effect;
    // Both conditions are needed: after a damaged journal the takeover may show although no
    // snapshot exists, and the Dock's current "mineffect" is then used.
    if (record && *shows) {
        // The Dock shows our "genie"; the user's own effect is the saved one.
        effect = record->snapshot.original("mineffect");
    } else {
        const Expected<std::optional<PlistValue>, Error> current = writer.access().read("mineffect");
        if (!current) {
            return unexpected(current.error());
        }
        effect = *current;
    }
    // The pointer refers into effect, which outlives its use here. A missing effect gives null and
    // therefore genie, as does a name such as "suck".
    const std::string* name = effect ? effect->asString() : nullptr;
    return name && *name == "scale" ? MinimizedWindowAnimation::scale : MinimizedWindowAnimation::genie;
}

} // namespace zelmar
