#pragma once

// StoreCore: the core of the settings store. It holds the observed settings domains and writes the
// changed ones back to the application's defaults.
//
// - Confined to the main thread; its operations never throw and never wait.
// - `markDirty` records the domains an operation changed. One write of all dirty domains follows
//   `writeCoalescingDelay` after the last mark (a trailing debounce), in `storeWriteOrder`, inside
//   one backend batch; a backend may store the batch in the background. `flushPendingWrites` writes
//   at once, cancels the scheduled write and waits until the backend has stored everything
//   (`synchronize`); when it could not, the flushed domains stay dirty. `writePendingNow` writes at
//   once too but leaves the storing to the backend. Between
//   `beginLoading` and `endLoading` marks are ignored: loading writes what it repairs itself.
//   Destroying the core cancels the scheduled write; unflushed changes are then lost.
// - Each entry domain is written as one dictionary keyed by record id; a record equal to the one
//   the previous write encoded keeps that stored form (stored_entries.h). A record that cannot be
//   encoded keeps its previously stored entry and leaves the domain dirty so that the next write
//   tries again; entries that could not be read at load (`decodeEntries`) are written back
//   unchanged with every write of their domain (stored_entries.h), and so are the palettes and
//   palette items a load left out beyond its bound (palette_load_bound.h): after a palette's own
//   items, as long as the palette is stored.
// - Only the store's own top-level keys are read and written; every other key of the defaults
//   belongs to someone else and stays as it is.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "store/core/observed_domains.h"
#include "store/core/store_domain.h"
#include "store/core/stored_entries.h"
#include "store/defaults/nested_defaults.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace zelmar {

// Logs a single stored value that could not be read.
void logUndecodableValue(std::string_view typeName, const std::string& pathText, std::string_view error);

class StoreCore {
public:
    using CancelWrite = std::function<void()>;
    // Runs `action` once after `delay` unless the returned function is called first.
    using WriteScheduler = std::function<CancelWrite(Duration delay, std::function<void()> action)>;

    static constexpr Duration defaultWriteCoalescingDelay = std::chrono::milliseconds(500);

    // A task on `mainExecutor` that sleeps `delay` on the continuous timeline of `clock` and then
    // runs the action; cancelling ends it silently. Both must outlive the core.
    static WriteScheduler defaultWriteScheduler(Executor& mainExecutor, Clock& clock);

    // Without a scheduler, dirty domains wait for `flushPendingWrites`.
    // `helpers` take part in large operations of the store beside the main thread, such as the
    // encoding of many changed records of a write (stored_entries.h).
    StoreCore(std::shared_ptr<DefaultsBackend> backend, Duration writeCoalescingDelay, WriteScheduler writeScheduler,
              ParallelHelpers helpers = {});
    ~StoreCore();
    StoreCore(const StoreCore&) = delete;
    StoreCore& operator=(const StoreCore&) = delete;

    ObservedDomains& domains() { return domains_; }
    const ObservedDomains& domains() const { return domains_; }
    DefaultsBackend& backend() { return *backend_; }
    const NestedDefaults& defaults() const { return defaults_; }
    Duration writeCoalescingDelay() const { return writeCoalescingDelay_; }
    const ParallelHelpers& helpers() const { return helpers_; }

    bool isLoading() const { return isLoading_; }
    void beginLoading() { isLoading_ = true; }
    void endLoading() { isLoading_ = false; }

    // Records that these domains must be written and (re)schedules the coalesced write.
    void markDirty(const StoreDomainSet& domains);
    const StoreDomainSet& dirtyDomains() const { return dirtyDomains_; }
    bool hasScheduledWrite() const { return static_cast<bool>(cancelPendingWrite_); }
    // Writes every dirty domain now, in one batch, and cancels the scheduled write.
    void flushPendingWrites();
    // The same without waiting for the backend: one that stores in the background stores the batch
    // on its own, and at the latest before it is destroyed; what it cannot store it keeps for its
    // next write. For writes whose storing would hold up the main thread (thousands of templates).
    void writePendingNow();

    // Writes one domain's in-memory value under its key.
    void writeDomain(StoreDomain domain);
    // Writes or (with nothing) removes one value; the only keys outside the domains the store
    // writes this way are "firstLaunch" and those of other parts of the application.
    void writeValue(std::optional<bool> value, const KeyPath& keyPath);
    // The value stored at the key path, or nothing when none is stored or it cannot be read as a
    // T (logged with `typeName`; the stored value stays).
    template <typename T> std::optional<T> decodedValue(const KeyPath& keyPath, std::string_view typeName) const;
    // Reads an entry domain record by record in entry-key order; unreadable entries are logged and
    // kept for write-back, later entries with a taken id are logged and dropped.
    template <typename R>
    DecodedEntries<R> decodeEntries(StoreDomain domain, std::string_view typeName,
                                    const std::optional<PlistValue>& stored, const ParallelHelpers& helpers = {});
    // The entries of the domain kept as stored at load: those that could not be read, and those a
    // load left out (`retainEntries`).
    const RetainedEntries& unreadableEntries(StoreDomain domain) const;
    // Whether writing these records (or global settings) as the domain would drop or replace
    // something of its stored value (storedFormKeeping), what the unreadable entries of the load
    // keep aside; for the load to learn what its reading could not keep. The records are encoded as
    // a write encodes them, and their forms are remembered for the next write: the stored entries
    // themselves where they are exactly what the records write.
    bool losesStoredGlobal(const GlobalSettings& global) const;
    template <typename R>
    bool losesStoredEntries(StoreDomain domain, const std::vector<R>& records, std::string_view type);
    // The stored forms a write of the entry domain would make of `records` (encodeRecords), made
    // now with the helpers; `rememberEncoded` keeps them for the next write, which then takes them
    // for records still equal instead of encoding those again.
    template <typename R>
    std::vector<std::optional<PlistValue>> encodeAhead(StoreDomain domain, const std::vector<R>& records,
                                                       std::string_view typeName) const {
        return encodeRecords(records, {std::string(storeDomainKey(domain))}, typeName, helpers_);
    }
    template <typename R>
    void rememberEncoded(const std::vector<R>& records, const std::vector<std::optional<PlistValue>>& forms);
    // How much the stored settings take and may take, where the backend stores them bounded.
    std::optional<platform::StoredSize> storedSize() const { return backend_->storedSize(); }
    // Keeps entries of the domain as they are stored, to be written back with its every write.
    void retainEntries(StoreDomain domain, RetainedEntries entries);
    // Keeps the stored items a load left out of the palette stored under `entryKey`, to be written
    // back after the items of the palette read from there with every write while it is stored.
    void retainPaletteItems(std::map<std::string, PlistArray> itemsByEntryKey,
                            const std::map<std::string, Uuid>& paletteIDsByEntryKey);
    // The stored items kept that way, by palette id.
    const std::map<Uuid, PlistArray>& retainedPaletteItems() const { return retainedPaletteItems_; }

private:
    template <typename R>
    bool writeEntries(StoreDomain domain, const Observed<std::vector<R>>& property, std::string_view type);
    // Puts the retained items of each stored palette back after its own.
    void appendRetainedPaletteItems(PlistDictionary& entries) const;
    // Writes the domain; false when part of it could not be encoded.
    bool writeDomainReportingCompleteness(StoreDomain domain);
    void writeDirtyDomainsInBatch();
    void runScheduledWrite();

