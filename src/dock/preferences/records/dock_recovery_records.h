#pragma once

// The records through which every change of the Dock's preference domain can be given back: what
// one override does, the saved state of one overridden key, and the evidence that ties an
// unconfirmed live change to one run of the Dock.
//
// - `DockProcessIdentity` names one run of the Dock: two identities are the same run only when
//   all four fields are equal. Stored as a dictionary of texts; `decode` answers none for
//   anything that is not a complete, valid one.
// - `SavedPreference` is stored under its override's recovery key in the application's defaults.
//   Besides the fields every form carries, a current record keeps the values this program wrote
//   to the key ("appliedValues"), so that a value the user set since is never overwritten, whether
//   the original of a delay override was recorded ("originalRecorded", "originalValue"), and
//   whether it was captured where a damaged record of ours had to be discarded
//   ("capturedOverLeftover"), the only case in which a non-GUI original equal to the override is
//   taken for a leftover value of ours.
// - `DockRecoveryRecords` reads, validates (older forms included), writes and flushes them.
//   A record that does not validate is logged, removed and counts as none. Every write or removal
//   marks `needsRecordSynchronization`; `synchronize` flushes and clears it, or fails with
//   "ZelmarVekDockSettings" code 4.
// Main thread only.

#include "store/defaults/defaults_backend.h"

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_value.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

inline constexpr std::string_view kDockSettingsErrorDomain = "ZelmarVekDockSettings";

struct DockProcessIdentity {
    std::int32_t processIdentifier = 0;
    std::uint64_t startSeconds = 0;
    std::uint64_t startMicroseconds = 0;
    Uuid bootSessionIdentifier;

    bool operator==(const DockProcessIdentity&) const = default;
    PlistValue dictionary() const;
    static std::optional<DockProcessIdentity> decode(const PlistValue& value);
};

struct LiveUpdateRecovery {
    std::optional<Uuid> bootSessionIdentifier;
    std::optional<DockProcessIdentity> dockIdentity;
    std::optional<DockProcessIdentity> recoveryDockIdentity;

    bool operator==(const LiveUpdateRecovery&) const = default;
    bool isEmpty() const { return !bootSessionIdentifier && !dockIdentity && !recoveryDockIdentity; }
    // Adds the present fields to `record`.
    void write(PlistDictionary& record) const;
    // Invalid fields are left absent, each with its own log line; the record around them stays.
    static LiveUpdateRecovery decode(const PlistDictionary& record);
};

enum class CleanupPolicy { restoreOriginal, resetToDefault };

struct PreferenceOverride {
    std::string key;
    // None removes the key from the Dock's domain.
    std::optional<PlistValue> value;
    std::string recoveryKey;
    CleanupPolicy cleanup = CleanupPolicy::restoreOriginal;
    bool reloadAfterStorageWrite = false;
};

struct SavedPreference {
    std::optional<PlistValue> value;
    std::optional<bool> originalMatchesOverride;
    bool resetsOriginalOnCleanup = false;
    bool inheritedMatchingValue = false;
    bool resetsInheritedOnCleanup = false;
    std::optional<PlistValue> previousValue;
    bool previousValueInherited = false;
    std::optional<PlistValue> liveValue;
    bool restorationVerified = false;
    bool reloadPending = false;
    bool liveUpdatePending = false;
    LiveUpdateRecovery liveRecovery;
    // Every value this program wrote to the key while the record existed; none for records of the
    // older forms, which cannot tell.
    std::optional<std::vector<PlistValue>> appliedValues;
    // Delay records: the value the key held before this program first wrote it.
    bool originalRecorded = false;
    std::optional<PlistValue> originalValue;
    bool capturedOverLeftover = false;

    PlistValue dictionary() const;
    // Whether `current` is one of the values this program wrote; true when that is not known.
    bool showsAppliedValue(const std::optional<PlistValue>& current) const;
    void noteApplied(const std::optional<PlistValue>& written);
};

// The Dock's own equality: both absent, or equal contents of the same type (true is not 1).
bool sameDockValue(const std::optional<PlistValue>& a, const std::optional<PlistValue>& b);
// A number (not a Boolean) that is finite and within 0...99999.
bool isDelayNumber(const PlistValue& value);
std::string describeStoredObject(const PlistValue& value);

class DockRecoveryRecords {
public:
    explicit DockRecoveryRecords(std::shared_ptr<DefaultsBackend> defaults) : defaults_(std::move(defaults)) {}

    const std::shared_ptr<DefaultsBackend>& defaults() const { return defaults_; }
    bool needsRecordSynchronization() const { return needsRecordSynchronization_; }

    std::optional<SavedPreference> savedPreference(const PreferenceOverride& override);
    // Stores a finished restoration's removal, anything else as it is; never flushes.
    void store(const SavedPreference& record, const PreferenceOverride& override);
    // Stores and flushes; puts back what was stored before when the flush fails.
    Expected<void, Error> persist(const PlistValue& dictionary, const std::string& recoveryKey);
    void write(const std::string& recoveryKey, std::optional<PlistValue> value);
    Expected<void, Error> synchronize();
    void discardInvalidRecord(const std::string& recoveryKey, const PlistValue& stored);
    bool wasDiscarded(const std::string& recoveryKey) const { return discarded_.contains(recoveryKey); }

    static Error persistenceError();

private:
    std::shared_ptr<DefaultsBackend> defaults_;
    bool needsRecordSynchronization_ = false;
    std::set<std::string> discarded_;
};

} // namespace zelmar
