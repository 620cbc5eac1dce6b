#pragma once

// FolderIconMetadataErrorLog: decides whether a failure to read one piece of a folder's icon
// metadata is worth a log line. A failure is new the first time it is seen and stays known while
// the folder's standardized path, the attribute read and the folder's two modification dates stay
// the same; the last 1024 distinct failures are remembered, the oldest first out (a repeat does not
// refresh its place). A folder whose dates cannot be read, or has neither, is always new. Safe from
// any thread: the history is under a lock held only for its set and list updates.

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "platform/files/file_system.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace zelmar {

// A failure to read folder icon metadata, with the log's decision on whether to log it.
struct FolderIconMetadataError {
    Error underlyingError;
    bool shouldLog = true;

    // The wrapped error's.
    std::string description() const { return underlyingError.debugDescription(); }
};

class FolderIconMetadataErrorLog {
public:
    struct ModificationDates {
        std::optional<platform::FileTime> content;
        std::optional<platform::FileTime> attributes;
        bool operator==(const ModificationDates&) const = default;
    };
    struct Key {
        std::string path;
        std::string attribute;
        ModificationDates dates;
        bool operator==(const Key&) const = default;
    };
    using DatesReader = std::function<Expected<ModificationDates, Error>(const Url&)>;

    static constexpr std::int64_t kCapacity = 1024;

    explicit FolderIconMetadataErrorLog(DatesReader modificationDates, std::int64_t capacity = kCapacity);

    // The dates as the file system has them now: the content and the status change times.
    static DatesReader readModificationDates(std::shared_ptr<const platform::FileSystem> files);

    FolderIconMetadataError metadataError(const Error& error, const Url& url, const std::string& attribute);

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    DatesReader modificationDates_;
    std::int64_t capacity_;
    std::mutex mutex_;
    std::unordered_set<Key, KeyHash> keys_;
    std::vector<Key> order_;
    std::int64_t nextEviction_ = 0;
};

} // namespace zelmar
