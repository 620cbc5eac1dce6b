/*
 * Changes reach the defaults in two steps: `markDirty` collects domains and restarts a timer, and
 * when it fires, or a caller asks for an immediate write, the collected domains are encoded and
 * stored in one backend batch. Both ways end in `writeDirtyDomainsInBatch`, which leaves only the
 * incomplete domains dirty. Entry domains pass through `writeEntries`, which combines the records
 * in memory with what the load retained, so everything to be kept must be retained before the
 * first write of its domain.
 */
#include "store/core/store_core.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"

namespace zelmar {

namespace {

// The action is taken by value so that it lives in the coroutine frame while the task sleeps.
Task<void> runAfterSleeping(Clock* clock, ContinuousInstant deadline, std::function<void()> action) {
    try {
        co_await sleepUntil(*clock, deadline);
    } catch (const CancellationError&) {
        co_return;
    } catch (const std::exception& error) {
        Loggers::storage.error("Unable to schedule coalesced write: %{public}s", std::string_view(error.what()));
        co_return;
    }
    // Outside the try block, so an exception from the action is not reported as a failure to
    // schedule.
    action();
}

} // namespace

void logUndecodableValue(std::string_view typeName, const std::string& pathText, std::string_view error) {
    Loggers::storage.error("Could not decode %{public}s at %{public}s: %{public}@", typeName, pathText, error);
}

StoreCore::WriteScheduler StoreCore::defaultWriteScheduler(Executor& mainExecutor, Clock& clock) {
    return [&mainExecutor, &clock](Duration delay, std::function<void()> action) -> CancelWrite {
        // The deadline is fixed here, so time the task waits for its executor counts towards the
        // delay.
        TaskHandle<void> handle =
            spawn(mainExecutor, runAfterSleeping(&clock, clock.continuousNow() + delay, std::move(action)));
        return [handle] { handle.cancel(); };
    };
}

StoreCore::StoreCore(std::shared_ptr<DefaultsBackend> backend, Duration writeCoalescingDelay,
                     WriteScheduler writeScheduler, ParallelHelpers helpers)
    : backend_(std::move(backend)), defaults_(*backend_), writeCoalescingDelay_(writeCoalescingDelay),
      writeScheduler_(std::move(writeScheduler)), helpers_(helpers), lifetime_(std::make_shared<StoreCore*>(this)) {}

StoreCore::~StoreCore() {
    if (cancelPendingWrite_) {
        cancelPendingWrite_();
    }
}

void StoreCore::markDirty(const StoreDomainSet& domains) {
    if (isLoading_) {
        return;
    }
    dirtyDomains_.insert(domains.begin(), domains.end());
    // Each mark restarts the full delay: with 500 ms, marks at 0 and 300 ms give one write at 800
    // ms.
    if (cancelPendingWrite_) {
        cancelPendingWrite_();
    }
    if (!writeScheduler_) {
        return;
    }
    const std::weak_ptr<StoreCore*> weak = lifetime_;
    cancelPendingWrite_ = writeScheduler_(writeCoalescingDelay_, [weak] {
        if (const auto core = weak.lock()) {
            (*core)->runScheduledWrite();
        }
    });
}

void StoreCore::runScheduledWrite() {
    // The timer has fired, so there is nothing left to cancel and `hasScheduledWrite` must turn
    // false.
    cancelPendingWrite_ = nullptr;
    writeDirtyDomainsInBatch();
}

void StoreCore::writePendingNow() {
    if (cancelPendingWrite_) {
        cancelPendingWrite_();
        cancelPendingWrite_ = nullptr;
    }
    writeDirtyDomainsInBatch();
}

void StoreCore::flushPendingWrites() {
    // Copied first, because the write replaces the dirty set. Even with nothing dirty the flush
    // goes on to `synchronize`, as an earlier `writePendingNow` may have left a batch to store.
    const StoreDomainSet flushed = dirtyDomains_;
    writePendingNow();
    // A flush ends when the backend has stored it (a backend that writes in the background
    // finishes first). What it could not store stays dirty, so the next write tries again.
    if (!backend_->synchronize() && !flushed.empty()) {
        std::string names;
        for (const StoreDomain domain : storeWriteOrder) {
            if (flushed.contains(domain)) {
                names += (names.empty() ? "" : ", ") + std::string(storeDomainKey(domain));
            }
        }
        Loggers::storage.error("Could not store %{public}s; kept in memory for the next write", names);
        // No timer is started here; the retry comes with the next scheduled or immediate write.
        dirtyDomains_.insert(flushed.begin(), flushed.end());
    }
}

void StoreCore::writeDirtyDomainsInBatch() {
    // A domain that could not be written whole stays dirty, so its next write tries again.
    StoreDomainSet incomplete;
    // The callback refers to a local set, so it has to run before `performBatch` returns.
    backend_->performBatch([&] {
        // Walking the dirty set itself would follow the enum order, which puts item customizations
        // last instead of before the palettes.
        for (const StoreDomain domain : storeWriteOrder) {
            if (dirtyDomains_.contains(domain) && !writeDomainReportingCompleteness(domain)) {
                incomplete.insert(domain);
            }
        }
    });
    dirtyDomains_ = std::move(incomplete);
}

// Works apart from the dirty set, neither adding nor clearing the domain, so loading can write its
// repairs while marks are ignored.
void StoreCore::writeDomain(StoreDomain domain) {
    writeDomainReportingCompleteness(domain);
}

bool StoreCore::writeDomainReportingCompleteness(StoreDomain domain) {
    switch (domain) {
    case StoreDomain::global: {
        const KeyPath keyPath{std::string(storeDomainKey(domain))};
        auto value = stored_entries_detail::storableValue([&] { return encodePlist(domains_.global.get()); },
                                                          "GlobalSettings", joinedKeyPath(keyPath));
        if (value) {
            defaults_.setValue(std::move(*value), keyPath);
        }
        // Moving the content out leaves the optional engaged, so this still tells whether the
        // encoding succeeded.
        return value.has_value();
    }
    case StoreDomain::displays:
        return writeEntries(domain, domains_.displayRecords, "DisplayRecord");
    case StoreDomain::palettes:
        return writeEntries(domain, domains_.palettes, "PaletteConfiguration");
    case StoreDomain::appearancePresets:
        return writeEntries(domain, domains_.appearancePresets, "AppearancePreset");
    case StoreDomain::paletteTemplates:
        return writeEntries(domain, domains_.paletteTemplates, "PaletteTemplate");
    case StoreDomain::itemCustomizations:
        return writeEntries(domain, domains_.itemCustomizations, "ItemCustomization");
    }
    return true;
}

// The record type selects the memory of earlier encodings from the tuple, so each entry domain
// needs a record type of its own.
template <typename R>
bool StoreCore::writeEntries(StoreDomain domain, const Observed<std::vector<R>>& property, std::string_view type) {
    const KeyPath keyPath{std::string(storeDomainKey(domain))};
    EncodedEntries encoded = encodeStoredEntries(
        property.get(), [&] { return defaults_.value(keyPath); }, unreadableEntries(domain), keyPath, type,
        &std::get<EncodedRecords<R>>(encodedRecords_), helpers_);
    if constexpr (std::is_same_v<R, PaletteConfiguration>) {
        appendRetainedPaletteItems(encoded.entries);
    }
    // Stored even when incomplete, so one record that cannot be encoded does not hold back the
    // others.
    defaults_.setValue(PlistValue(std::move(encoded.entries)), keyPath);
    return encoded.isComplete;
}

bool StoreCore::losesStoredGlobal(const GlobalSettings& global) const {
    const std::optional<PlistValue> stored = defaults_.value({std::string(storeDomainKey(StoreDomain::global))});
    if (!stored) {
        return false;
    }
    // A value that cannot be encoded is not written: the stored one stays.
    const std::optional<PlistValue> value = stored_entries_detail::storableValue(
        [&] { return encodePlist(global); }, "GlobalSettings", std::string(storeDomainKey(StoreDomain::global)));
    return value && storedFormKeeping(*value, *stored) == StoredFormKeeping::lost;
}

// Runs after the encoding, which sees only the items in memory: of 1,200 stored items, 1,000 are
// loaded and the 200 retained ones are appended here. A palette that is no longer stored has no
// entry, so its items are skipped but stay in the map.
void StoreCore::appendRetainedPaletteItems(PlistDictionary& entries) const {
    for (const auto& [paletteID, retained] : retainedPaletteItems_) {
        PlistValue* entry = entries.find(paletteID.uuidString());
        PlistDictionary* palette = entry ? entry->asDictionary() : nullptr;
        PlistValue* items = palette ? palette->find("items") : nullptr;
        if (PlistArray* list = items ? items->asArray() : nullptr) {
            // Copied rather than moved, since every later write of the palettes needs them again.
            list->insert(list->end(), retained.begin(), retained.end());
        }
    }
}

// Appends, so a load can retain unreadable entries and those beyond the bound in separate calls.
// `decodeEntries` replaces the domain's list and would discard anything retained before it.
void StoreCore::retainEntries(StoreDomain domain, RetainedEntries entries) {
    RetainedEntries& retained = unreadableEntries_[domain];
    retained.insert(retained.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
}

// Changes the key from the stored entry key to the palette id, by which writes look up entries.
// Items whose entry key has no palette id are not retained here: an unreadable entry, for example,
// goes back whole through `retainEntries`.
void StoreCore::retainPaletteItems(std::map<std::string, PlistArray> itemsByEntryKey,
                                   const std::map<std::string, Uuid>& paletteIDsByEntryKey) {
    for (auto& [entryKey, items] : itemsByEntryKey) {
        if (const auto found = paletteIDsByEntryKey.find(entryKey); found != paletteIDsByEntryKey.end()) {
            retainedPaletteItems_.insert_or_assign(found->second, std::move(items));
        }
    }
}

// The lookup adds no list for a domain without one; the shared empty list gives the returned
// reference something lasting to refer to.
const RetainedEntries& StoreCore::unreadableEntries(StoreDomain domain) const {
    static const RetainedEntries none;
    const auto found = unreadableEntries_.find(domain);
    return found == unreadableEntries_.end() ? none : found->second;
}

void StoreCore::writeValue(std::optional<bool> value, const KeyPath& keyPath) {
    defaults_.setValue(value ? std::optional<PlistValue>(PlistValue(*value)) : std::nullopt, keyPath);
}

} // namespace zelmar
