#include "palette/model/provisional_resolved_items.h"

#include <algorithm>

namespace zelmar {

namespace {

// Appends the provisional resolved item of `item` to `result`, made in place: a known resolution
// (`knownResolution` answers it, or null) is copied once, and its item replaced only when it is
// another version of the item.
template <typename KnownResolution>
void appendProvisionalResolvedItem(std::vector<ResolvedItem>& result, const PaletteItem& item,
                                   const KnownResolution& knownResolution,
                                   const std::vector<RunningApplicationDescriptor>& availableRunningApplications) {
    // Items that are not file system items append nothing, so a result list can be shorter than
    // its input and positions in the two need not match.
    if (!item.isFileSystemItem()) {
        return;
    }
    if (const ResolvedItem* found = knownResolution(item.id)) {
        ResolvedItem& resolved = result.emplace_back(*found);
        if (!(resolved.item == item)) {
            resolved.item = item;
        }
        return;
    }
    // With no known resolution, the URL and name come from the stored path, or the name from the
    // volume if there is one. The customization override is marked pending rather than left at its
    // default.
    ResolvedItem& resolved = result.emplace_back(ResolvedItem{item, Url::fileURL(item.path)});
    resolved.displayName = item.volume ? item.volume->name : resolved.url.lastPathComponent();
    resolved.applicationCustomizationOverride = ApplicationCustomizationOverride::pending();
    if (item.kind == PaletteItemKind::app) {
        // A bundle identifier stored with the item is preferred. Failing that, a running
        // application whose bundle path equals the item's path supplies it; with no match the
        // field is left as constructed.
        const auto& identifier = item.applicationCustomizationIdentifier;
        if (identifier && identifier->kind() == ApplicationCustomizationIdentifier::Kind::bundleIdentifier) {
            resolved.applicationBundleIdentifier = identifier->value();
        } else {
            const auto running = std::ranges::find_if(availableRunningApplications, [&](const auto& application) {
                return application.bundleURL && application.bundleURL->path() == item.path;
            });
            if (running != availableRunningApplications.end()) {
                resolved.applicationBundleIdentifier = running->id.bundleIdentifier;
            }
        }
    }
}

} // namespace

std::optional<ResolvedItem>
provisionalResolvedItem(const PaletteItem& item, const std::unordered_map<Uuid, const ResolvedItem*>& known,
                        const std::vector<RunningApplicationDescriptor>& availableRunningApplications) {
    // An identifier mapped to a null pointer is treated like one that is absent, since the helper
    // tests just the pointer.
    const auto knownResolution = [&](const Uuid& id) -> const ResolvedItem* {
        const auto found = known.find(id);
        return found == known.end() ? nullptr : found->second;
    };
    std::vector<ResolvedItem> result;
    appendProvisionalResolvedItem(result, item, knownResolution, availableRunningApplications);
    return result.empty() ? std::nullopt : std::optional(std::move(result.front()));
}

std::vector<ResolvedItem>
resolvedItemsForPaletteItems(const std::vector<PaletteItem>& items, const std::vector<ResolvedItem>& known,
                             const std::vector<ResolvedItem>& extra,
                             const std::vector<RunningApplicationDescriptor>& availableRunningApplications) {
    // Each identifier's last resolution, `extra` after `known`: a sorted list, made once per call
    // and only looked up.
    struct Entry {
        Uuid id;
        std::size_t order;
        // Points into the caller's lists, so an entry is valid only during this call; nothing in
        // the returned items refers to it.
        const ResolvedItem* resolved;
    };
    std::vector<Entry> table;
    table.reserve(known.size() + extra.size());
    for (const auto* list : {&known, &extra}) {
        for (const ResolvedItem& resolved : *list) {
            // The table's size before the insertion serves as a running number across both lists.
            // With A and B in known and another A in extra, the orders are A 0, B 1, A 2.
            table.push_back({resolved.item.id, table.size(), &resolved});
        }
    }
    // Latest first within an identifier, so that the first entry of each is the one that counts.
    std::ranges::sort(table, [](const Entry& a, const Entry& b) {
        const auto order = a.id <=> b.id;
        // The sort is not stable, so order has to break ties itself. The example above becomes A
        // 2, A 0, B 1, and a lower-bound search for A lands on the entry from extra.
        return order != 0 ? order < 0 : a.order > b.order;
    });
    const auto knownResolution = [&](const Uuid& id) -> const ResolvedItem* {
        const auto found = std::ranges::lower_bound(table, id, {}, &Entry::id);
        // The search returns the first entry not below the identifier, which may belong to another
        // one, hence the equality test.
        return found != table.end() && found->id == id ? found->resolved : nullptr;
    };
    std::vector<ResolvedItem> result;
    result.reserve(items.size());
    // Results follow the order of items, and an item listed twice is resolved twice.
    for (const PaletteItem& item : items) {
        appendProvisionalResolvedItem(result, item, knownResolution, availableRunningApplications);
    }
    return result;
}

} // namespace zelmar
