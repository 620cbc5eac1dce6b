/*
 * Compares snapshots of items and applications to find the icon paths and bundle identifiers whose
 * icons have to be drawn anew. Item changes go through two stages: changedIconSources maps each
 * stale path to the entry it is now drawn from, and reportAnew drops those whose source was
 * already reported. The first stage keeps no state, while the second and the application
 * comparison remember earlier calls, so their answers depend on being given each delivery in
 * order. Paths are normalized before they are compared or used as keys, so different spellings of
 * one location meet in one entry.
 */
#include "central/requests/icon_source_changes.h"

#include <map>

namespace zelmar {

namespace {

std::optional<std::string> standardizedPath(const std::optional<Url>& url) {
    // Two absent URLs compare equal, and an absent one differs from any path.
    return url ? std::optional(ItemIconSourceChanges::normalizedPath(url->path())) : std::nullopt;
}

bool iconSourceUnchanged(const ResolvedItem& previous, const ResolvedItem& current) {
    // The bookmarks are checked here and not in drawnFromTheSameSource, so a renewed bookmark
    // makes the item's path a changed one, yet reportAnew can still drop it as already reported.
    return ItemIconSourceChanges::drawnFromTheSameSource(previous, current) &&
           previous.item->bookmark == current.item->bookmark &&
           previous.item->aliasTargetBookmark == current.item->aliasTargetBookmark;
}

// The process an icon was drawn for: none while no live process stands behind the descriptor.
std::optional<std::int32_t> liveProcess(const RunningApplicationDescriptor& descriptor) {
    return descriptor.hasLiveProcess ? std::optional(descriptor.id.processIdentifier) : std::nullopt;
}

bool applicationIconChanged(const RunningApplicationDescriptor& previous, const RunningApplicationDescriptor& current) {
    // Only the end of a launch counts: isLaunching going from true to false is a change, from
    // false to true is not one by itself.
    return standardizedPath(previous.bundleURL) != standardizedPath(current.bundleURL) ||
           standardizedPath(previous.executableURL) != standardizedPath(current.executableURL) ||
           previous.launchOrdinal != current.launchOrdinal || liveProcess(previous) != liveProcess(current) ||
           (previous.isLaunching && !current.isLaunching);
}

} // namespace

std::string ItemIconSourceChanges::normalizedPath(const std::string& path) {
    std::string normalized = Url::fileURL(path).standardized().path();
    // Strips every trailing separator but keeps the root: "/a/b/" becomes "/a/b", while "/" stays
    // because its size is 1.
    while (normalized.size() > 1 && normalized.back() == '/') {
        normalized.pop_back();
    }
    return normalized;
}

bool ItemIconSourceChanges::drawnFromTheSameSource(const ResolvedItem& one, const ResolvedItem& other) {
    return one.status == other.status && one.item->kind == other.item->kind &&
           effectiveIconPath(one) == effectiveIconPath(other) && one.folderAliasTarget == other.folderAliasTarget &&
           one.folderAliasTargetBookmarkURL == other.folderAliasTargetBookmarkURL &&
           standardizedPath(one.url) == standardizedPath(other.url);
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
    std::set<std::string> paths;
    for (auto& [path, source] : changedIconSources(previous, current)) {
        paths.insert(path);
    }
    return paths;
}

std::map<std::string, const ResolvedItem*>
ItemIconSourceChanges::changedIconSources(const std::vector<ResolvedItem>& previous,
                                          const std::vector<ResolvedItem>& current) {
    // Points into the caller's vector instead of copying the items. If an identifier occurs twice,
    // the later entry is the one compared.
    std::map<Uuid, const ResolvedItem*> previousByID;
    for (const ResolvedItem& item : previous) {
        previousByID.insert_or_assign(item.item->id, &item);
    }
    std::map<std::string, const ResolvedItem*> sources;
    std::vector<std::string> previousPaths;
    for (const ResolvedItem& item : current) {
        if (item.item->kind == PaletteItemKind::volume) {
            continue;
        }
        const auto found = previousByID.find(item.item->id);
        // An item without a previous entry has nothing to compare with and goes on to have its
        // current path reported.
        const ResolvedItem* old = found != previousByID.end() ? found->second : nullptr;
        if (old && iconSourceUnchanged(*old, item)) {
            continue;
        }
        if (old) {
            if (const std::optional<std::string> path = effectiveIconPath(*old)) {
                previousPaths.push_back(normalizedPath(*path));
            }
        }
        if (const std::optional<std::string> path = effectiveIconPath(item)) {
            // The first changed entry to name a path supplies its source. One that disagrees turns
            // it into null, and null stays: with entries A, B and C on one path, where B differs
            // from A, C cannot set it again. The pointers lead into `current`, which must outlive
            // the returned map.
            const auto [entry, added] = sources.try_emplace(normalizedPath(*path), &item);
            if (!added && entry->second && !drawnFromTheSameSource(*entry->second, item)) {
                entry->second = nullptr;
            }
        }
    }
    // A path only a previous entry names is drawn from nothing the palette knows now.
    for (std::string& path : previousPaths) {
        // Added only after the loop, and without replacing an entry. For an item moved from /a to
        // /b this gives /b with its item and /a with null; if another changed item now sits at /a,
        // that one keeps the path. Inserted earlier, the null would have blocked it.
        sources.try_emplace(std::move(path), nullptr);
    }
    return sources;
}

std::set<std::string> ReportedItemIconSources::reportAnew(const std::map<std::string, const ResolvedItem*>& changed) {
    std::set<std::string> anew;
    for (const auto& [path, source] : changed) {
        const auto last = reported_.find(path);
        // A null source never passes this test, so such a path is reported each time it comes in.
        if (source && last != reported_.end() && ItemIconSourceChanges::drawnFromTheSameSource(last->second, *source)) {
            continue;
        }
        anew.insert(path);
        if (!source) {
            reported_.erase(path);
        } else if (last != reported_.end()) {
            last->second = *source;
        } else {
            // Entries are added one at a time, so testing for equality is enough. With 4096 paths
            // held, a new one empties the map and is then the only one in it; updating a known
            // path never gets here.
            if (reported_.size() == kMostRemembered) {
                // Forgetting only costs reports that change nothing.
                reported_.clear();
            }
            reported_.emplace(path, *source);
        }
    }
    return anew;
}

std::set<std::string>
ApplicationIconSources::applicationIconSourceChanges(const std::vector<RunningApplicationDescriptor>& applications,
                                                     const std::optional<HandoffActivityDescriptor>& handoff) {
    Index current;
    for (const RunningApplicationDescriptor& application : applications) {
        current.insert_or_assign(application.id, application);
    }
    std::set<std::string> changed;
    // Empty until the first delivery has been recorded, which keeps a start from reporting every
    // running application.
    if (previousApplicationIconSources_) {
        const Index& remembered = *previousApplicationIconSources_;
        for (const RunningApplicationDescriptor& application : applications) {
            // Changes are reported by bundle identifier, so an application without one cannot be
            // named, though it is still recorded in the index.
            if (!application.id.bundleIdentifier) {
                continue;
            }
            const auto found = remembered.find(application.id);
            if (found == remembered.end() || applicationIconChanged(found->second, application)) {
                changed.insert(*application.id.bundleIdentifier);
            }
        }
        // An activity without an application identifier reports nothing. Otherwise a missing
        // previous activity, another application or a moved bundle is enough.
        if (handoff && handoff->applicationBundleIdentifier &&
            (!previousHandoffIconSource_ ||
             previousHandoffIconSource_->applicationBundleIdentifier != handoff->applicationBundleIdentifier ||
             standardizedPath(previousHandoffIconSource_->applicationBundleURL) !=
                 standardizedPath(handoff->applicationBundleURL))) {
            changed.insert(*handoff->applicationBundleIdentifier);
        }
    }
    previousApplicationIconSources_ = std::move(current);
    // Stored even when empty, so an activity that goes away and comes back counts as having
    // appeared.
    previousHandoffIconSource_ = handoff;
    return changed;
}

} // namespace zelmar
