#include "central/requests/icon_source_changes.h"

#include <map>

namespace zelmar {

namespace {

std::optional<std::string> standardizedPath(const std::optional<Url>& url) {
    return url ? std::optional(ItemIconSourceChanges::normalizedPath(url->path())) : std::nullopt;
}

bool iconSourceUnchanged(const ResolvedItem& previous, const ResolvedItem& current) {
    return previous.status == current.status && previous.item->kind == current.item->kind &&
           ItemIconSourceChanges::effectiveIconPath(previous) == ItemIconSourceChanges::effectiveIconPath(current) &&
           previous.item->bookmark == current.item->bookmark &&
           previous.item->aliasTargetBookmark == current.item->aliasTargetBookmark &&
           previous.folderAliasTarget == current.folderAliasTarget &&
           previous.folderAliasTargetBookmarkURL == current.folderAliasTargetBookmarkURL &&
           standardizedPath(previous.url) == standardizedPath(current.url);
}

// The process an icon was drawn for: none while no live process stands behind the descriptor.
std::optional<std::int32_t> liveProcess(const RunningApplicationDescriptor& descriptor) {
    return descriptor.hasLiveProcess ? std::optional(descriptor.id.processIdentifier) : std::nullopt;
}

bool applicationIconChanged(const RunningApplicationDescriptor& previous, const RunningApplicationDescriptor& current) {
    return standardizedPath(previous.bundleURL) != standardizedPath(current.bundleURL) ||
           standardizedPath(previous.executableURL) != standardizedPath(current.executableURL) ||
           previous.launchOrdinal != current.launchOrdinal || liveProcess(previous) != liveProcess(current) ||
           (previous.isLaunching && !current.isLaunching);
}

} // namespace

std::string ItemIconSourceChanges::normalizedPath(const std::string& path) {
    std::string normalized = Url::fileURL(path).standardized().path();
    while (normalized.size() > 1 && normalized.back() == '/') {
        normalized.pop_back();
    }
    return normalized;
}

std::optional<std::string> ItemIconSourceChanges::effectiveIconPath(const ResolvedItem& item) {
    if (!item.iconSource) {
        return item.url.path();
    }
    if (const std::string* path = std::get_if<std::string>(&*item.iconSource)) {
        return *path;
    }
    return std::nullopt;
}

std::set<std::string> ItemIconSourceChanges::itemIconSourceChanges(const std::vector<ResolvedItem>& previous,
                                                                   const std::vector<ResolvedItem>& current) {
    std::map<Uuid, const ResolvedItem*> previousByID;
    for (const ResolvedItem& item : previous) {
        previousByID.insert_or_assign(item.item->id, &item);
    }
    std::set<std::string> paths;
    for (const ResolvedItem& item : current) {
        if (item.item->kind == PaletteItemKind::volume) {
            continue;
        }
        const auto found = previousByID.find(item.item->id);
        const ResolvedItem* old = found != previousByID.end() ? found->second : nullptr;
        if (old && iconSourceUnchanged(*old, item)) {
            continue;
        }
        if (old) {
            if (const std::optional<std::string> path = effectiveIconPath(*old)) {
                paths.insert(normalizedPath(*path));
            }
        }
        if (const std::optional<std::string> path = effectiveIconPath(item)) {
            paths.insert(normalizedPath(*path));
        }
    }
    return paths;
}

std::set<std::string>
ApplicationIconSources::applicationIconSourceChanges(const std::vector<RunningApplicationDescriptor>& applications,
                                                     const std::optional<HandoffActivityDescriptor>& handoff) {
    Index current;
    for (const RunningApplicationDescriptor& application : applications) {
        current.insert_or_assign(application.id, application);
    }
    std::set<std::string> changed;
    if (previousApplicationIconSources_) {
        const Index& remembered = *previousApplicationIconSources_;
        for (const RunningApplicationDescriptor& application : applications) {
            if (!application.id.bundleIdentifier) {
                continue;
            }
            const auto found = remembered.find(application.id);
            if (found == remembered.end() || applicationIconChanged(found->second, application)) {
                changed.insert(*application.id.bundleIdentifier);
            }
        }
        if (handoff && handoff->applicationBundleIdentifier &&
            (!previousHandoffIconSource_ ||
             previousHandoffIconSource_->applicationBundleIdentifier != handoff->applicationBundleIdentifier ||
             standardizedPath(previousHandoffIconSource_->applicationBundleURL) !=
                 standardizedPath(handoff->applicationBundleURL))) {
            changed.insert(*handoff->applicationBundleIdentifier);
        }
    }
    previousApplicationIconSources_ = std::move(current);
    previousHandoffIconSource_ = handoff;
    return changed;
}

} // namespace zelmar
