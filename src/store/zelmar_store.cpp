#include "store/zelmar_store.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/sleep.h"
#include "foundation/async/spawn.h"
#include "foundation/loggers.h"
#include "foundation/property_list.h"
#include "store/stored_entries.h"
#include "store/stored_settings_migrations.h"

#include <algorithm>

namespace zelmar {

namespace {

constexpr std::string_view kFirstLaunchKey = "firstLaunch";

Task<void> runAfterSleeping(Clock* clock, ContinuousInstant deadline, std::function<void()> action) {
    try {
        co_await sleepUntil(*clock, deadline);
    } catch (const CancellationError&) {
        co_return;
    } catch (const std::exception& error) {
        Loggers::storage.error("Unable to schedule coalesced write: %{public}s", std::string_view(error.what()));
        co_return;
    }
    action();
}

// The decoded value at `key`, or nothing when it is absent or cannot be read (logged).
template <typename T>
std::optional<T> decodedValue(const NestedDefaults& defaults, std::string_view key, std::string_view typeName) {
    const std::optional<PlistValue> stored = defaults.value({std::string(key)});
    if (!stored) {
        return std::nullopt;
    }
    try {
        return decodePlist<T>(*stored);
    } catch (const std::exception& error) {
        Loggers::storage.error("Could not decode %{public}s at %{public}s: %{public}@", typeName, key,
                               std::string_view(error.what()));
        return std::nullopt;
    }
}

template <typename R> void sortByIdText(std::vector<R>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const R& a, const R& b) { return a.id.uuidString() < b.id.uuidString(); });
}

} // namespace

std::string_view ZelmarStore::key(Domain domain) {
    static constexpr std::pair<Domain, std::string_view> keys[] = {{Domain::global, "global"},
                                                                   {Domain::displays, "displays"},
                                                                   {Domain::palettes, "palettes"},
                                                                   {Domain::appearancePresets, "appearancePresets"},
                                                                   {Domain::paletteTemplates, "paletteTemplates"},
                                                                   {Domain::itemCustomizations, "itemCustomizations"}};
    return std::find_if(std::begin(keys), std::end(keys), [&](const auto& entry) { return entry.first == domain; })
        ->second;
}

ZelmarStore::WriteScheduler ZelmarStore::defaultWriteScheduler(Executor& mainExecutor, Clock& clock) {
    return [&mainExecutor, &clock](Duration delay, std::function<void()> action) -> CancelWrite {
        TaskHandle<void> handle =
            spawn(mainExecutor, runAfterSleeping(&clock, clock.continuousNow() + delay, std::move(action)));
        return [handle] { handle.cancel(); };
    };
}

ZelmarStore::ZelmarStore(Configuration configuration)
    : backend_(std::move(configuration.backend)), defaults_(*backend_),
      writeCoalescingDelay_(configuration.writeCoalescingDelay),
      writeScheduler_(std::move(configuration.writeScheduler)), homeFolder_(std::move(configuration.homeFolder)),
      persistsFirstLaunchCompletion_(configuration.persistsFirstLaunchCompletion.value_or(true)),
      applicationExclusionIdentityResolver_(std::move(configuration.applicationExclusionIdentityResolver)),
      lifetime_(std::make_shared<ZelmarStore*>(this)) {}

ZelmarStore::~ZelmarStore() {
    if (cancelPendingWrite_) {
        cancelPendingWrite_();
    }
}

std::unique_ptr<ZelmarStore> ZelmarStore::load(Configuration configuration) {
    const bool allowsDockMaterials = configuration.allowsDockMaterials;
    std::unique_ptr<ZelmarStore> store(new ZelmarStore(std::move(configuration)));
    DefaultsBackend& backend = *store->backend_;
    const NestedDefaults& defaults = store->defaults_;
    StoredRoots roots = StoredRoots::read(defaults);
    backend.performBatch([&] { roots.writeChanged(defaults, migrateFolderContentsSort(roots)); });
    backend.performBatch([&] { roots.writeChanged(defaults, migrateStoredSettings(defaults, roots)); });
    store->isFirstLaunch_ = decodedValue<bool>(defaults, kFirstLaunchKey, "Bool").value_or(true);
    store->isLoading_ = true;
    store->readStoredSettings(roots);
    store->normalizeDockStyleMaterials(allowsDockMaterials);
    store->isLoading_ = false;
    return store;
}

