/*
 * Defines the events as plain, comparable values, built from the inside out: a request sits in an
 * operation's context, and the context sits in each event next to the item. One variant holds
 * whichever event occurred and derives its text and level from it. Code that resolves items reads
 * the clock and hands events to the emitter, both replaceable functions. The tables at the end
 * give the enums the fixed texts that the log lines print.
 */
#pragma once

// ItemResolutionDiagnostics: the structured log of item resolution. Each step of one item's
// resolution (associated with a request, started, completed, its publication discarded, its
// caller cancelled) is one event naming the operation, its attempt, its purpose and the request
// behind it. A plain value of two replaceable operations, a clock and an emitter; both may be
// called from any thread. The live ones read the uptime clock and write one line on the "items"
// logger at the level the event's outcome gives, building the text only when that level is on.

#include "foundation/coding/raw_value.h"
#include "foundation/error.h"
#include "foundation/logging/log_sink.h"
#include "foundation/uuid.h"
#include "model/items/resolved_item.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "items/item_resolution_trigger.h"

namespace zelmar {

// The underscore is there because "new" is a C++ keyword; the log shows the value as "new".
enum class ItemResolutionAdmission { new_, shared, followUp };
enum class ItemResolutionPurpose { direct, background, authorization };
// Printed beside the status in a completion's line. It plays no part in the log level, which
// follows from the failures and the status.
enum class ItemResolutionDisposition {
    bookmark,
    storedPath,
    restoredBookmark,
    volumeBookmark,
    mountedVolume,
    mountedVolumePath,
    importedHome,
    importedVolume,
    importedVolumePath,
    authorizationRequired,
    missingOrUnavailable,
    unmounted
};
// Names the step that a failure came from. The log level depends on it: a missing file is
// tolerated at resolveBookmark and resolveVolumeBookmark only, so a new stage counts as a fault
// until the level rule names it.
enum class ItemResolutionStage {
    resolveBookmark,
    createBookmark,
    resolveRestoredBookmark,
    replaceUnusableBookmark,
    refreshBookmark,
    resolveVolumeBookmark,
    restoreVolumeAccess,
    refreshVolumeBookmark,
    resolveAliasTargetBookmark,
    refreshAliasTargetBookmark
};

// Identifies one request for a palette's items. The generation tells passes over the same palette
// apart in the log, since the coordinator raises it with each new pass and each cancellation.
struct ItemResolutionCaller {
    Uuid paletteID;
    Uuid requestID;
    std::uint64_t generation = 0;
    ItemResolutionTrigger trigger = ItemResolutionTrigger::requested;

    std::string logDescription() const;
    bool operator==(const ItemResolutionCaller&) const = default;
};

// Identifies one operation, which several requests may share. The caller here is printed as the
// operation's origin, while events that concern a particular request carry that request
// separately; the two may differ. Attempts count from 1, and the caller may be absent.
struct ItemResolutionContext {
    Uuid operationID;
    std::int64_t attempt = 1;
    ItemResolutionPurpose purpose = ItemResolutionPurpose::background;
    std::optional<ItemResolutionCaller> caller;

