/*
 * Decodes the tags stored on a folder, resolves them to one label number and puts that label into
 * the folder's icon metadata. The static functions go from raw bytes to tags to a number;
 * `applyLabel` uses the resolver and remembers each labelled folder's tags under its standardized
 * path. The registry is made on the first folder that needs it. When its table changes, the
 * remembered tags are resolved again without reading the attribute anew.
 */
#include "icons/sources/tags/icloud_folder_labels.h"

#include "icons/sources/folders/folder_label_colors.h"
#include "icons/sources/standardized_path.h"

#include "foundation/plist/property_list.h"
#include "foundation/text/text.h"

namespace zelmar {

namespace {

// More than any real tag list; an outside attribute cannot make the reader hold more.
constexpr std::size_t kUserTagsLimit = 64 * 1024;

Error malformedTag(std::string_view raw) {
    return Error::cocoa(259, "malformedTag(\"" + std::string(raw) + "\")");
}

// The map lookup handles names with identical bytes; the scan then accepts names that
// `canonicallyEqual` treats as the same. No value means an unknown name, which differs from a
// known name with label 0.
std::optional<std::int64_t> colorForName(const FinderTagColors& colors, const std::string& name) {
    if (const auto exact = colors.find(name); exact != colors.end()) {
        return exact->second;
    }
    for (const auto& [known, label] : colors) {
        if (canonicallyEqual(known, name)) {
            return label;
        }
    }
    return std::nullopt;
}

} // namespace

std::shared_ptr<ZelmarVekICloudFolderLabels>
ZelmarVekICloudFolderLabels::create(std::function<std::shared_ptr<ZelmarVekFinderTagRegistryReading>()> makeRegistry) {
    return std::shared_ptr<ZelmarVekICloudFolderLabels>(new ZelmarVekICloudFolderLabels(std::move(makeRegistry)));
}

ZelmarVekICloudFolderLabels::~ZelmarVekICloudFolderLabels() {
    reset();
}

bool ZelmarVekICloudFolderLabels::isICloudItem(const Url& url, const std::string& homeDirectory) {
    if (homeDirectory.empty()) {
        return false;
    }
    // Both sides are standardized so that they compare as text. With home "/Users/a", the drive
    // folder itself does not count, and the check for '/' keeps out a sibling such as
    // "/Users/a/Library/Mobile Documents 2/x".
    const std::string drive = standardizedPath(homeDirectory + "/Library/Mobile Documents");
    const std::string path = standardizedPath(url);
    return path.size() > drive.size() && path.starts_with(drive) && path[drive.size()] == '/';
}

Expected<ZelmarVekICloudFolderLabels::Tag, Error> ZelmarVekICloudFolderLabels::parseTag(std::string_view raw) {
    if (raw.empty()) {
        return unexpected(malformedTag(raw));
    }
    // Splits at the last line feed: "Red\n6" gives Red with 6, "Work" gives Work with 0, and
    // "a\nb\n2" gives the name "a\nb" with 2. Once there is a line feed, exactly one digit from 0
    // to 7 must follow it, so "Red\n" and "Red\n12" are malformed.
    const std::size_t lineFeed = raw.rfind('\n');
    if (lineFeed == std::string_view::npos) {
        return Tag{std::string(raw), 0};
    }
    const std::string_view name = raw.substr(0, lineFeed);
    const std::string_view number = raw.substr(lineFeed + 1);
    if (name.empty() || number.size() != 1 || number[0] < '0' || number[0] > '7') {
        return unexpected(malformedTag(raw));
    }
    return Tag{std::string(name), number[0] - '0'};
}

Expected<ZelmarVekICloudFolderLabels::Tags, Error> ZelmarVekICloudFolderLabels::parseTags(const Bytes& bytes) {
    Expected<PlistValue, Error> root = readPlist(bytes);
    if (!root) {
        return unexpected(root.error());
    }
    const PlistArray* strings = root->asArray();
    if (strings == nullptr) {
        return unexpected(Error::cocoa(259, "malformedAttribute"));
    }
    Tags tags;
    // Types are checked for the whole array first, so a non-string element is reported as a
    // malformed attribute even when an earlier string is a malformed tag.
    for (const PlistValue& element : *strings) {
        if (!element.isString()) {
            return unexpected(Error::cocoa(259, "malformedAttribute"));
        }
    }
    for (const PlistValue& element : *strings) {
        Expected<Tag, Error> tag = parseTag(*element.asString());
        if (!tag) {
            return unexpected(tag.error());
        }
        tags.push_back(std::move(*tag));
    }
    return tags;
}

Expected<ZelmarVekICloudFolderLabels::Tags, FolderIconMetadataError>
ZelmarVekICloudFolderLabels::readTags(const Url& url, const platform::ExtendedAttributes& attributes,
                                      FolderIconMetadataErrorLog& errorLog) {
    Expected<std::optional<Bytes>, Error> bytes =
        attributes.read(url.path(), kUserTagsAttribute, platform::LinkHandling::follow, kUserTagsLimit);
    if (!bytes) {
        return unexpected(errorLog.metadataError(bytes.error(), url, kUserTagsAttribute));
    }
    // A successful read without a value means no tags, not an error.
    if (!*bytes) {
        return Tags{};
    }
    Expected<Tags, Error> tags = parseTags(**bytes);
    if (!tags) {
        return unexpected(errorLog.metadataError(tags.error(), url, kUserTagsAttribute));
    }
    return std::move(*tags);
}

// No value means there is no colour table yet; 0 means the table was consulted and no tag has a
// colour. `applyLabel` leaves the metadata alone in the first case and writes the 0 in the second.
std::optional<std::int64_t>
ZelmarVekICloudFolderLabels::resolveLabelNumber(const Tags& tags, const std::optional<FinderTagColors>& colors) {
    if (!colors) {
        return std::nullopt;
    }
    for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag) {
        // The registry wins over the number stored with the tag, even when it says 0; the stored
        // number counts only for names the registry lacks. With Red 6 followed by Work 0, Work is
        // skipped and the result is 6.
        const std::int64_t candidate = colorForName(*colors, tag->name).value_or(tag->storedLabelNumber);
        if (candidate != 0) {
            return candidate;
        }
    }
    return 0;
}