void ZelmarStore::readStoredSettings(StoredRoots& roots) {
    setGlobal(
        decodedValue<GlobalSettings>(defaults_, key(Domain::global), "GlobalSettings").value_or(GlobalSettings{}));
    readEntries(Domain::displays, displayRecords_, "DisplayRecord", roots);
    readEntries(Domain::palettes, palettes_, "PaletteConfiguration", roots);
    readEntries(Domain::paletteTemplates, paletteTemplates_, "PaletteTemplate", roots);
    readEntries(Domain::appearancePresets, appearancePresets_, "AppearancePreset", roots);
    readEntries(Domain::itemCustomizations, itemCustomizations_, "ItemCustomization", roots);
}

template <typename R>
void ZelmarStore::readEntries(Domain domain, Observed<std::vector<R>>& property, std::string_view type,
                              StoredRoots& roots) {
    const KeyPath keyPath{std::string(key(domain))};
    const bool migrated = roots.values.contains(keyPath.front());
    std::optional<PlistValue> stored = migrated ? roots.take(keyPath.front()) : defaults_.value(keyPath);
    DecodedEntries<R> decoded = decodeStoredEntries<R>(stored, keyPath, type);
    if (domain == Domain::displays || domain == Domain::palettes) {
        sortByIdText(decoded.records);
    }
    unreadableEntries_[domain] = std::move(decoded.unreadable);
    property.set(std::move(decoded.records));
}

void ZelmarStore::setGlobal(GlobalSettings global) {
    GlobalSettings previous = global_.get();
    global_.set(std::move(global));
    didSetGlobal(previous);
}

void ZelmarStore::markDirty(const DomainSet& domains) {
    if (isLoading_) {
        return;
    }
    dirtyDomains_.insert(domains.begin(), domains.end());
    if (cancelPendingWrite_) {
        cancelPendingWrite_();
    }
    if (!writeScheduler_) {
        return;
    }
    const std::weak_ptr<ZelmarStore*> weak = lifetime_;
    cancelPendingWrite_ = writeScheduler_(writeCoalescingDelay_, [weak] {
        if (const auto store = weak.lock()) {
            (*store)->runScheduledWrite();
        }
    });
}

void ZelmarStore::runScheduledWrite() {
    cancelPendingWrite_ = nullptr;
    writeDirtyDomainsInBatch();
}

void ZelmarStore::flushPendingWrites() {
    if (cancelPendingWrite_) {
        cancelPendingWrite_();
        cancelPendingWrite_ = nullptr;
    }
    writeDirtyDomainsInBatch();
}

void ZelmarStore::writeDirtyDomainsInBatch() {
    // A domain that could not be written whole stays dirty, so its next write tries again.
    DomainSet incomplete;
    backend_->performBatch([&] {
        for (const Domain domain : writeOrder) {
            if (dirtyDomains_.contains(domain) && !writeDomainReportingCompleteness(domain)) {
                incomplete.insert(domain);
            }
        }
    });
    dirtyDomains_ = std::move(incomplete);
}

void ZelmarStore::writeDomain(Domain domain) {
    writeDomainReportingCompleteness(domain);
}

bool ZelmarStore::writeDomainReportingCompleteness(Domain domain) {
    switch (domain) {
    case Domain::global: {
        const KeyPath keyPath{std::string(key(domain))};
        auto value = stored_entries_detail::storableValue([&] { return encodePlist(global_.get()); }, "GlobalSettings",
                                                          joinedKeyPath(keyPath));
        if (value) {
            defaults_.setValue(std::move(*value), keyPath);
        }
        return value.has_value();
    }
    case Domain::displays:
        return writeEntries(domain, displayRecords_, "DisplayRecord");
    case Domain::palettes:
        return writeEntries(domain, palettes_, "PaletteConfiguration");
    case Domain::appearancePresets:
        return writeEntries(domain, appearancePresets_, "AppearancePreset");
    case Domain::paletteTemplates:
        return writeEntries(domain, paletteTemplates_, "PaletteTemplate");
    case Domain::itemCustomizations:
        return writeEntries(domain, itemCustomizations_, "ItemCustomization");
    }
    return true;
}

template <typename R>
bool ZelmarStore::writeEntries(Domain domain, const Observed<std::vector<R>>& property, std::string_view type) {
    const KeyPath keyPath{std::string(key(domain))};
    const auto found = unreadableEntries_.find(domain);
    static const RetainedEntries none;
    EncodedEntries encoded = encodeStoredEntries(
        property.get(), [&] { return defaults_.value(keyPath); },
        found == unreadableEntries_.end() ? none : found->second, keyPath, type);
    defaults_.setValue(PlistValue(std::move(encoded.entries)), keyPath);
    return encoded.isComplete;
}

void ZelmarStore::writeValue(std::optional<bool> value, const KeyPath& keyPath) {
    defaults_.setValue(value ? std::optional<PlistValue>(PlistValue(*value)) : std::nullopt, keyPath);
}

} // namespace zelmar
