/*
 * Turns a property list of rules into a lookup from presented path to source folders, then uses it
 * to merge several folders into one list. Data passes from bytes through `decode` to `make`, which
 * fills both tables; `loadFromResource` wraps this and falls back to an empty configuration. For a
 * read, the caller first asks `sourceURLs` and passes its answer to `readMergedFolder`. Both
 * tables hold standardized paths, so a lookup must standardize its key in the same way or it
 * misses.
 */
#include "items/folder_contents/folder_contents_merge_configuration.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/async/cancellation.h"
#include "foundation/coding/coding_error.h"
#include "foundation/coding/keyed_decoder.h"
#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"

namespace zelmar {

namespace {

constexpr std::string_view kErrorDomain = "ZelmarVek.FolderContentsMergeConfiguration.ConfigurationError";

Url standardizedFolder(const std::string& path) {
    return Url::fileURL(path, DirectoryHint::isDirectory).standardized();
}

std::string standardizedPath(const std::string& path) {
    return standardizedFolder(path).path();
}

// The empty check must come first, since front() needs a character. "/Library" passes; "Library",
// "~/Library" and "" do not.
bool isValidPath(const std::string& path) {
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos;
}

// Cocoa has two codes for a missing item, one specific to reading, and either may come back from a
// source.
bool isMissingFile(const Error& error) {
    return error.is(ErrorDomain::cocoa, CocoaError::fileReadNoSuchFile) ||
           error.is(ErrorDomain::cocoa, CocoaError::fileNoSuchFile);
}

struct Resource {
    std::vector<FolderContentsMergeConfiguration::Rule> rules;
    std::vector<std::string> visibilityCandidatePaths;

