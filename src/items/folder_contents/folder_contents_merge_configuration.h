#pragma once

// FolderContentsMergeConfiguration: folders shown as one folder made of several on disk. A rule
// maps presented folders to ordered source folders; candidate paths name items to check against
// the system's hidden-by-system marker. Plain immutable values, safe from any thread.
//
// - Built only through `make`, which checks every path before any rule: each is absolute and free
//   of NUL; then every rule has presented and source paths; then no presented folder is claimed
//   twice. Paths are compared standardized ("." and ".." removed), never resolved.
// - `sourceURLs` is never empty: a folder without a rule is its own one source. A presented folder
//   reached through a symbolic link still finds its rule.
// - `readMergedFolder` lists the sources in order with `readSource`. The first source is required;
//   a later one that does not exist is skipped (one debug line); any other failure fails the read.
//   The first of two same items wins, and two presented folders of one rule count as one item.
//   A candidate the marker hides is left out; a failing check keeps it. Cancellation is checked
//   before each source and each entry, and always fails with the cancellation error. Sources hand
//   their entries over in batches; what the merged folder takes of each is passed on at once, so
//   the batches passed on, joined, are the merged result.
// - `loadFromResource` never fails: a missing or damaged resource is logged and gives the empty
//   configuration.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "items/folder_contents/folder_contents_entry_batches.h"
#include "model/items/folder_contents_entry.h"

namespace zelmar {

class FolderContentsMergeConfiguration {
public:
    struct Rule {
        std::vector<std::string> presentedPaths;
        std::vector<std::string> sourcePaths;
    };
    struct ConfigurationError {
        enum class Kind { emptyRule, invalidPath, duplicatePresentation };
        Kind kind = Kind::emptyRule;
        std::size_t index = 0;
        std::string path;

        Error error() const;
        bool operator==(const ConfigurationError&) const = default;
    };
    using SourcesByPresentedPath = std::map<std::string, std::vector<Url>>;
    // Hands every entry of one source to the batches, in listing order.
    using ReadSource = std::function<Expected<void, Error>(const Url& source, const FolderContentsEntryBatches&)>;
    // Whether the system hides the item; may fail.
    using HiddenPredicate = std::function<Expected<bool, Error>(const Url&)>;

    static Expected<FolderContentsMergeConfiguration, ConfigurationError>
    make(const std::vector<Rule>& rules, const std::vector<std::string>& visibilityCandidatePaths);
    // The property list of the resource ("rules", "visibilityCandidatePaths").
    static Expected<FolderContentsMergeConfiguration, Error> decode(const Bytes& propertyList);
    static FolderContentsMergeConfiguration loadFromResource(const std::optional<std::string>& resourcePath,
                                                             const std::function<Expected<Bytes, Error>()>& read);
    static FolderContentsMergeConfiguration empty() { return {}; }

    const SourcesByPresentedPath& sourcesByPresentedPath() const { return sourcesByPresentedPath_; }
    const std::set<std::string>& visibilityCandidatePaths() const { return visibilityCandidatePaths_; }

    // `resolvingSymlinks` gives the path with its links resolved.
    std::vector<Url> sourceURLs(const Url& folder,
                                const std::function<std::string(const std::string&)>& resolvingSymlinks) const;

    // The entries of `folder` read from its sources, in source order and listing order.
    Expected<std::vector<FolderContentsEntry>, Error>
    readMergedFolder(const Url& folder, const std::vector<Url>& sources, const HiddenPredicate& isHidden,
                     const ReadSource& readSource, const FolderContentsEntryBatches& onBatch = {}) const;

private:
    FolderContentsMergeConfiguration() = default;
    // False for a candidate the marker hides; sets `cancelled` when the check was cancelled.
    bool isShown(const FolderContentsEntry& entry, const HiddenPredicate& isHidden, bool& cancelled) const;
    // Two presented folders of one rule are one item.
    Url mergeKey(const FolderContentsEntry& entry) const;

    SourcesByPresentedPath sourcesByPresentedPath_;
    std::set<std::string> visibilityCandidatePaths_;
};

} // namespace zelmar
