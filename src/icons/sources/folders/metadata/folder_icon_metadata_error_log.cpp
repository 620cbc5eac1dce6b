/*
 * Answers each reported failure with a flag that tells whether to log it, by looking for it in a
 * bounded memory of earlier failures. The key joins the standardized path, the attribute and the
 * folder's dates, so a change of either date makes the same failure count as new. A hash set finds
 * repeats, while a vector beside it keeps the order of arrival and is reused as a ring once full.
 * Both hold the same keys and change together under the lock.
 */
#include "icons/sources/folders/metadata/folder_icon_metadata_error_log.h"

#include "icons/sources/standardized_path.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::size_t hashTime(const std::optional<platform::FileTime>& time) {
    if (!time) {
        return 0x51ed;
    }
    std::size_t seed = std::hash<std::int64_t>{}(time->seconds);
    combine(seed, std::hash<std::int64_t>{}(time->nanoseconds));
    return seed;
}

} // namespace

std::size_t FolderIconMetadataErrorLog::KeyHash::operator()(const Key& key) const {
    std::size_t seed = std::hash<std::string>{}(key.path);
    combine(seed, std::hash<std::string>{}(key.attribute));
    combine(seed, hashTime(key.dates.content));
    combine(seed, hashTime(key.dates.attributes));
    return seed;
}

// A capacity of at least 1 keeps the remainder in metadataError from dividing by zero.
FolderIconMetadataErrorLog::FolderIconMetadataErrorLog(DatesReader modificationDates, std::int64_t capacity)
    : modificationDates_(std::move(modificationDates)), capacity_(std::max<std::int64_t>(capacity, 1)) {}

FolderIconMetadataErrorLog::DatesReader
FolderIconMetadataErrorLog::readModificationDates(std::shared_ptr<const platform::FileSystem> files) {
    return [files = std::move(files)](const Url& url) -> Expected<ModificationDates, Error> {
        Expected<platform::FileStatus, Error> status = files->stat(url.path(), platform::StatLinks::follow);
        if (!status) {
            return unexpected(status.error());
        }
        return ModificationDates{status->modification, status->change};
    };
}

FolderIconMetadataError FolderIconMetadataErrorLog::metadataError(const Error& error, const Url& url,
                                                                  const std::string& attribute) {
    // Reading the dates can reach the file system, so it is done before taking the lock.
    Expected<ModificationDates, Error> dates = modificationDates_(url);
    if (!dates) {
        Loggers::items.error("Could not read folder modification dates at %{public}s while reporting attribute "
                             "%{public}s failure %{public}s: %{public}s",
                             url.path(), attribute, error.debugDescription(), dates.error().debugDescription());
        return {error, true};
    }
    if (!dates->content && !dates->attributes) {
        return {error, true};
    }
    Key key{standardizedPath(url), attribute, *dates};
    const std::lock_guard lock(mutex_);
    if (keys_.contains(key)) {
        return {error, false};
    }
    if (static_cast<std::int64_t>(order_.size()) >= capacity_) {
        // Once full, nextEviction_ marks the oldest key. With capacity 3 and keys 1, 2, 3 stored,
        // key 4 replaces key 1 in slot 0 and the index moves to 1, making key 2 next. The old key
        // must leave the set before its slot is overwritten.
        Key& slot = order_[static_cast<std::size_t>(nextEviction_)];
        keys_.erase(slot);
        slot = key;
        nextEviction_ = (nextEviction_ + 1) % capacity_;
    } else {
        order_.push_back(key);
    }
    keys_.insert(std::move(key));
    return {error, true};
}

} // namespace zelmar
