#include "platform/sim/system/preferences/world_prefs.h"

#include "platform/linux/preferences/preference_file.h"
#include "platform/sim/world.h"

#include "foundation/atomic_file.h"

namespace zelmar::platform::sim {

namespace {

// The other processes stand in for the system's preferences daemon, which writes a file whole but
// does not wait for the disk each time: a start that writes the Dock's and the Finder's records
// waited on four flushes before it was ready. Readers still never see a file half written.
AtomicWriteOptions othersWriteOptions() {
    AtomicWriteOptions options;
    options.flush = AtomicWriteOptions::Flush::none;
    return options;
}

} // namespace

WorldPreferences::WorldPreferences(World& world, std::filesystem::path folder, Executor* writer,
                                   PlistReadHelpers readers)
    : world_(world), folder_(std::move(folder)),
      store_(std::make_unique<linux_host::FilePreferences>(folder_, world.mainExecutor(), AtomicWriteOptions{}, writer,
                                                           readers)),
      others_(std::make_unique<linux_host::FilePreferences>(folder_, world.mainExecutor(), othersWriteOptions())) {}

void WorldPreferences::setExternal(std::string_view domain, std::string_view key, std::optional<PlistValue> value) {
    ExternalValues values;
    values.emplace_back(std::string(key), std::move(value));
    setExternal(domain, std::move(values));
}

void WorldPreferences::setExternal(std::string_view domain, ExternalValues values) {
    const std::shared_ptr<PreferenceDomain> target = others_->domain(domain);
    static_cast<void>(target->synchronize());
    target->performBatch([&] {
        for (auto& [key, value] : values) {
            target->setValue(key, std::move(value));
        }
    });
    store_->refreshFromStorage();
}

PlistDictionary WorldPreferences::readExternal(std::string_view domain) {
    const std::shared_ptr<PreferenceDomain> source = others_->domain(domain);
    static_cast<void>(source->synchronize());
    return source->copyAll().value_or(PlistDictionary());
}

void WorldPreferences::failSynchronize(std::string_view domain, int times) {
    world_.faults()
        .on("Preferences.synchronize", std::string(domain))
        .fail(Error::cocoa(CocoaError::fileWriteUnknown, "Could not synchronize " + std::string(domain)))
        .times(times);
}

void WorldPreferences::dropWrites(std::string_view domain) {
    world_.faults().on("Preferences.setValue", std::string(domain)).drop().always();
}

void WorldPreferences::makeUnreadable(std::string_view domain) {
    const linux_host::PreferenceFile file(folder_, domain);
    static_cast<void>(writeFileAtomically(file.path(), bytesFromString("damaged: not a property list")));
    store_->refreshFromStorage();
}

void WorldPreferences::suiteUnavailable(std::string name) {
    unavailableSuites_.insert(std::move(name));
}

} // namespace zelmar::platform::sim
