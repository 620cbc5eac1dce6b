#pragma once

// ApplicationIdentityIndex: gives every workspace application object a UUID that stays the same
// while the object lives in the index. Main thread only.
//
// - Entries are keyed by object identity and hold their object strongly, so a key never dangles.
// - An object has at most one entry. An object met for the first time that equals an indexed one
//   (platform::isSameApplication) takes that one's identifier, so two records of one process share
//   an identifier.
// - The common lookup is one map probe; the scan by equality runs only for objects without entry.

#include "foundation/uuid.h"
#include "platform/apps/running_applications.h"
#include "running/monitor/monitor_records.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelmar {

class ApplicationIdentityIndex {
public:
    struct Entry {
        platform::RunningApplicationRef application;
        Uuid identifier;
    };

    ApplicationIdentityIndex() = default;
    // An object listed twice gets one entry; equal objects share one identifier.
    static ApplicationIdentityIndex build(const std::vector<platform::RunningApplicationRef>& applications);

    std::optional<Uuid> identifierOfApplication(const platform::RunningApplication& application) const;
    // Stores an entry when the object has none yet.
    Uuid identifierForApplication(const platform::RunningApplicationRef& application);
    // Drops every entry whose object is not in `objects`.
    void retainApplications(const std::unordered_set<ApplicationObjectIdentity>& objects);

    std::size_t size() const { return entries_.size(); }
    bool contains(ApplicationObjectIdentity object) const { return entries_.contains(object); }

private:
    std::unordered_map<ApplicationObjectIdentity, Entry> entries_;
};

} // namespace zelmar
