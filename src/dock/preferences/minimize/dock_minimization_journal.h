#pragma once

// The journal of the Dock's minimize-effect takeover: which of the Dock's three minimize
// preferences the user had, how far the takeover has gone, and the evidence that tells after a
// crash whether the Dock already runs with the restored values. It is stored whole under
// "macOSDockMinimizationRecovery" in the application's defaults and never removed; a finished
// restoration leaves it in phase "idle".
//
// - `DockMinimizationRecord::decode` answers nothing for anything but a complete journal of
//   version 1 or 2 (Boolean and number kept apart); only invalid restoration evidence is
//   tolerated, logged and dropped.
// - `DockMinimizationSnapshot` holds one entry per managed key and no other; an entry is
//   {"present": false} or {"present": true, "value": …}.
// - Failures of the takeover carry the texts the user sees (`minimizationError`).

#include "dock/preferences/access/dock_settings_access.h"
#include "dock/preferences/records/dock_recovery_records.h"

#include "foundation/coding/raw_value.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_value.h"
#include "foundation/uuid.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

inline constexpr std::string_view kMinimizationJournalKey = "macOSDockMinimizationRecovery";
// The one managed key with a live path whose change the Dock may leave unfinished.
inline constexpr std::string_view kMinimizeToApplicationKey = "minimize-to-application";

struct ManagedMinimizationPreference {
    std::string key;
    PlistValue takeoverValue;
};
// "genie-speed" 0.0, "mineffect" "genie", "minimize-to-application" true, in the order every pass
// over them takes.
const std::vector<ManagedMinimizationPreference>& managedMinimizationPreferences();

enum class DockMinimizationPhase {
    preparing,
    applying,
    awaitingActivation,
    active,
    restoring,
    awaitingRestoration,
    idle
};
inline constexpr RawValueCase<DockMinimizationPhase> kDockMinimizationPhaseRawValues[] = {
    {DockMinimizationPhase::preparing, "preparing"},
    {DockMinimizationPhase::applying, "applying"},
    {DockMinimizationPhase::awaitingActivation, "awaitingActivation"},
    {DockMinimizationPhase::active, "active"},
    {DockMinimizationPhase::restoring, "restoring"},
    {DockMinimizationPhase::awaitingRestoration, "awaitingRestoration"},
    {DockMinimizationPhase::idle, "idle"}};
constexpr std::span<const RawValueCase<DockMinimizationPhase>> rawValueTable(DockMinimizationPhase) {
    return kDockMinimizationPhaseRawValues;
}

struct DockMinimizationSnapshot {
    PlistDictionary values;

    bool operator==(const DockMinimizationSnapshot&) const = default;
    // The saved original of `key`; none when the Dock held no value.
    std::optional<PlistValue> original(std::string_view key) const;
    // Reads each managed key through `access`; fails with the first failed read.
    static Expected<DockMinimizationSnapshot, Error> capture(const DockSettingsAccess& access);
    static std::optional<DockMinimizationSnapshot> decode(const PlistValue& stored);
};

struct DockMinimizationRecord {
    Uuid identifier;
    DockMinimizationSnapshot snapshot;
    DockMinimizationPhase phase = DockMinimizationPhase::preparing;
    bool reloadPending = false;
    std::optional<DockProcessIdentity> restorationDockIdentity;
    bool liveUpdatePending = false;
    LiveUpdateRecovery liveRecovery;

    bool operator==(const DockMinimizationRecord&) const = default;
    PlistValue encode() const;
    static std::optional<DockMinimizationRecord> decode(const PlistValue& stored);
};

enum class DockMinimizationFailure { preferenceVerification, persistenceVerification, ownershipUnavailable };
inline constexpr std::string_view kMinimizationFailureDomain = "ZelmarVekDockMinimizationSession.Failure";
// `key` is the preference of a failed verification.
Error minimizationError(DockMinimizationFailure failure, const std::string& key = {});

// A Dock number (not a Boolean) equal to 0, as the takeover leaves "genie-speed".
bool isZeroDockNumber(const std::optional<PlistValue>& value);

} // namespace zelmar