    // "rules" and both lists of each rule are required, and a missing or mistyped one is thrown
    // for `decode` to catch. Absent candidate paths just mean that there are none.
    static Resource decode(KeyedDecoder& decoder) {
        Resource resource;
        const std::vector<PlistValue> rules = decoder.decode<std::vector<PlistValue>>("rules");
        for (const PlistValue& rule : rules) {
            const KeyedDecoder ruleDecoder = KeyedDecoder::forValue(rule, {});
            resource.rules.push_back({ruleDecoder.decode<std::vector<std::string>>("presentedPaths"),
                                      ruleDecoder.decode<std::vector<std::string>>("sourcePaths")});
        }
        resource.visibilityCandidatePaths =
            decoder.decodeIfPresent<std::vector<std::string>>("visibilityCandidatePaths")
                .value_or(std::vector<std::string>{});
        return resource;
    }
};

} // namespace

Error FolderContentsMergeConfiguration::ConfigurationError::error() const {
    std::string payload;
    switch (kind) {
    case Kind::emptyRule:
        payload = "emptyRule(index: " + std::to_string(index) + ")";
        break;
    case Kind::invalidPath:
        payload = "invalidPath(\"" + path + "\")";
        break;
    case Kind::duplicatePresentation:
        payload = "duplicatePresentation(\"" + path + "\")";
        break;
    }
    Error error;
    error.domain = std::string(kErrorDomain);
    // The code is the enumerator's position: emptyRule 0, invalidPath 1, duplicatePresentation 2.
    // Reordering Kind would change the codes reported.
    error.code = static_cast<std::int64_t>(kind);
    error.description = "The operation couldn’t be completed. (" + std::string(kErrorDomain) + "." + payload + ")";
    return error;
}

Expected<FolderContentsMergeConfiguration, FolderContentsMergeConfiguration::ConfigurationError>
FolderContentsMergeConfiguration::make(const std::vector<Rule>& rules,
                                       const std::vector<std::string>& visibilityCandidatePaths) {
    // Pointers into the arguments, which stay unchanged during the call. Their order decides which
    // bad path is reported: rule by rule, presented before source paths, candidates last.
    std::vector<const std::string*> paths;
    for (const Rule& rule : rules) {
        for (const std::string& path : rule.presentedPaths) {
            paths.push_back(&path);
        }
        for (const std::string& path : rule.sourcePaths) {
            paths.push_back(&path);
        }
    }
    for (const std::string& path : visibilityCandidatePaths) {
        paths.push_back(&path);
    }
    // With an empty rule 0 and a path "x" in rule 1, the answer is invalidPath for "x", not
    // emptyRule for 0.
    for (const std::string* path : paths) {
        if (!isValidPath(*path)) {
            return unexpected(ConfigurationError{ConfigurationError::Kind::invalidPath, 0, *path});
        }
    }
    FolderContentsMergeConfiguration configuration;
    for (std::size_t index = 0; index < rules.size(); ++index) {
        const Rule& rule = rules[index];
        if (rule.presentedPaths.empty() || rule.sourcePaths.empty()) {
            return unexpected(ConfigurationError{ConfigurationError::Kind::emptyRule, index, {}});
        }
        std::vector<Url> sources;
        // Repeated sources are dropped and the first position is kept: "/A", "/B", "/A/." becomes
        // /A, /B. Order matters to the reader, which treats the first source differently from the
        // rest.
        std::set<std::string> seen;
        for (const std::string& path : rule.sourcePaths) {
            const Url source = standardizedFolder(path);
            if (seen.insert(source.path()).second) {
                sources.push_back(source);
            }
        }
        for (const std::string& path : rule.presentedPaths) {
            const std::string presented = standardizedPath(path);
            // Here a repeat is an error, even within one rule: "/A" and "/A/." standardize to the
            // same key, and emplace refuses the second.
            if (!configuration.sourcesByPresentedPath_.emplace(presented, sources).second) {
                return unexpected(ConfigurationError{ConfigurationError::Kind::duplicatePresentation, 0, presented});
            }
        }
    }
    for (const std::string& path : visibilityCandidatePaths) {
        configuration.visibilityCandidatePaths_.insert(standardizedPath(path));
    }
    return configuration;
}

Expected<FolderContentsMergeConfiguration, Error> FolderContentsMergeConfiguration::decode(const Bytes& propertyList) {
    const Expected<PlistValue, Error> value = readPlist(propertyList);
    if (!value) {
        return unexpected(value.error());
    }
    Resource resource;
    // Decoding reports failure by throwing, while the steps around it return theirs; all three
    // leave here as a plain Error.
    try {
        resource = decodePlist<Resource>(*value);
    } catch (const DecodingError& error) {
        return unexpected(decodingFailure(error));
    }
    Expected<FolderContentsMergeConfiguration, ConfigurationError> configuration =
        make(resource.rules, resource.visibilityCandidatePaths);
    if (!configuration) {
        return unexpected(configuration.error().error());
    }
    return std::move(*configuration);
}

FolderContentsMergeConfiguration
FolderContentsMergeConfiguration::loadFromResource(const std::optional<std::string>& resourcePath,
                                                   const std::function<Expected<Bytes, Error>()>& read) {
    // `read` may depend on the path, so it must not be called before this check.
    if (!resourcePath) {
        Loggers::items.error("Could not locate the bundled folder contents merge configuration");
        return empty();
    }
    Expected<Bytes, Error> bytes = read();
    Expected<FolderContentsMergeConfiguration, Error> configuration =
        bytes ? decode(*bytes) : Expected<FolderContentsMergeConfiguration, Error>(unexpected(bytes.error()));
    if (!configuration) {
        Loggers::items.error("Could not load folder contents merge configuration at %{public}s: %{public}@",
                             *resourcePath, configuration.error());
        return empty();
    }
    return std::move(*configuration);
}

std::vector<Url> FolderContentsMergeConfiguration::sourceURLs(
    const Url& folder, const std::function<std::string(const std::string&)>& resolvingSymlinks) const {
    // Without rules no folder can match, so the links of an ordinary folder are not resolved for
    // nothing.
    if (folder.isFileURL() && !sourcesByPresentedPath_.empty()) {
        if (const auto found = sourcesByPresentedPath_.find(folder.standardized().path());
            found != sourcesByPresentedPath_.end()) {
            return found->second;
        }
        if (resolvingSymlinks) {
            // Tried only after the plain lookup misses. If "/L" links to a presented "/P", "/L" is
            // not found but its resolved path is. The keys themselves are not resolved, so a rule
            // that names a link is matched by the first lookup.
            if (const auto found = sourcesByPresentedPath_.find(standardizedPath(resolvingSymlinks(folder.path())));
                found != sourcesByPresentedPath_.end()) {
                return found->second;
            }
        }
    }
    return {folder};
}

Expected<std::vector<FolderContentsEntry>, Error>
FolderContentsMergeConfiguration::readMergedFolder(const Url& folder, const std::vector<Url>& sources,
                                                   const HiddenPredicate& isHidden, const ReadSource& readSource,
                                                   const FolderContentsEntryBatches& onBatch) const {
    if (currentTaskIsCancelled()) {
        return unexpected(Error::cancelled());
    }
    std::vector<FolderContentsEntry> result;
    std::unordered_set<Url> seen;
    // Batch callbacks return nothing, so this flag is how `merge` and `isShown` tell the loop
    // below to stop.
    bool cancelled = false;
    // Takes what the merged folder shows of one batch of a source.
    const auto merge = [&](std::vector<FolderContentsEntry> batch) {
        const std::size_t firstTaken = result.size();
        for (FolderContentsEntry& entry : batch) {
            if (cancelled || currentTaskIsCancelled()) {
                cancelled = true;
                return;
            }
            // Visibility is tested before the key is recorded, so a hidden entry does not block a
            // later one with the same key.
            if (isShown(entry, isHidden, cancelled) && seen.insert(mergeKey(entry)).second) {
                result.push_back(std::move(entry));
            }
        }
        // The receiver gets a copy because `result` keeps the entries for the final answer. If 64
        // entries arrive and 60 are taken, 60 are passed on; if none are taken, there is no call.
        if (onBatch && result.size() > firstTaken && !cancelled) {
            onBatch(std::vector<FolderContentsEntry>(result.begin() + static_cast<std::ptrdiff_t>(firstTaken),
                                                     result.end()));
        }
    };
    for (std::size_t index = 0; index < sources.size(); ++index) {
        const Url& source = sources[index];
        if (currentTaskIsCancelled()) {
            return unexpected(Error::cancelled());
        }
        const Expected<void, Error> read = readSource(source, merge);
        // Checked before the source's own result: a source may report success although `merge` had
        // already begun to drop its entries.
        if (cancelled) {
            return unexpected(Error::cancelled());
        }
        if (!read) {
            if (isCancellation(read.error())) {
                return unexpected(Error::cancelled());
            }
            if (index >= 1 && isMissingFile(read.error())) {
                Loggers::items.debug("Skipping missing optional folder contents source %{public}s for %{public}s: "
                                     "%{public}@",
                                     source.path(), folder.path(), read.error());
                continue;
            }
            Loggers::items.error("Could not read folder contents source %{public}s for %{public}s: %{public}@",
                                 source.path(), folder.path(), read.error());
            // Batches passed on earlier are not taken back, so a receiver must be ready for a
            // failure after it has shown rows.
            return unexpected(read.error());
        }
    }
    // Catches a cancellation that came after the last entry, when no further check in the loop
    // would see it.
    if (currentTaskIsCancelled()) {
        return unexpected(Error::cancelled());
    }
    return result;
}

bool FolderContentsMergeConfiguration::isShown(const FolderContentsEntry& entry, const HiddenPredicate& isHidden,
                                               bool& cancelled) const {
    // The predicate is asked about candidate paths alone; other entries are shown without a check.
    if (!entry.url.isFileURL() || !isHidden || !visibilityCandidatePaths_.contains(entry.url.standardized().path())) {
        return true;
    }
    const Expected<bool, Error> hidden = isHidden(entry.url);
    // False here does not mean hidden. The caller has to look at `cancelled` to tell the two
    // apart.
    if (!hidden && isCancellation(hidden.error())) {
        cancelled = true;
        return false;
    }
    if (!hidden) {
        Loggers::items.error("Could not check Finder visibility for %{public}s: %{public}@", entry.url.path(),
                             hidden.error());
        return true;
    }
    return !*hidden;
}

// With presented "/A" and "/B" and sources "/S", "/T", directories /A and /B both get the key /S,
// so only the first one listed is kept; an entry for /S itself would collide with them too.
// Entries that are not directories keep their own path, even where a rule names it.
Url FolderContentsMergeConfiguration::mergeKey(const FolderContentsEntry& entry) const {
    const Url standardized = entry.url.standardized();
    if (entry.isDirectory) {
        if (const auto rule = sourcesByPresentedPath_.find(standardized.path());
            rule != sourcesByPresentedPath_.end() && !rule->second.empty()) {
            return rule->second.front();
        }
    }
    return standardized;
}

} // namespace zelmar