    std::shared_ptr<DefaultsBackend> backend_;
    NestedDefaults defaults_;
    Duration writeCoalescingDelay_;
    WriteScheduler writeScheduler_;
    ParallelHelpers helpers_;
    bool isLoading_ = false;
    StoreDomainSet dirtyDomains_;
    CancelWrite cancelPendingWrite_;
    std::map<StoreDomain, RetainedEntries> unreadableEntries_;
    // The stored items beyond a load's bound, by palette id.
    std::map<Uuid, PlistArray> retainedPaletteItems_;
    // What the last write of each entry domain encoded, so the next one encodes only what changed.
    std::tuple<EncodedRecords<DisplayRecord>, EncodedRecords<PaletteConfiguration>, EncodedRecords<AppearancePreset>,
               EncodedRecords<PaletteTemplate>, EncodedRecords<ItemCustomization>>
        encodedRecords_;
    ObservedDomains domains_;
    // Held weakly by scheduled writes, so a write that fires after the core is gone does nothing.
    std::shared_ptr<StoreCore*> lifetime_;
};

template <typename T>
std::optional<T> StoreCore::decodedValue(const KeyPath& keyPath, std::string_view typeName) const {
    const std::optional<PlistValue> stored = defaults_.value(keyPath);
    if (!stored) {
        return std::nullopt;
    }
    try {
        return decodePlist<T>(*stored);
    } catch (const std::exception& error) {
        logUndecodableValue(typeName, joinedKeyPath(keyPath), error.what());
        return std::nullopt;
    }
}

template <typename R>
bool StoreCore::losesStoredEntries(StoreDomain domain, const std::vector<R>& records, std::string_view type) {
    const KeyPath keyPath{std::string(storeDomainKey(domain))};
    const std::optional<PlistValue> stored = defaults_.value(keyPath);
    if (!stored) {
        return false;
    }
    EncodedRecords<R>& memory = std::get<EncodedRecords<R>>(encodedRecords_);
    EncodedEntries encoded = encodeStoredEntries(
        records, [&] { return stored; }, unreadableEntries(domain), keyPath, type, &memory, helpers_);
    if constexpr (std::is_same_v<R, PaletteConfiguration>) {
        // As a write puts them back: the items a load left out of a palette are no loss.
        appendRetainedPaletteItems(encoded.entries);
    }
    const PlistDictionary* entries = stored->asDictionary();
    if (!entries) {
        // The write puts a dictionary in place of a value of another kind.
        return true;
    }
    bool loses = false;
    for (const auto& [key, value] : *entries) {
        const PlistValue* written = encoded.entries.find(key);
        const StoredFormKeeping keeping = written ? storedFormKeeping(*written, value) : StoredFormKeeping::lost;
        loses = loses || keeping == StoredFormKeeping::lost;
        // The stored entry is what the record writes: the preferences hold its nodes anyway.
        if (const auto remembered = memory.byKey.find(key);
            keeping == StoredFormKeeping::same && remembered != memory.byKey.end()) {
            remembered->second.value = value;
        }
    }
    return loses;
}

template <typename R>
void StoreCore::rememberEncoded(const std::vector<R>& records, const std::vector<std::optional<PlistValue>>& forms) {
    auto& memory = std::get<EncodedRecords<R>>(encodedRecords_).byKey;
    for (std::size_t index = 0; index < records.size() && index < forms.size(); ++index) {
        if (forms[index]) {
            memory.insert_or_assign(records[index].id.uuidString(),
                                    typename EncodedRecords<R>::Encoded{records[index], *forms[index]});
        }
    }
}

template <typename R>
DecodedEntries<R> StoreCore::decodeEntries(StoreDomain domain, std::string_view typeName,
                                           const std::optional<PlistValue>& stored, const ParallelHelpers& helpers) {
    DecodedEntries<R> decoded =
        decodeStoredEntries<R>(stored, {std::string(storeDomainKey(domain))}, typeName, helpers);
    unreadableEntries_[domain] = std::move(decoded.unreadable);
    return decoded;
}

} // namespace zelmar
