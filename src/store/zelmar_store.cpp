#include "store/zelmar_store.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"
#include "store/stored_entries.h"
#include "store/stored_settings_migrations.h"

#include <algorithm>

namespace zelmar {

namespace {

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

} // namespace

void logUndecodableValue(std::string_view typeName, const std::string& pathText, std::string_view error) {
    Loggers::storage.error("Could not decode %{public}s at %{public}s: %{public}@", typeName, pathText, error);
}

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
      applicationExclusionIdentityResolver_(std::move(configuration.applicationExclusionIdentityResolver)),
      lifetime_(std::make_shared<ZelmarStore*>(this)) {}

ZelmarStore::~ZelmarStore() {
    if (cancelPendingWrite_) {
        cancelPendingWrite_();
    }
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