    std::string logDescription() const;
    bool operator==(const ItemResolutionContext&) const = default;
};

// The stage has no default value, so whoever builds a failure should name it. Only the error's
// domain and code reach the log line, not any other detail it holds.
struct ItemResolutionFailure {
    ItemResolutionStage stage;
    Error error;
    bool operator==(const ItemResolutionFailure&) const = default;
};

// Ties a request to an operation. With a shared admission, the caller is the request that joined,
// and the context's caller can be a different one. The admission has no default and has to be
// supplied.
struct ItemResolutionAssociated {
    ItemResolutionContext context;
    Uuid itemID;
    ItemResolutionCaller caller;
    ItemResolutionAdmission admission;
    bool operator==(const ItemResolutionAssociated&) const = default;
};
// Carries no separate request, because a start belongs to the operation as a whole; the context's
// caller, when set, still shows the origin.
struct ItemResolutionStarted {
    ItemResolutionContext context;
    Uuid itemID;
    std::string path;
    bool operator==(const ItemResolutionStarted&) const = default;
};
// The one event whose level can rise above debug. Failures may be present even when the status is
// resolved, for instance when an early step failed and a later one succeeded. The elapsed time is
// in seconds and takes part in equality exactly, so comparing whole events calls for a controlled
// clock.
struct ItemResolutionCompleted {
    ItemResolutionContext context;
    Uuid itemID;
    std::string path;
    double elapsed = 0;
    ResolvedItem::Status status = ResolvedItem::Status::resolved;
    ItemResolutionDisposition disposition = ItemResolutionDisposition::bookmark;
    std::vector<ItemResolutionFailure> failures;
    bool operator==(const ItemResolutionCompleted&) const = default;
};
// Has the same fields as a cancellation but remains its own type, so that the variant can tell the
// two apart and each gets its own message.
struct ItemResolutionDiscarded {
    ItemResolutionContext context;
    Uuid itemID;
    ItemResolutionCaller caller;
    bool operator==(const ItemResolutionDiscarded&) const = default;
};
struct ItemResolutionCancelled {
    ItemResolutionContext context;
    Uuid itemID;
    ItemResolutionCaller caller;
    bool operator==(const ItemResolutionCancelled&) const = default;
};

// Wraps the variant so that text and level can be asked of any event without knowing which one it
// holds. The level is worked out without building the text, which lets an emitter drop an event
// cheaply.
struct ItemResolutionEvent {
    std::variant<ItemResolutionAssociated, ItemResolutionStarted, ItemResolutionCompleted, ItemResolutionDiscarded,
                 ItemResolutionCancelled>
        value;

    std::string logMessage() const;
    LogLevel logLevel() const;
    bool operator==(const ItemResolutionEvent&) const = default;
};

// Both functions are empty in a default-constructed value, and calling an empty std::function
// throws std::bad_function_call. The live factory fills them by position, clock first and emitter
// second, so the order of the two fields matters.
struct ItemResolutionDiagnostics {
    using Admission = ItemResolutionAdmission;
    using Purpose = ItemResolutionPurpose;
    using Trigger = ItemResolutionTrigger;
    using Disposition = ItemResolutionDisposition;
    using Stage = ItemResolutionStage;
    using Caller = ItemResolutionCaller;
    using Context = ItemResolutionContext;
    using Failure = ItemResolutionFailure;
    using Associated = ItemResolutionAssociated;
    using Started = ItemResolutionStarted;
    using Completed = ItemResolutionCompleted;
    using Discarded = ItemResolutionDiscarded;
    using Cancelled = ItemResolutionCancelled;
    using Event = ItemResolutionEvent;

    // Seconds on a clock that only moves forward while the process lives.
    std::function<double()> now;
    // Receives the event by reference; an emitter that keeps it beyond the call has to copy it.
    std::function<void(const Event&)> emit;

