#include "running/monitor/identity/application_identity_index.h"

#include "running/monitor/monitor_map_operations.h"

namespace zelmar {

ApplicationIdentityIndex
ApplicationIdentityIndex::build(const std::vector<platform::RunningApplicationRef>& applications) {
    ApplicationIdentityIndex index;
    for (const platform::RunningApplicationRef& application : applications) {
        if (application) {
            index.identifierForApplication(application);
        }
    }
    return index;
}

std::optional<Uuid>
ApplicationIdentityIndex::identifierOfApplication(const platform::RunningApplication& application) const {
    if (auto found = entries_.find(&application); found != entries_.end()) {
        return found->second.identifier;
    }
    for (const auto& [object, entry] : entries_) {
        if (platform::isSameApplication(*entry.application, application)) {
            return entry.identifier;
        }
    }
    return std::nullopt;
}

Uuid ApplicationIdentityIndex::identifierForApplication(const platform::RunningApplicationRef& application) {
    if (auto found = entries_.find(application.get()); found != entries_.end()) {
        return found->second.identifier;
    }
    Uuid identifier = identifierOfApplication(*application).value_or(Uuid::random());
    entries_.emplace(application.get(), Entry{application, identifier});
    return identifier;
}

void ApplicationIdentityIndex::retainApplications(const std::unordered_set<ApplicationObjectIdentity>& objects) {
    keepEntriesWithKeysIn(entries_, objects);
}

} // namespace zelmar
