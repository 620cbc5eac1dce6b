#pragma once

// CustomAppIdentifierFollower: follows the custom application identifier reads of app items whose
// resolution ended before the read did, and reports each identifier once it is final.
//
// - An item is followed through the cache entry it resolved with, and only while the cache still
//   hands out that entry for it: a replaced entry is never reported.
// - A completed read is reported at once; an unfinished one that has started (timed out, say) is
//   awaited; one not yet started is left alone. At most one read is awaited per item, and
//   following the same entry again keeps the one awaited.
// - Tasks hold the follower weakly; `cancelAll` and destroying it cancel them.
// Main thread only.

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/uuid.h"
#include "items/customization/identity/application_custom_app_identifier_cache.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class CustomAppIdentifierFollower : public std::enable_shared_from_this<CustomAppIdentifierFollower> {
public:
    using Entry = ApplicationCustomAppIdentifierCache::Entry;
    // The entry the cache hands out for the item now, or null.
    using CurrentEntry = std::function<std::shared_ptr<Entry>(const Uuid& itemID)>;
    using IdentifierRead = std::function<void(const std::optional<std::string>& identifier, const Uuid& itemID)>;

    static std::shared_ptr<CustomAppIdentifierFollower> create(Executor& main, CurrentEntry currentEntry,
                                                               IdentifierRead onIdentifierRead);
    ~CustomAppIdentifierFollower() { cancelAll(); }
    CustomAppIdentifierFollower(const CustomAppIdentifierFollower&) = delete;
    CustomAppIdentifierFollower& operator=(const CustomAppIdentifierFollower&) = delete;

    // The item's resolution ended with `entry`.
    void follow(const Uuid& itemID, const std::shared_ptr<Entry>& entry);
    void cancelAll();

    std::size_t followedCount() const { return observations_.size(); }

private:
    struct Observation {
        std::shared_ptr<Entry> entry;
        TaskHandle<void> task;
    };

    CustomAppIdentifierFollower(Executor& main, CurrentEntry currentEntry, IdentifierRead onIdentifierRead)
        : main_(main), currentEntry_(std::move(currentEntry)), onIdentifierRead_(std::move(onIdentifierRead)) {}

    static Task<void> observe(std::weak_ptr<CustomAppIdentifierFollower> weak, Uuid itemID,
                              std::shared_ptr<Entry> entry);

    Executor& main_;
    CurrentEntry currentEntry_;
    IdentifierRead onIdentifierRead_;
    std::map<Uuid, Observation> observations_;
};

} // namespace zelmar
