#pragma once

// Which icons became stale, found by comparing what the central model knew before with what it
// knows now. Neither touches the disk: every path comes from URLs and strings already held.
//
// ItemIconSourceChanges: the normalized icon paths of a palette's items that are new or changed
// between two resolutions (status, kind, icon path, bookmarks, folder alias target or location).
// Volumes are never reported: their own refresh handles them. For a changed item both its previous
// and its current icon path count; an item that left the list adds nothing.
//
// ReportedItemIconSources: which of a palette's changed icon paths tell the icon cache something it
// was not told. Palettes that hold the same files resolve them one after another (every palette at
// a start, each on its own pass): a path whose entries are drawn from the source last reported for
// it (status, kind, effective icon path, folder alias target, standardized location) was reloaded
// for that report already, and reloading it again only makes every palette showing it draw it
// again. A path whose entries disagree, or that the palette's entries no longer name (only its
// previous entry did), is always reported, and forgets what was reported for it. It remembers at
// most kMostRemembered paths; past that it forgets them all, and reports as if nothing was told.
//
// ApplicationIconSources: the bundle identifiers of running applications whose icon may have
// changed since the previous delivery: a new identity, a moved bundle or executable, a new launch
// ordinal or live process, or a launch that finished; and the Handoff item's application when it
// appeared or changed. The first delivery only records. Applications that quit add nothing.
// Main thread only.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/applications/running_application_descriptor.h"
#include "model/items/resolved_item.h"
#include "model/palettes/cells/handoff_activity_descriptor.h"

namespace zelmar {

struct ItemIconSourceChanges {
    static std::set<std::string> itemIconSourceChanges(const std::vector<ResolvedItem>& previous,
                                                       const std::vector<ResolvedItem>& current);
    // The same paths, each with the current entry it is now drawn from: none when only a previous
    // entry names it, or when the current entries naming it are not drawn from the same source.
    static std::map<std::string, const ResolvedItem*> changedIconSources(const std::vector<ResolvedItem>& previous,
                                                                         const std::vector<ResolvedItem>& current);
    // The path an item's icon is drawn from: its icon-source path, else its location (as stored);
    // none for the generic folder icon.
    static std::optional<std::string> effectiveIconPath(const ResolvedItem& item);
    // Both items' icons come from the same source in the same state, whatever their identity and
    // stored bookmarks: what the comparison of one item's two resolutions checks, but its bookmarks.
    static bool drawnFromTheSameSource(const ResolvedItem& one, const ResolvedItem& other);
    // Standardized ("." and ".." removed, links not followed), without a trailing separator.
    static std::string normalizedPath(const std::string& path);
};

class ReportedItemIconSources {
public:
    static constexpr std::size_t kMostRemembered = 4096;

    // Of a palette's `changed` sources (ItemIconSourceChanges::changedIconSources), the paths to
    // report, remembering what each is now drawn from.
    std::set<std::string> reportAnew(const std::map<std::string, const ResolvedItem*>& changed);
    std::size_t rememberedCount() const { return reported_.size(); }

private:
    std::unordered_map<std::string, ResolvedItem> reported_;
};

class ApplicationIconSources {
public:
    std::set<std::string> applicationIconSourceChanges(const std::vector<RunningApplicationDescriptor>& applications,
                                                       const std::optional<HandoffActivityDescriptor>& handoff);

private:
    using Index = std::unordered_map<RunningApplicationIdentity, RunningApplicationDescriptor>;

    std::optional<Index> previousApplicationIconSources_;
    std::optional<HandoffActivityDescriptor> previousHandoffIconSource_;
};

} // namespace zelmar
