#pragma once

// ZelmarVekICloudFolderLabels: the label colour of iCloud folders, which carry it only through their
// Finder tags. A folder's "com.apple.metadata:_kMDItemUserTags" attribute lists tag names (each
// optionally with a stored label number, "name\n<digit>"); the Finder tag registry gives each name
// its colour. The last tag with a non-zero colour decides.
//
// - `applyLabel` remembers a plain folder's tags and resolved label, and answers the metadata to
//   draw with; `labelNumberForFolder` answers the remembered label (absent without tag colours).
// - When the registry's definitions change, the remembered folders whose label changed are reported
//   through `didChange`, once per change.
// - `retainFolders` prunes; pruning to nothing, `reset` and destruction stop and drop the registry,
//   which the next `applyLabel` makes again. A registry that could not be made is not asked for
//   again until then.
// - The object is main-thread only; the static readers and `resolveLabelNumber` touch no shared
//   state and serve the work queues too.
//
// On this system an item is in iCloud when it lies in the user's iCloud Drive folder,
// "~/Library/Mobile Documents".

#include "icons/sources/folders/metadata/folder_icon_metadata.h"
#include "icons/sources/tags/finder_tag_registry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

inline constexpr const char* kUserTagsAttribute = "com.apple.metadata:_kMDItemUserTags";

class ZelmarVekICloudFolderLabels : public std::enable_shared_from_this<ZelmarVekICloudFolderLabels> {
public:
    struct Tag {
        std::string name;
        std::int64_t storedLabelNumber = 0;
        bool operator==(const Tag&) const = default;
    };
    using Tags = std::vector<Tag>;
    using MetadataProvider = std::function<Expected<FolderIconMetadata, FolderIconMetadataError>(const Url&)>;
    using ICloudItemCheck = std::function<Expected<bool, Error>(const Url&)>;
    using TagsProvider = std::function<Expected<Tags, FolderIconMetadataError>(const Url&)>;

    static std::shared_ptr<ZelmarVekICloudFolderLabels>
    create(std::function<std::shared_ptr<ZelmarVekFinderTagRegistryReading>()> makeRegistry);
    ~ZelmarVekICloudFolderLabels();

    // Whether the item lies in the iCloud Drive folder of the home folder given.
    static bool isICloudItem(const Url& url, const std::string& homeDirectory);
    static Expected<Tag, Error> parseTag(std::string_view raw);
    // The tags of an attribute's bytes: a property list whose root is an array of tag strings.
    static Expected<Tags, Error> parseTags(const Bytes& bytes);
    static Expected<Tags, FolderIconMetadataError>
    readTags(const Url& url, const platform::ExtendedAttributes& attributes, FolderIconMetadataErrorLog& errorLog);
    static std::optional<std::int64_t> resolveLabelNumber(const Tags& tags,
                                                          const std::optional<FinderTagColors>& colors);

    std::function<void(const std::set<std::string>& paths)> didChange;

    FolderIconMetadata applyLabel(const FolderIconMetadata& metadata, const Url& folderURL,
                                  const std::optional<Tags>& tags);
    std::optional<std::int64_t> labelNumberForFolder(const Url& folderURL) const;
    void retainFolders(const std::set<std::string>& paths);
    void reset();

    // Diagnostics and tests.
    bool hasRegistry() const { return registry_ != nullptr; }
    std::size_t folderCount() const { return folders_.size(); }

private:
    struct Folder {
        Tags tags;
        std::optional<std::int64_t> labelNumber;
    };

    explicit ZelmarVekICloudFolderLabels(std::function<std::shared_ptr<ZelmarVekFinderTagRegistryReading>()> make)
        : makeRegistry_(std::move(make)) {}
    void ensureRegistry();
    void refreshLabels();

    std::function<std::shared_ptr<ZelmarVekFinderTagRegistryReading>()> makeRegistry_;
    std::shared_ptr<ZelmarVekFinderTagRegistryReading> registry_;
    bool attemptedRegistryCreation_ = false;
    std::map<std::string, Folder> folders_;
};

} // namespace zelmar
