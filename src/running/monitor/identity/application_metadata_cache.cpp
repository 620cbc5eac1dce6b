#include "running/monitor/identity/application_metadata_cache.h"

#include <filesystem>
#include <optional>

namespace zelmar {

namespace {

std::optional<Url> fileURL(const std::optional<std::filesystem::path>& path, DirectoryHint hint) {
    return path ? std::optional(Url::fileURL(path->string(), hint)) : std::nullopt;
}

} // namespace

ApplicationMetadata ApplicationMetadataCache::read(const platform::RunningApplicationRef& application,
                                                   platform::Pid processIdentifier) {
    const ApplicationObjectIdentity key = objectIdentity(application);
    if (const auto cached = entries_.find(key);
        cached != entries_.end() && cached->second.processIdentifier == processIdentifier) {
        return cached->second;
    }
    entries_.erase(key);
    ApplicationMetadata metadata{application,
                                 processIdentifier,
                                 application->bundleIdentifier,
                                 application->localizedName,
                                 fileURL(application->bundlePath, DirectoryHint::isDirectory),
                                 fileURL(application->executablePath, DirectoryHint::notDirectory),
                                 application->launchDate};
    // An application that is still starting lacks some of these; it is read again next time.
    if (metadata.bundleIdentifier && metadata.localizedName && metadata.bundleURL && metadata.launchDate) {
        entries_.insert_or_assign(key, metadata);
    }
    return metadata;
}

void ApplicationMetadataCache::retainApplications(const std::unordered_set<ApplicationObjectIdentity>& objects) {
    std::erase_if(entries_, [&](const auto& entry) { return !objects.contains(entry.first); });
}

} // namespace zelmar