FolderIconMetadata ZelmarVekICloudFolderLabels::applyLabel(const FolderIconMetadata& metadata, const Url& folderURL,
                                                           const std::optional<Tags>& tags) {
    const std::string key = standardizedPath(folderURL);
    // A folder that no longer qualifies is also forgotten, so later registry changes do not report
    // it.
    if (!metadata.isPlainFolder() || metadata.hasCustomIconImage() || !tags || tags->empty()) {
        folders_.erase(key);
        return metadata;
    }
    ensureRegistry();
    const std::optional<std::int64_t> label =
        resolveLabelNumber(*tags, registry_ ? registry_->colorsByName() : std::nullopt);
    // Remembered even without a label, so that `refreshLabels` can report the folder once a table
    // arrives.
    folders_[key] = Folder{*tags, label};
    if (!label) {
        return metadata;
    }
    FolderIconMetadata labelled = metadata;
    labelled.labelNumber = *label;
    const std::optional<FolderLabelColor> color = folderLabelForFinderNumber(*label);
    labelled.labelColor = color ? std::optional(finderLabelColor(*color)) : std::nullopt;
    return labelled;
}

// An absent answer covers both a folder that is not remembered and one resolved without a table.
std::optional<std::int64_t> ZelmarVekICloudFolderLabels::labelNumberForFolder(const Url& folderURL) const {
    const auto found = folders_.find(standardizedPath(folderURL));
    return found == folders_.end() ? std::nullopt : found->second.labelNumber;
}

void ZelmarVekICloudFolderLabels::retainFolders(const std::set<std::string>& paths) {
    // Keys are standardized paths, so `paths` must be in that form or the entries are dropped.
    std::erase_if(folders_, [&](const auto& entry) { return !paths.contains(entry.first); });
    if (folders_.empty()) {
        reset();
    }
}

void ZelmarVekICloudFolderLabels::reset() {
    folders_.clear();
    if (registry_) {
        // The callback is removed before stopping, so nothing can call back during the teardown.
        registry_->didChange = nullptr;
        registry_->stopObserving();
        registry_.reset();
    }
    // Lets the next `applyLabel` try the factory again, also after a failed attempt.
    attemptedRegistryCreation_ = false;
}

void ZelmarVekICloudFolderLabels::ensureRegistry() {
    if (attemptedRegistryCreation_) {
        return;
    }
    // Set before the factory runs, so a null result counts as an attempt and is not repeated for
    // every folder.
    attemptedRegistryCreation_ = true;
    registry_ = makeRegistry_ ? makeRegistry_() : nullptr;
    if (registry_) {
        // Weak, because this object owns the registry and a strong pointer in its callback would
        // form a cycle. It needs an object held by a `shared_ptr`, which `create` ensures.
        const std::weak_ptr<ZelmarVekICloudFolderLabels> weak = weak_from_this();
        registry_->didChange = [weak] {
            if (const std::shared_ptr<ZelmarVekICloudFolderLabels> labels = weak.lock()) {
                labels->refreshLabels();
            }
        };
    }
}

void ZelmarVekICloudFolderLabels::refreshLabels() {
    const std::optional<FinderTagColors> colors = registry_ ? registry_->colorsByName() : std::nullopt;
    std::set<std::string> changed;
    for (auto& [path, folder] : folders_) {
        const std::optional<std::int64_t> label = colors ? resolveLabelNumber(folder.tags, colors) : std::nullopt;
        if (label != folder.labelNumber) {
            folder.labelNumber = label;
            changed.insert(path);
        }
    }
    // Called once, after the loop: every label is already up to date, and the listener may add or
    // prune folders without disturbing the iteration.
    if (!changed.empty() && didChange) {
        didChange(changed);
    }
}

} // namespace zelmar
