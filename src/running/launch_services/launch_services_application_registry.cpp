#include "running/launch_services/launch_services_application_registry.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"

#include <utility>

namespace zelmar {

namespace {

using Record = LaunchServicesRunningApplicationRecord;

} // namespace

std::unique_ptr<LaunchServicesApplicationRegistry> LaunchServicesApplicationRegistry::create(Services& services,
                                                                                             Executor& mainQueue) {
    std::optional<LaunchServicesBinding> binding = LaunchServicesBinding::load(services);
    if (!binding) {
        return nullptr;
    }
    return std::unique_ptr<LaunchServicesApplicationRegistry>(
        new LaunchServicesApplicationRegistry(mainQueue, std::move(*binding)));
}

LaunchServicesApplicationRegistry::LaunchServicesApplicationRegistry(Executor& mainQueue, LaunchServicesBinding binding)
    : binding_(std::move(binding)), reader_(binding_), notifications_(binding_, mainQueue) {}

std::optional<std::vector<LaunchServicesRunningApplicationRecord>> LaunchServicesApplicationRegistry::snapshot() {
    const Signposter signposter(Loggers::app);
    const SignpostIntervalState interval = signposter.beginInterval("LaunchServices snapshot");
    struct EndInterval {
        const Signposter& signposter;
        const SignpostIntervalState& interval;
        ~EndInterval() { signposter.endInterval("LaunchServices snapshot", interval); }
    } endInterval{signposter, interval};

    std::optional<LaunchServicesSnapshotReader::Read> read = reader_.read();
    if (!read) {
        return std::nullopt;
    }
    LaunchServicesApplicationRecordCache::Update update =
        recordCache_.update(read->running, read->exited, read->metadata);
    logUpdate(update);
    return std::move(update.records);
}

bool LaunchServicesApplicationRegistry::startObservingChanges(ChangeHandler handler) {
    return notifications_.start(std::move(handler));
}

void LaunchServicesApplicationRegistry::stopObservingChanges() {
    notifications_.stop();
    recordCache_.reset();
}

void LaunchServicesApplicationRegistry::logUpdate(const LaunchServicesApplicationRecordCache::Update& update) const {
    for (const LaunchServicesApplicationRecordCache::FailureDiagnostic& diagnostic : update.diagnostics) {
        const bool quiet =
            diagnostic.isUnrepresentedExit &&
            std::holds_alternative<LaunchServicesApplicationMetadataFailure::CopyFailed>(diagnostic.failure.reason);
        Loggers::app.log(quiet ? LogLevel::debug : LogLevel::error, "%{public}s", diagnostic.message());
    }
    for (const Record& record : update.recovered) {
        Loggers::app.log("Recovered private LaunchServices metadata for bundle %{public}s, name %{public}s, recorded "
                         "PID %{public}d, ASN %{public}u:%{public}u, type %{public}s",
                         record.bundleIdentifier.value_or("unknown"), record.localizedName, record.processIdentifier,
                         record.applicationSerialNumber.highPart, record.applicationSerialNumber.lowPart,
                         record.applicationType.description());
    }
}

} // namespace zelmar
