#pragma once

// DockMinimizationWriter: the minimize-effect takeover's journal and its writes to the Dock's
// three minimize preferences, each Dock change made only after the journal entry that undoes it.
//
// - `record` is always exactly the journal last written and read back (`persist`); a failed
//   write leaves it as it was. `recordDidChange` follows every verified write.
// - `writePreference` changes the running Dock live where it can (storage then follows and is
//   proved) and otherwise writes storage, writing nothing when the value is already there; the
//   value is then read back. A live change of "minimize-to-application" is journaled as pending,
//   with the boot session, before the Dock is touched and cleared once it reads back; when it
//   fails while the Dock that received it still runs, that Dock's identity is journaled as the
//   evidence its recovery restarts it by.
// - `confirmPendingLiveUpdate` settles a pending live change through `confirmLiveUpdate` (without
//   one, the change counts as done) before anything else touches the key.
// Main thread only.

#include "dock/preferences/access/dock_settings_access.h"
#include "dock/preferences/minimize/dock_minimization_journal.h"
#include "dock/preferences/minimize/dock_minimization_ownership.h"

#include <functional>
#include <optional>
#include <string>

namespace zelmar {

class DockMinimizationWriter {
public:
    using Record = DockMinimizationRecord;
    using Phase = DockMinimizationPhase;
    // Completes a pending live change of `key` before it is touched again; `persist` stores
    // updated evidence. Fails with the controller's LiveRecoveryPending when a recovery restart
    // was requested instead.
    using ConfirmLiveUpdate =
        std::function<Expected<void, Error>(const std::string& key, const LiveUpdateRecovery& recovery,
                                            std::function<Expected<void, Error>(const LiveUpdateRecovery&)> persist)>;

    DockMinimizationWriter(DockSettingsAccess access, DockMinimizationPersistence persistence)
        : access_(std::move(access)), persistence_(std::move(persistence)) {}

    ConfirmLiveUpdate confirmLiveUpdate;
    std::function<void()> recordDidChange;

    const std::optional<Record>& record() const { return record_; }
    // A journal read from storage becomes the record without being written again.
    void adopt(Record record) { record_ = std::move(record); }
    const DockSettingsAccess& access() const { return access_; }
    std::optional<DockProcessIdentity> currentDockIdentity() const;

    Expected<void, Error> persist(Record record);
    // A copy of the record in `phase`, without restoration evidence.
    Expected<void, Error> setPhase(Phase phase, bool reloadPending);
    Expected<void, Error> writePreference(const std::string& key, const std::optional<PlistValue>& value);
    Expected<void, Error> confirmPendingLiveUpdate();
    // The three takeover values in table order; the first failure ends it.
    Expected<void, Error> applyTakeoverValues();
    // The stored journal, decoded; `damaged` when one is stored but does not decode.
    Expected<std::optional<Record>, Error> readJournal(bool& damaged) const;

private:
    Expected<void, Error> writeAndVerify(const std::string& key, const std::optional<PlistValue>& value,
                                         std::optional<DockProcessIdentity>& evidence);
    Expected<void, Error> prepareLiveUpdate(const std::string& key, std::optional<DockProcessIdentity>& evidence);
    Expected<void, Error> setLiveUpdatePending(bool pending);

    DockSettingsAccess access_;
    DockMinimizationPersistence persistence_;
    std::optional<Record> record_;
};

} // namespace zelmar
