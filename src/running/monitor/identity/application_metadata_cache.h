#pragma once

// ApplicationMetadataCache: what the workspace said about each application object, read once and
// kept while it stays true. Main thread only.
//
// - `read` answers the cached metadata of an object when it was read with the same process
//   identifier; otherwise it reads the object again. Only complete metadata (bundle identifier,
//   name, bundle location and launch date) is kept: an application that is still starting lacks
//   some of these and is read again next time.
// - Entries are keyed by object identity and hold their object, so a key never dangles.

#include "platform/apps/running_applications.h"
#include "running/monitor/monitor_records.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace zelmar {

class ApplicationMetadataCache {
public:
    ApplicationMetadata read(const platform::RunningApplicationRef& application, platform::Pid processIdentifier);
    void forget(const platform::RunningApplicationRef& application) { entries_.erase(objectIdentity(application)); }
    // Drops every entry whose object is not in `objects`.
    void retainApplications(const std::unordered_set<ApplicationObjectIdentity>& objects);
    void clear() { entries_.clear(); }

    std::size_t size() const { return entries_.size(); }
    bool contains(const platform::RunningApplicationRef& application) const {
        return entries_.contains(objectIdentity(application));
    }

private:
    std::unordered_map<ApplicationObjectIdentity, ApplicationMetadata> entries_;
};

} // namespace zelmar