    // The live operations: uptime seconds and the "items" logger.
    static ItemResolutionDiagnostics live();
    static double uptimeNow();
    // Checks the level before formatting, so a disabled level costs no string building.
    static void logEvent(const Event& event);
};

// Each table pairs enumerators with their log text. The rows are matched to values by the
// enumerator they name, so a new enumerator needs a row of its own.
inline constexpr RawValueCase<ItemResolutionDiagnostics::Admission> kAdmissionRawValues[] = {
    {ItemResolutionDiagnostics::Admission::new_, "new"},
    {ItemResolutionDiagnostics::Admission::shared, "shared"},
    {ItemResolutionDiagnostics::Admission::followUp, "followUp"}};
// The argument serves only to pick the overload by its enum type; its value is not used. The
// returned span stays valid because the table has static storage.
constexpr std::span<const RawValueCase<ItemResolutionDiagnostics::Admission>>
rawValueTable(ItemResolutionDiagnostics::Admission) {
    return kAdmissionRawValues;
}

inline constexpr RawValueCase<ItemResolutionDiagnostics::Purpose> kPurposeRawValues[] = {
    {ItemResolutionDiagnostics::Purpose::direct, "direct"},
    {ItemResolutionDiagnostics::Purpose::background, "background"},
    {ItemResolutionDiagnostics::Purpose::authorization, "authorization"}};
constexpr std::span<const RawValueCase<ItemResolutionDiagnostics::Purpose>>
rawValueTable(ItemResolutionDiagnostics::Purpose) {
    return kPurposeRawValues;
}

// The enum itself is declared in item_resolution_trigger.h, so a trigger added there needs its row
// here.
inline constexpr RawValueCase<ItemResolutionDiagnostics::Trigger> kTriggerRawValues[] = {
    {ItemResolutionDiagnostics::Trigger::requested, "requested"},
    {ItemResolutionDiagnostics::Trigger::initial, "initial"},
    {ItemResolutionDiagnostics::Trigger::configuration, "configuration"},
    {ItemResolutionDiagnostics::Trigger::directoryChange, "directoryChange"},
    {ItemResolutionDiagnostics::Trigger::volumeChange, "volumeChange"},
    {ItemResolutionDiagnostics::Trigger::userAction, "userAction"},
    {ItemResolutionDiagnostics::Trigger::primaryAction, "primaryAction"},
    {ItemResolutionDiagnostics::Trigger::dropTargetMount, "dropTargetMount"},
    {ItemResolutionDiagnostics::Trigger::contextMenuAction, "contextMenuAction"},
    {ItemResolutionDiagnostics::Trigger::authorization, "authorization"}};
constexpr std::span<const RawValueCase<ItemResolutionDiagnostics::Trigger>>
rawValueTable(ItemResolutionDiagnostics::Trigger) {
    return kTriggerRawValues;
}

// These texts appear after "disposition=" in completion lines; renaming one changes what a search
// of the logs finds.
inline constexpr RawValueCase<ItemResolutionDiagnostics::Disposition> kDispositionRawValues[] = {
    {ItemResolutionDiagnostics::Disposition::bookmark, "bookmark"},
    {ItemResolutionDiagnostics::Disposition::storedPath, "storedPath"},
    {ItemResolutionDiagnostics::Disposition::restoredBookmark, "restoredBookmark"},
    {ItemResolutionDiagnostics::Disposition::volumeBookmark, "volumeBookmark"},
    {ItemResolutionDiagnostics::Disposition::mountedVolume, "mountedVolume"},
    {ItemResolutionDiagnostics::Disposition::mountedVolumePath, "mountedVolumePath"},
    {ItemResolutionDiagnostics::Disposition::importedHome, "importedHome"},
    {ItemResolutionDiagnostics::Disposition::importedVolume, "importedVolume"},
    {ItemResolutionDiagnostics::Disposition::importedVolumePath, "importedVolumePath"},
    {ItemResolutionDiagnostics::Disposition::authorizationRequired, "authorizationRequired"},
    {ItemResolutionDiagnostics::Disposition::missingOrUnavailable, "missingOrUnavailable"},
    {ItemResolutionDiagnostics::Disposition::unmounted, "unmounted"}};
constexpr std::span<const RawValueCase<ItemResolutionDiagnostics::Disposition>>
rawValueTable(ItemResolutionDiagnostics::Disposition) {
    return kDispositionRawValues;
}

// These texts open each entry of a completion's failure list, as in "refreshBookmark=domain/code".
inline constexpr RawValueCase<ItemResolutionDiagnostics::Stage> kStageRawValues[] = {
    {ItemResolutionDiagnostics::Stage::resolveBookmark, "resolveBookmark"},
    {ItemResolutionDiagnostics::Stage::createBookmark, "createBookmark"},
    {ItemResolutionDiagnostics::Stage::resolveRestoredBookmark, "resolveRestoredBookmark"},
    {ItemResolutionDiagnostics::Stage::replaceUnusableBookmark, "replaceUnusableBookmark"},
    {ItemResolutionDiagnostics::Stage::refreshBookmark, "refreshBookmark"},
    {ItemResolutionDiagnostics::Stage::resolveVolumeBookmark, "resolveVolumeBookmark"},
    {ItemResolutionDiagnostics::Stage::restoreVolumeAccess, "restoreVolumeAccess"},
    {ItemResolutionDiagnostics::Stage::refreshVolumeBookmark, "refreshVolumeBookmark"},
    {ItemResolutionDiagnostics::Stage::resolveAliasTargetBookmark, "resolveAliasTargetBookmark"},
    {ItemResolutionDiagnostics::Stage::refreshAliasTargetBookmark, "refreshAliasTargetBookmark"}};
constexpr std::span<const RawValueCase<ItemResolutionDiagnostics::Stage>>
rawValueTable(ItemResolutionDiagnostics::Stage) {
    return kStageRawValues;
}

} // namespace zelmar
