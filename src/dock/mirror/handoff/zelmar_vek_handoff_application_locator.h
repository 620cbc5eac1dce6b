#pragma once

// ZelmarVekHandoffApplicationLocator: the file-system side of the Handoff application discovery.
// It walks the application folders and collects, for every application bundle, each name a user
// may see it under (its file name, its localized name, its display and bundle names and their
// translations into the preferred languages); it reads a bundle's information dictionary and
// bundle identifier afresh, and asks the workspace for an application by name.
// - The walk stays bounded: packages are never entered, hidden entries are skipped, folders at
//   the depth limit are not entered, a folder beyond the entry limit gives no candidates, a folder
//   reached twice (through a link) is walked once, and cancellation is checked before every entry.
// - Nothing fails as a whole: every problem is a log line and a skipped entry or absent answer.
// Keeps no state; synchronous, on the discovery's queue.

#include "dock/mirror/handoff/handoff_application_candidate.h"

#include "platform/apps/application_names.h"
#include "platform/files/file_metadata.h"
#include "platform/files/file_system.h"

#include "foundation/plist/plist_value.h"
#include "foundation/url.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class ZelmarVekHandoffApplicationLocator {
public:
    static constexpr std::size_t entryLimit = 4096;
    static constexpr std::size_t depthLimit = 4;

    ZelmarVekHandoffApplicationLocator(std::shared_ptr<const platform::FileSystem> fileSystem,
                                       std::shared_ptr<const platform::FileMetadata> fileMetadata,
                                       std::shared_ptr<const platform::ApplicationNames> applicationNames)
        : fileSystem_(std::move(fileSystem)), fileMetadata_(std::move(fileMetadata)),
          applicationNames_(std::move(applicationNames)) {}

    std::vector<HandoffApplicationCandidate> candidates(const std::vector<Url>& roots,
                                                        const std::vector<std::string>& languages,
                                                        std::size_t entries = entryLimit,
                                                        std::size_t depth = depthLimit) const;
    std::optional<HandoffApplicationCandidate> candidate(const Url& bundle,
                                                         const std::optional<std::string>& localizedName,
                                                         const std::vector<std::string>& languages) const;
    std::optional<PlistDictionary> infoDictionary(const Url& bundle) const;
    std::optional<std::string> bundleIdentifier(const Url& bundle) const;
    std::optional<Url> registeredApplication(const std::string& name) const;

private:
    // Walks one folder's entries; false when the walk must end (cancelled, or past the limit).
    bool walk(const Url& folder, std::size_t level, std::size_t depth, std::size_t entries, std::size_t& count,
              const std::vector<std::string>& languages, std::vector<HandoffApplicationCandidate>& found) const;

    std::shared_ptr<const platform::FileSystem> fileSystem_;
    std::shared_ptr<const platform::FileMetadata> fileMetadata_;
    // None on a host that registers no applications.
    std::shared_ptr<const platform::ApplicationNames> applicationNames_;
};

} // namespace zelmar
