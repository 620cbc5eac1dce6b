#pragma once

// DockOverrideApplication: puts one override of a Dock key in force or removes it, without ever
// losing the value it replaces.
//
// - Save before change: the record that undoes a change is stored under the override's recovery
//   key and flushed before the Dock is touched; then the value goes to the running Dock through the
//   live interface (the record first marked with an outstanding live change and the boot session)
//   and to storage, or, where no live path exists, to storage alone (a reload registered first when
//   the key needs one); then it is read back and verified.
// - A live change that failed while the Dock that received it still runs leaves that Dock's
//   identity in the record; a record with a live change outstanding is settled first
//   (`awaitLiveUpdate`), and its failure, `LiveRecoveryPending` included, ends the application.
// - A removal that finds storage already right while a live change of ours may sit in the running
//   Dock still owes a reload, so the Dock does not keep our value.
// - A removal whose orientation the Dock is still turning to goes to storage at once, with a
//   reload owed, so the original is never left waiting on the Dock.
// - `confirmingOrientation` finishes an orientation the Dock was still turning to: confirmed
//   live, then stored and verified.
// - A restoreOriginal key gets its original back only while the domain still shows a value this
//   program wrote; a value the user set since (also between runs) stays.
// - A resetToDefault key (the auto-hide delay) keeps the value found before its first write and
//   gets it back on removal, while the domain still shows a value of ours; a value the Dock held
//   by itself stays untouched.
// - A non-GUI key whose original equals the override is removed instead of written back only at
//   termination with the reset on, and only for a record captured where a damaged record of ours
//   for the key was discarded: otherwise the equal original is the user's own.
// - A record left with a reload pending by an earlier run registers that reload again the first
//   time its key is handled in this run.
// - Failures pass to the caller unchanged; the key is then not in force.
// Main thread only.

#include "dock/preferences/access/dock_settings_access.h"
#include "dock/preferences/overrides/dock_reload_bookkeeping.h"
#include "dock/preferences/records/dock_recovery_records.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace zelmar {

class DockOverrideApplication {
public:
    struct Context {
        const DockSettingsAccess* access = nullptr;
        DockRecoveryRecords* records = nullptr;
        DockReloadBookkeeping* reloads = nullptr;
        // Termination preparation has started and matching non-GUI originals are to be reset.
        std::function<bool()> resetsNonGUIMatchingOriginals;
        // Whether a record of ours for `recoveryKey` was found damaged and discarded: the key may
        // then hold a value of ours that nothing records.
        std::function<bool(const std::string& recoveryKey)> capturesOverLeftover;
        // A storage write of the delay failed: the delay is no longer known to be applied.
        std::function<void()> forgetAppliedDelay;
    };

    explicit DockOverrideApplication(Context context) : context_(std::move(context)) {}

    Expected<void, Error> apply(const PreferenceOverride& override, bool apply, bool confirmingOrientation = false);

    bool isApplied(const std::string& key) const { return appliedOverrides_.contains(key); }
    void forget(const std::string& key) { appliedOverrides_.erase(key); }

    static bool isNonGUIKey(const std::string& key);

private:
    struct Work;
    Expected<void, Error> computeRestoreOriginal(Work& work);
    Expected<void, Error> computeResetToDefault(Work& work);
    Expected<void, Error> writeValue(Work& work);
    Expected<void, Error> writeLive(Work& work, bool& done);
    Expected<void, Error> markLiveUpdatePending(Work& work, const std::optional<PlistValue>& stored);
    void keepLiveDockIdentity(Work& work);
    void finishUntouched(Work& work);

    Context context_;
    std::map<std::string, PreferenceOverride> appliedOverrides_;
    std::set<std::string> recoveredOverrideKeys_;
};

} // namespace zelmar
